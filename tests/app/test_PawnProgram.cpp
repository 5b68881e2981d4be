#include "ModalDriver.h"
#include "PawnProgram.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqSystemInfo.h"
#include "VqVersion.h"
#include "dmAccess.h"
#include "dmMNI.h"
#include "dmMastCfg.h"
#include "dmPawn.h"
#include "fmPawnMain.h"
#include "fmSplash.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Starts the program on a site whose desktop user signs in through the operating system; false
// when the main window did not get ready.
bool startSignedIn(TPawnProgram& AProgram) {
    AProgram.Start();
    QSignalSpy ready(AProgram.MainWindow(), &TfrmPawnMain::Ready);
    return ready.wait(10000);
}

TEST(Program, StartsUnderTheSplashSignsInAndStopsInReverse) {
    TSeededSite site(5, true);
    TScriptedPrompts prompts;
    {
        TPawnProgram program;
        program.Start();
        ASSERT_NE(program.Splash(), nullptr);
        EXPECT_EQ(program.Splash()->PrimaryProgressBar()->value(), 100);
        EXPECT_EQ(program.Splash()->PrimaryCaptionLabel()->text(),
                  "Initializing [Opening Pawn Forms]...");
        EXPECT_NE(dtmAccess(), nullptr);
        EXPECT_NE(dtmMastCfg(), nullptr);
        EXPECT_NE(dtmPawn(), nullptr);
        EXPECT_NE(dtmMNI(), nullptr);
        EXPECT_EQ(frmPawnMain(), program.MainWindow());
        EXPECT_TRUE(dtmPawn()->dbPawn.Connected());
        EXPECT_TRUE(dtmMNI()->dbMBI.Connected());

        QSignalSpy ready(program.MainWindow(), &TfrmPawnMain::Ready);
        ASSERT_TRUE(ready.wait(10000));
        EXPECT_EQ(program.Splash(), nullptr);
        EXPECT_EQ(dtmAccess()->UserName(), OsUserName().toUpper().left(15));
        // Agency values now come from the signed-in user's agency.
        EXPECT_EQ(GetAgencyValue("ABBREV"), TSeededSite::Agency());
    }
    EXPECT_EQ(dtmAccess(), nullptr);
    EXPECT_EQ(dtmMastCfg(), nullptr);
    EXPECT_EQ(frmPawnMain(), nullptr);
    EXPECT_TRUE(prompts.Shown().isEmpty());
}

TEST(Program, ShuttingDownEndsTheServerSession) {
    TSeededSite site(5, false);
    TScriptedPrompts prompts;
    TModalDriver driver;
    driver.Then(SignInStep("ADMIN", TSeededSite::AdminPassword()));
    QString key;
    {
        TPawnProgram program;
        program.Start();
        QSignalSpy ready(program.MainWindow(), &TfrmPawnMain::Ready);
        ASSERT_TRUE(ready.wait(10000));
        key = dtmAccess()->LoginSessionKey();
        ASSERT_EQ(key.size(), 22);
        EXPECT_TRUE(QueryScalar(site.Db(),
                                "SELECT LogoutTime FROM LoginSessions WHERE UniqueKey = :k", {key})
                        .isNull());
    }
    EXPECT_FALSE(
        QueryScalar(site.Db(), "SELECT LogoutTime FROM LoginSessions WHERE UniqueKey = :k", {key})
            .isNull());
}

// However many connections the modules declare, a signed-in workstation that is left alone
// holds few server sessions: connections to the same database share one.
TEST(Program, AnIdleSignedInWorkstationHoldsAtMostFourSessions) {
    TSeededSite site(5, true);
    TScriptedPrompts prompts;
    TPawnProgram program;
    ASSERT_TRUE(startSignedIn(program));
    ASSERT_TRUE(program.MainWindow()->isVisible());
    // The test's own connection to the site is counted too: it shares the program's session.
    const int held = TVqSQLDatabase::OpenSessionCount();
    ::testing::Test::RecordProperty("sessions", held);
    EXPECT_GE(held, 1);
    EXPECT_LE(held, 4);
    if (site.Engine() == TVqEngine::PostgreSQL) {
        EXPECT_EQ(site.ServerSessions(ProgramFileName()), held);
    }
}

// The main window opens help and About through the windows the program registered, as the
// libraries below the program cannot include them.
TEST(Program, HelpAndAboutOpenThroughTheRegisteredWindows) {
    TSeededSite site(5, true);
    TScriptedPrompts prompts;
    TModalDriver driver;
    TPawnProgram program;
    ASSERT_TRUE(startSignedIn(program));
    QString title, access;
    driver.Then([&](QWidget* AWindow) {
        title = AWindow->windowTitle();
        access = TModalDriver::Find<QLabel>(AWindow, "lblDBAccessTypes")->text();
        AWindow->close();
    });
    program.MainWindow()->findChild<QAction*>("miAbout")->trigger();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(title, "About " VQ_FILE_DESCRIPTION);
    EXPECT_TRUE(access.startsWith(site.Engine() == TVqEngine::SQLite ? "SQLite: " : "PostgreSQL: "))
        << access.toStdString();
    EXPECT_FALSE(access.contains("assword"));
    // The site has no help file where its configuration says.
    program.MainWindow()->findChild<QAction*>("miHelp")->trigger();
    ASSERT_EQ(prompts.Shown().size(), 1);
    EXPECT_EQ(prompts.Shown()[0].Kind, "error");
    EXPECT_TRUE(prompts.Texts()[0].startsWith("Help file '"));
    EXPECT_TRUE(prompts.Texts()[0].endsWith("VelqoraRMS_Pawn.chm' not found."));
}

// Import > Import opens the import window, which the program registered for the main window.
TEST(Program, ImportOpensThroughTheRegisteredWindow) {
    TSeededSite site(5, true);
    TScriptedPrompts prompts;
    TModalDriver driver;
    TPawnProgram program;
    ASSERT_TRUE(startSignedIn(program));
    QAction* import = program.MainWindow()->findChild<QAction*>("miImport");
    ASSERT_TRUE(import->isVisible() && import->isEnabled());
    QString title, shop;
    driver.Then([&](QWidget* AWindow) {
        title = AWindow->windowTitle();
        shop = TModalDriver::Find<QComboBox>(AWindow, "dbcbExportBiz")->currentText();
        QTest::keyClick(AWindow, Qt::Key_Escape);
    });
    import->trigger();
    EXPECT_EQ(title, "Pawn Import");
    EXPECT_EQ(shop, "Leads Online");
    EXPECT_TRUE(prompts.Shown().isEmpty());
}

// Start-up stops at the step that cannot go on, with a message that names the program and the
// server but never the password.
TEST(Program, AnUnreachableDatabaseStopsStartUp) {
    TSeededSite site;
    QFile ini(site.ConfigFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[DataProvider]\nConnStr=Provider=PostgreSQL;Host=127.0.0.1;Port=1;Initial "
              "Catalog=site;User ID=pawn;Password=Sesame42\n");
    ini.close();
    TScriptedPrompts prompts;
    TPawnProgram program;
    try {
        program.Start();
        ADD_FAILURE() << "started without a database";
    } catch (const EVqError& e) {
        EXPECT_TRUE(e.Message().contains("127.0.0.1")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("Sesame42")) << e.Message().toStdString();
    }
    EXPECT_EQ(program.MainWindow(), nullptr);
}
} // namespace
