#include "PawnWindows.h"

#include "VqHtmlHelp.h"
#include "VqIPCameraSettings.h"
#include "VqPrompts.h"
#include "VqWindowFactories.h"
#include "dmAccess.h"
#include "dmPawn.h"
#include "fmAbout.h"
#include "fmImport.h"
#include "fmScanImage.h"
#include "fmSoundRcr.h"
#include "fmVideoFrameCapture.h"

#include <QDir>
#include <memory>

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

// The camera window with this workstation's choices and the signed-in user's agency's network
// cameras.
TVqWindowResult showCamera(QWidget* AParent, const QString& AFolder) {
    TVqVideoSettingsSharedIni settings;
    std::unique_ptr<TVqIPCameraSettings> cameras;
    try {
        if (TdtmAccess* access = dtmAccess())
            cameras = std::make_unique<TVqIPCameraSettings>(access->dbCFG, *access,
                                                            TVqIPCameraSettings::DefaultKeyFile());
    } catch (const EVqError& AError) {
        // Attached cameras still serve when the network cameras cannot be read.
        Prompts().error(AError.Message());
    }
    return ShowVideoFrameCapture(AParent, AFolder, settings, cameras.get());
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
    RegisterWindowFactory(TVqWindowKind::Camera, showCamera);
}
