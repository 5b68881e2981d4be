#include "PawnWindows.h"

#include "VqHtmlHelp.h"
#include "VqWindowFactories.h"
#include "dmPawn.h"
#include "fmAbout.h"
#include "fmImport.h"
#include "fmScanImage.h"
#include "fmSoundRcr.h"
#include "fmVideoFrameCapture.h"

#include <QDir>

namespace {
// The pawn module's help file, in the help folder of the site's configuration.
QString helpFile() {
    if (!dtmPawn())
        return {};
    return QDir(dtmPawn()->VqConfigInfo.HelpFilePath())
        .filePath(QStringLiteral("VelqoraRMS_Pawn.chm"));
}

TVqWindowResult showHelp(QWidget*, const QString&) {
    if (TVqHtmlHelp* help = TVqHtmlHelp::Instance()) {
        help->SetHelpFile(helpFile());
        bool callHelp = false;
        help->ApplicationOnHelp(TVqHtmlHelp::DisplayToc, 0, callHelp);
    }
    return {};
}

// The engine and server of the pawn connection, never its password.
QString databaseAccess() {
    if (!dtmPawn())
        return {};
    const TVqConnectionParams params =
        TVqConnectionParams::Parse(dtmPawn()->dbPawn.ConnectString(), QString());
    return (params.Engine == TVqEngine::SQLite ? QStringLiteral("SQLite: ")
                                               : QStringLiteral("PostgreSQL: ")) +
           params.ServerText();
}

TVqWindowResult showAbout(QWidget* AParent, const QString&) {
    TfrmAbout::ShowAbout(AParent, databaseAccess());
    return {};
}

TVqWindowResult showImport(QWidget* AParent, const QString&) {
    TfmImport window(AParent);
    window.exec();
    return {};
}
} // namespace

void RegisterPawnWindows() {
    RegisterWindowFactory(TVqWindowKind::Import, showImport);
    RegisterWindowFactory(TVqWindowKind::Help, showHelp);
    RegisterWindowFactory(TVqWindowKind::About, showAbout);
    RegisterWindowFactory(TVqWindowKind::Scanner, ShowScanImage);
    RegisterWindowFactory(TVqWindowKind::SoundRecorder, ShowSoundRecorder);
    RegisterWindowFactory(TVqWindowKind::Camera, [](QWidget* AParent, const QString& AFolder) {
        return ShowVideoFrameCapture(AParent, AFolder);
    });
}
