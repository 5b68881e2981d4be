#pragma once

#include <memory>

class IVqSignIn;
class TdtmAccess;
class TdtmMastCfg;
class TdtmMNI;
class TdtmPawn;
class TfrmPawnMain;
class TfrmSplash;

// The program's start-up and shut-down. Start shows the splash and creates, each under its
// step, the access module (which asks through the sign-in windows), the master configuration,
// the pawn module, the name-index module and the main window; the destructor frees them last
// created first (signing the user out).
class TPawnProgram {
public:
    TPawnProgram();
    ~TPawnProgram();
    TPawnProgram(const TPawnProgram&) = delete;
    TPawnProgram& operator=(const TPawnProgram&) = delete;

    // Raises what escapes a step (such as a missing configuration file).
    void Start();

    // The splash, until the main window is first shown.
    TfrmSplash* Splash() const { return FSplash.get(); }
    TfrmPawnMain* MainWindow() const { return FMainWindow.get(); }

private:
    std::unique_ptr<TfrmSplash> FSplash;
    std::unique_ptr<IVqSignIn> FSignIn;
    std::unique_ptr<TdtmAccess> FAccess;
    std::unique_ptr<TdtmMastCfg> FMastCfg;
    std::unique_ptr<TdtmPawn> FPawn;
    std::unique_ptr<TdtmMNI> FMNI;
    std::unique_ptr<TfrmPawnMain> FMainWindow;
};
