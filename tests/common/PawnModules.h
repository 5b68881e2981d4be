#pragma once

#include "ModalDriver.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqSignInWindows.h"
#include "dmAccess.h"
#include "dmMNI.h"
#include "dmMastCfg.h"
#include "dmPawn.h"

#include <gtest/gtest.h>
#include <memory>

// The modules the pawn windows work with, on a demo site of ATickets tickets whose desktop user
// signs in through the operating system, else through the sign-in windows; prompts are scripted
// and modal windows driven.
class PawnModules : public ::testing::Test {
protected:
    explicit PawnModules(int ATickets = 10) : Site(ATickets, true) {
        Access = std::make_unique<TdtmAccess>();
        Access->SetSignIn(&SignInWindows);
        Access->SetInvalidLoginSeconds(0);
        MastCfg = std::make_unique<TdtmMastCfg>();
        MastCfg->SetSignedInUser(Access.get());
        Pawn = std::make_unique<TdtmPawn>();
        MNI = std::make_unique<TdtmMNI>();
    }
    ~PawnModules() override {
        MNI.reset();
        Pawn.reset();
        MastCfg.reset();
        Access.reset();
    }
    // Turns the operating-system sign-in off, so the dialog asks.
    void DialogSignIn() { Site.Db().ExecSQL("UPDATE Users SET UseWindowsAuthentication = 0"); }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    TModalDriver Driver;
    TVqSignInWindows SignInWindows;
    std::unique_ptr<TdtmAccess> Access;
    std::unique_ptr<TdtmMastCfg> MastCfg;
    std::unique_ptr<TdtmPawn> Pawn;
    std::unique_ptr<TdtmMNI> MNI;
};
