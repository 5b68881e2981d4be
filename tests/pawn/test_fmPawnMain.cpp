#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqSystemInfo.h"
#include "VqVersion.h"
#include "dmAccess.h"
#include "dmMastCfg.h"
#include "dmPawn.h"
#include "fmPawnMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString Blanks(15, u' ');

// The modules the main window works with, on a demo site whose desktop user signs in through
// the operating system.
class MainWindow : public ::testing::Test {
protected:
    MainWindow() : Site(10, true) {
        Access = std::make_unique<TdtmAccess>();
        Access->SetInvalidLoginSeconds(0);
        MastCfg = std::make_unique<TdtmMastCfg>();
        MastCfg->SetSignedInUser(Access.get());
        Pawn = std::make_unique<TdtmPawn>();
    }
    ~MainWindow() override {
        Pawn.reset();
        MastCfg.reset();
        Access.reset();
    }
    // Turns the operating-system sign-in off, so the dialog asks.
    void DialogSignIn() { Site.Db().ExecSQL("UPDATE Users SET UseWindowsAuthentication = 0"); }
    QString Panel(TfrmPawnMain& AWindow, int ANumber) {
        return AWindow.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(ANumber))->text();
    }
    QAction* Action(TfrmPawnMain& AWindow, const char* AName) {
        return AWindow.findChild<QAction*>(QLatin1String(AName));
    }
    bool MenuVisible(TfrmPawnMain& AWindow, const char* AName) {
        return AWindow.findChild<QMenu*>(QLatin1String(AName))->menuAction()->isVisible();
    }
    bool TabVisible(TfrmPawnMain& AWindow, const char* AName) {
        auto* tabs = AWindow.findChild<QTabWidget*>("pcPawn");
        return tabs->isTabVisible(tabs->indexOf(AWindow.findChild<QWidget*>(AName)));
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    TModalDriver Driver;
    std::unique_ptr<TdtmAccess> Access;
    std::unique_ptr<TdtmMastCfg> MastCfg;
    std::unique_ptr<TdtmPawn> Pawn;
};

TEST_F(MainWindow, FullAccessUserGetsEveryTabAndTheirLastEntryRecord) {
    const QString user = OsUserName().toUpper().left(15);
    for (int run = 0; run < 2; ++run) {
        TfrmPawnMain window;
        bool splashClosed = false;
        window.SetOnFirstShow([&] { splashClosed = true; });
        ASSERT_TRUE(window.FormShow());
        EXPECT_TRUE(splashClosed);
        EXPECT_EQ(window.UserName(), user);
        EXPECT_EQ(window.windowTitle(), "Pawn Ticket Transactions" + Blanks +
                                            "[FILTER OPTION: NONE]" + Blanks +
                                            "[SORT OPTION: PAWN NUMBER]");
        EXPECT_EQ(Panel(window, 1), "Username: [" + user + "]");
        EXPECT_EQ(Panel(window, 2), "Access: [FA]");
        EXPECT_EQ(Panel(window, 3), "Velqora Police Department");
        EXPECT_EQ(Panel(window, 4), "Version: [" VQ_FILE_VERSION "]");
        EXPECT_TRUE(Action(window, "actNew")->isEnabled());
        EXPECT_TRUE(Action(window, "actDelete")->isEnabled());
        EXPECT_TRUE(TabVisible(window, "tsHits"));
        EXPECT_TRUE(TabVisible(window, "tsPurge"));
        EXPECT_TRUE(MenuVisible(window, "mnuImport"));
        EXPECT_EQ(window.qryPawnUser.FieldByName("USERNAME")->AsString(), user);
    }
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_USR WHERE USERNAME = :u", {user}).toInt(),
        1);
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

TEST_F(MainWindow, LimitedUserViewsOnly) {
    DialogSignIn();
    Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    EXPECT_EQ(Panel(window, 2), "Access: [LA]");
    EXPECT_FALSE(Action(window, "actNew")->isEnabled());
    EXPECT_FALSE(Action(window, "actDelete")->isEnabled());
    EXPECT_TRUE(Action(window, "actOpen")->isEnabled());
    EXPECT_FALSE(TabVisible(window, "tsHits"));
    EXPECT_FALSE(TabVisible(window, "tsPurge"));
    EXPECT_FALSE(MenuVisible(window, "mnuImport"));
}

TEST_F(MainWindow, NoSignInOrNoRunLevelEndsTheProgram) {
    DialogSignIn();
    {
        Driver.Then(PressStep("btnCancel"));
        TfrmPawnMain window;
        EXPECT_FALSE(window.FormShow());
        EXPECT_TRUE(Prompts.Shown().isEmpty());
    }
    Site.Db().ExecSQL("DELETE FROM ACCESSv4 WHERE PERNO = 'DEMO2'");
    Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
    TfrmPawnMain window;
    EXPECT_FALSE(window.FormShow());
    EXPECT_EQ(Prompts.Texts(),
              QStringList{"You do not have sufficient rights to access this module"});
    EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
}

TEST_F(MainWindow, MenusFollowTheTabInFrontAndExitAsks) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    auto* tabs = window.findChild<QTabWidget*>("pcPawn");
    tabs->setCurrentWidget(window.findChild<QWidget*>("tsHits"));
    EXPECT_FALSE(MenuVisible(window, "mnuViewPawnRecords"));
    EXPECT_FALSE(MenuVisible(window, "mnuPawnOptions"));
    EXPECT_TRUE(MenuVisible(window, "mnuPawnHitOptions"));
    EXPECT_FALSE(Action(window, "actNew")->isEnabled());
    EXPECT_FALSE(Action(window, "actFind")->isEnabled());
    EXPECT_EQ(window.HitReportAgencyName(), "Velqora Police Department");
    tabs->setCurrentWidget(window.findChild<QWidget*>("tsSearch"));
    EXPECT_TRUE(MenuVisible(window, "mnuViewPawnRecords"));
    EXPECT_TRUE(Action(window, "actNew")->isEnabled());

    window.SetSearchVisible(false);
    EXPECT_EQ(window.findChild<QAction*>("miShowHideSearch")->text(), "Show &Search Bar");
    Action(window, "actFind")->trigger();
    EXPECT_TRUE(window.SearchVisible());
    EXPECT_EQ(window.findChild<QAction*>("miShowHideSearch")->text(), "Hide &Search Bar");

    window.show();
    Prompts.Answer(TVqAnswer::No);
    EXPECT_FALSE(window.close());
    Prompts.Answer(TVqAnswer::Yes);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(Prompts.Texts(),
              (QStringList{"Are you sure you want to exit?", "Are you sure you want to exit?"}));
}
} // namespace
