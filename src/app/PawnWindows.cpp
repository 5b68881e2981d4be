#include "PawnWindows.h"

#include "VqPrompts.h"
#include "VqVersion.h"
#include "VqWindowFactories.h"
#include "dmPawn.h"
#include "fmImport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// The pawn module's help file, in the help folder of the site's configuration.
QString helpFile() {
    if (!dtmPawn())
        return {};
    return QDir(dtmPawn()->VqConfigInfo.HelpFilePath())
        .filePath(QStringLiteral("VelqoraRMS_Pawn.chm"));
}

QString showHelp(QWidget*, const QString&) {
    const QString file = helpFile();
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        Prompts().information(QStringLiteral("The help file %1 could not be opened.").arg(file));
    return {};
}

QString showAbout(QWidget*, const QString&) {
    Prompts().information(QStringLiteral(VQ_PRODUCT_NAME "\nVersion " VQ_FILE_VERSION),
                          QStringLiteral("About"));
    return {};
}
QString showImport(QWidget* AParent, const QString&) {
    TfmImport window(AParent);
    window.exec();
    return {};
}
} // namespace

void RegisterPawnWindows() {
    RegisterWindowFactory(TVqWindowKind::Import, showImport);
    RegisterWindowFactory(TVqWindowKind::Help, showHelp);
    RegisterWindowFactory(TVqWindowKind::About, showAbout);
}
