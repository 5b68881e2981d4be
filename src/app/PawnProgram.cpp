/*
 * Runs the program's start-up in a fixed order behind a splash, and takes it down in the reverse
 * order. Start first registers windows and help and clears stale temporary folders. It then builds
 * the sign-in windows, the access, configuration, pawn and name-index modules, and the main
 * window, advancing the splash between them.
 */
#include "PawnProgram.h"

#include "PawnWindows.h"
#include "VqCrashReporter.h"
#include "VqHtmlHelp.h"
#include "VqSignInWindows.h"
#include "VqTempFolder.h"
#include "dmAccess.h"
#include "dmMNI.h"
#include "dmMastCfg.h"
#include "dmPawn.h"
#include "fmHelpViewer.h"
#include "fmPawnMain.h"
#include "fmSplash.h"

#include <QLabel>
#include <QProgressBar>

TPawnProgram::TPawnProgram() = default;

TPawnProgram::~TPawnProgram() {
    // Viewers close before the windows they may be over.
    TVqHtmlHelp::Uninstall();
    // Members are freed in the reverse of the order Start made them.
    FMainWindow.reset();
    FMNI.reset();
    FPawn.reset();
    FMastCfg.reset();
    FAccess.reset();
    FSignIn.reset();
    FSplash.reset();
}

void TPawnProgram::Start() {
    RegisterPawnWindows();
    TVqHtmlHelp::Install(TfrmHelpViewer::Open);
    // Files that runs which have ended left for viewers are of no use to anyone now.
    ClearStalePrivateTempFolders();
    FSplash = std::make_unique<TfrmSplash>();
    FSplash->PrimaryProgressBar()->setVisible(true);
    FSplash->PrimaryCaptionLabel()->setVisible(true);
    FSplash->show();
    // repaint paints at once, because no event loop is running yet to paint the splash while the
    // databases open.
    FSplash->repaint();

    FSignIn = std::make_unique<TVqSignInWindows>();
    FAccess = std::make_unique<TdtmAccess>();
    // The access module gets its sign-in windows before anything uses it, and the crash reporter's
    // log folder comes from its configuration.
    FAccess->SetSignIn(FSignIn.get());
    TVqCrashReporter::Instance().SetLogFolder(FAccess->VqConfigInfo.LogFilePath());
    FSplash->PrimaryStepIt(4, QStringLiteral("Opening Configuration Database"));
    FMastCfg = std::make_unique<TdtmMastCfg>();
    // The configuration module is given the access module, so the access module must exist first.
    FMastCfg->SetSignedInUser(FAccess.get());
    FSplash->PrimaryStepIt(4, QStringLiteral("Opening Pawn Database"));
    FPawn = std::make_unique<TdtmPawn>();
    FSplash->PrimaryStepIt(4, QStringLiteral("Opening MNI Database"));
    FMNI = std::make_unique<TdtmMNI>();
    FSplash->PrimaryStepIt(4, QStringLiteral("Opening Pawn Forms"));
    FMainWindow = std::make_unique<TfrmPawnMain>();
    // The splash stays up until the main window's first show and is then freed; Splash() returns
    // null from then on.
    FMainWindow->SetOnFirstShow([this] { FSplash.reset(); });
    FMainWindow->show();
}
