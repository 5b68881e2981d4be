/*
 * Drives the pawn main window against a seeded database: sign-in and run level, the tabs, menus
 * and actions each access level gets, the New, Delete and Open ticket flows, sort captions, saved
 * searches, keyboard gestures, the busy cursor and remembered window placement. Each test builds a
 * TfrmPawnMain and needs FormShow to succeed before anything else is checked. Questions the window
 * asks are answered ahead of time through Prompts.Answer and read back through Prompts.Texts or
 * Prompts.Shown. Modal windows such as the ticket editor are handled by steps queued on Driver,
 * and Driver.Pending tells how many steps no window took. The fixture points XDG_CONFIG_HOME at a
 * temporary folder, so placement one test remembers does not leak into the user's real settings.
 */
#include "PawnModules.h"
#include "QtPrinters.h"
#include "VqDBLib.h"
#include "VqSystemInfo.h"
#include "VqVersion.h"
#include "fmPawnMain.h"
#include "fraPawnSearch.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString Blanks(15, u' ');

// The main window over the pawn modules. What the window remembers per user goes to a
// configuration folder of the test's own.
class MainWindow : public PawnModules {
protected:
    // ATickets is passed on to PawnModules; it defaults to 10, and MainWindowWithMoreTickets
    // passes 300. The old XDG_CONFIG_HOME is read in the initialiser list, so it is saved before
    // the body replaces it.
    explicit MainWindow(int ATickets = 10)
        : PawnModules(ATickets), FOldConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        // FConfigHome is constructed before the body runs, so its path exists by the time the
        // variable points to it.
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toLocal8Bit());
    }
    // The destructor body runs before the members are destroyed. The variable is therefore put
    // back while the temporary folder still exists, and the folder is removed afterwards.
    ~MainWindow() override {
        // qgetenv gives the same empty array for an unset variable and for an empty one, so both
        // cases end with the variable unset.
        if (FOldConfigHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", FOldConfigHome);
    }
    // Reads the text of the status-bar label named StatusPanel<ANumber>; panels 1 to 4 hold user
    // name, access level, agency and version.
    QString Panel(TfrmPawnMain& AWindow, int ANumber) {
        return AWindow.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(ANumber))->text();
    }
    // Looks actions up by object name; the tests compare their enabled state, visibility, text and
    // shortcuts.
    QAction* Action(TfrmPawnMain& AWindow, const char* AName) {
        return AWindow.findChild<QAction*>(QLatin1String(AName));
    }
    // A menu is shown or hidden through its menuAction, so that action's visibility is what the
    // menu bar reflects.
    bool MenuVisible(TfrmPawnMain& AWindow, const char* AName) {
        return AWindow.findChild<QMenu*>(QLatin1String(AName))->menuAction()->isVisible();
    }
    // Finds the page widget by name in the pcPawn tab widget and asks whether its tab is visible,
    // so pages hidden by access rights read false.
    bool TabVisible(TfrmPawnMain& AWindow, const char* AName) {
        auto* tabs = AWindow.findChild<QTabWidget*>("pcPawn");
        return tabs->isTabVisible(tabs->indexOf(AWindow.findChild<QWidget*>(AName)));
    }

private:
    QTemporaryDir FConfigHome;
    QByteArray FOldConfigHome;
};

// Two runs in a row: the first creates the user's record and the second must find and reuse it, so
// PAWN_USR ends with exactly one row. The expected name is upper-cased and cut to 15 characters,
// e.g. "jdoe" becomes "JDOE".
TEST_F(MainWindow, FullAccessUserGetsEveryTabAndTheirLastEntryRecord) {
    const QString user = OsUserName().toUpper().left(15);
    for (int run = 0; run < 2; ++run) {
        TfrmPawnMain window;
        bool splashClosed = false;
        // The callback must already have run when FormShow returns.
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
        // Every right is granted.
        for (TPawnFeature feature : {TPawnFeature::HitReview, TPawnFeature::Purge,
                                     TPawnFeature::Import, TPawnFeature::Help})
            EXPECT_TRUE(window.UserMayUse(feature)) << int(feature);
        EXPECT_TRUE(TabVisible(window, "tsHits"));
        EXPECT_TRUE(TabVisible(window, "tsPurge"));
        EXPECT_TRUE(MenuVisible(window, "mnuPawnHitOptions"));
        EXPECT_TRUE(MenuVisible(window, "mnuImport"));
        EXPECT_TRUE(MenuVisible(window, "mnuHelp"));
        EXPECT_TRUE(Action(window, "miHelp")->isVisible());
        EXPECT_TRUE(Action(window, "miAbout")->isVisible());
        // After FormShow, qryPawnUser sits on the signed-in user's row.
        EXPECT_EQ(Pawn->qryPawnUser.FieldByName("USERNAME")->AsString(), user);
    }
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_USR WHERE USERNAME = :u", {user}).toInt(),
        1);
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

// DialogSignIn brings up the sign-in dialog, and the queued SignInStep fills it in as DEMO_LA with
// the limited password. This gives access level LA.
TEST_F(MainWindow, LimitedUserViewsOnly) {
    DialogSignIn();
    Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    EXPECT_EQ(Panel(window, 2), "Access: [LA]");
    EXPECT_FALSE(Action(window, "actNew")->isEnabled());
    EXPECT_FALSE(Action(window, "actDelete")->isEnabled());
    // Nothing searched yet: no ticket to open on the Pawn tab.
    EXPECT_FALSE(Action(window, "actOpen")->isEnabled());
    EXPECT_FALSE(window.UserMayUse(TPawnFeature::HitReview));
    EXPECT_FALSE(window.UserMayUse(TPawnFeature::Purge));
    EXPECT_FALSE(window.UserMayUse(TPawnFeature::Import));
    EXPECT_TRUE(window.UserMayUse(TPawnFeature::Help));
    EXPECT_FALSE(TabVisible(window, "tsHits"));
    EXPECT_FALSE(TabVisible(window, "tsPurge"));
    EXPECT_FALSE(MenuVisible(window, "mnuImport"));
}

// The first scope cancels the sign-in and ends quietly, with no prompt. Its window is destroyed
// before the second attempt starts.
TEST_F(MainWindow, NoSignInOrNoRunLevelEndsTheProgram) {
    DialogSignIn();
    {
        Driver.Then(PressStep("btnCancel"));
        TfrmPawnMain window;
        EXPECT_FALSE(window.FormShow());
        EXPECT_TRUE(Prompts.Shown().isEmpty());
    }
    // Removing this ACCESSv4 row leaves the next DEMO_LA sign-in without a run level. FormShow
    // then fails with an error prompt instead of opening.
    Site.Db().ExecSQL("DELETE FROM ACCESSv4 WHERE PERNO = 'DEMO2'");
    Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
    TfrmPawnMain window;
    EXPECT_FALSE(window.FormShow());
    EXPECT_EQ(Prompts.Texts(),
              QStringList{"You do not have sufficient rights to access this module"});
    EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
}

// Hit reports are opened lazily: tblPawnHitRep stays closed until tsHits first becomes current. It
// then holds exactly the rows of PAWN_HIT whose ARCHIVE is NULL.
TEST_F(MainWindow, MenusFollowTheTabInFrontAndExitAsks) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    auto* tabs = window.findChild<QTabWidget*>("pcPawn");
    // Hits are read when their tab first comes forward: the unarchived ones.
    EXPECT_FALSE(Pawn->tblPawnHitRep.Active());
    tabs->setCurrentWidget(window.findChild<QWidget*>("tsHits"));
    ASSERT_TRUE(Pawn->tblPawnHitRep.Active());
    EXPECT_EQ(
        Pawn->tblPawnHitRep.RecordCount(),
        QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_HIT WHERE ARCHIVE IS NULL").toInt());
    EXPECT_GT(Pawn->tblPawnHitRep.RecordCount(), 0);
    // While the hits tab is in front, the ticket menus are hidden and New and Find are disabled.
    // Going back to tsSearch turns them on again.
    EXPECT_FALSE(MenuVisible(window, "mnuViewPawnRecords"));
    EXPECT_FALSE(MenuVisible(window, "mnuPawnOptions"));
    EXPECT_TRUE(MenuVisible(window, "mnuPawnHitOptions"));
    EXPECT_FALSE(Action(window, "actNew")->isEnabled());
    EXPECT_FALSE(Action(window, "actFind")->isEnabled());
    EXPECT_EQ(window.HitReportAgencyName(), "Velqora Police Department");
    tabs->setCurrentWidget(window.findChild<QWidget*>("tsSearch"));
    EXPECT_TRUE(MenuVisible(window, "mnuViewPawnRecords"));
    EXPECT_TRUE(Action(window, "actNew")->isEnabled());

    // The menu text names the opposite of the current state, and triggering actFind shows the
    // search bar again.
    window.SetSearchVisible(false);
    EXPECT_EQ(window.findChild<QAction*>("miShowHideSearch")->text(), "Show &Search Bar");
    Action(window, "actFind")->trigger();
    EXPECT_TRUE(window.SearchVisible());
    EXPECT_EQ(window.findChild<QAction*>("miShowHideSearch")->text(), "Hide &Search Bar");

    // Each close asks "Are you sure you want to exit?". The No answer makes close return false and
    // the Yes answer lets it close, giving two identical prompts.
    window.show();
    Prompts.Answer(TVqAnswer::No);
    EXPECT_FALSE(window.close());
    Prompts.Answer(TVqAnswer::Yes);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(Prompts.Texts(),
              (QStringList{"Are you sure you want to exit?", "Are you sure you want to exit?"}));
}
} // namespace

namespace {
// New asks first, then adds the ticket through the ticket rules, whose question and warning
// reach the user, and opens the new ticket's window.
TEST_F(MainWindow, NewAsksThenAddsTheTicketAndOpensItsWindow) {
    // The user's last entry is written straight into PAWN_USR, so New has a previous shop ticket
    // (CONTROLNO '0099') and a last-entry value to offer.
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    const QString user = window.UserName();
    // BORSKBID is stored padded with spaces. The new ticket must store it trimmed, as "B000003".
    Site.Db().ExecSQL("UPDATE PAWN_USR SET BORSKBID = ' B000003 ', BBUSINESS = 'RIVERSIDE LOAN', "
                      "CONTROLNO = '0099', TRANSTIME = '09:15', TRANSTYPE = 'PAWN', TRANSDATE = "
                      ":d WHERE USERNAME = :u",
                      {QDateTime(QDate(2026, 3, 4), QTime()), user});
    const int before = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt();
    // Answering No to "Add a New Pawn Slip?" must leave PAWN_FRM unchanged.
    Prompts.Answer(TVqAnswer::No);
    Action(window, "actNew")->trigger();
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt(), before);

    // Two Yes answers: the first answers "Add a New Pawn Slip?", the second "Use MBI from last
    // entry?".
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::Yes);
    // The new ticket's window opens at once; it is closed untouched.
    Driver.Then(PressStep("btnSaveClose"));
    // Driver.Pending() at 0 shows that the new ticket's window did open and the queued step closed
    // it.
    Action(window, "actNew")->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(Prompts.Texts(), (QStringList{"Add a New Pawn Slip?", "Add a New Pawn Slip?",
                                            "Use MBI from last entry?"}));
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt(), before + 1);
    // tblPawn is left on the new ticket, so its PAWNTICKNO is the number just added.
    const QString number = Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString();
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT BORSKBID FROM PAWN_FRM WHERE PAWNTICKNO = :n", {number})
            .toString(),
        "B000003");

    // A shop ticket number with a letter cannot be counted on.
    Site.Db().ExecSQL("UPDATE PAWN_USR SET CONTROLNO = '12A' WHERE USERNAME = :u", {user});
    // Clearing the prompt log makes last() refer to this attempt only. '12A' cannot be
    // incremented, so a warning asks for the shop ticket number to be typed by hand.
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::Yes);
    Driver.Then(PressStep("btnSaveClose"));
    Action(window, "actNew")->trigger();
    EXPECT_EQ(Prompts.Texts().last(), "Cannot increment non-numeric character from last Shop "
                                      "Ticket #.\rPlease type in Shop Ticket # manually.");
    EXPECT_EQ(Prompts.Shown().last().Kind, "warning");
    // The ticket is still added, with a number different from the first one.
    EXPECT_NE(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString(), number);
}

// With no ticket listed, Delete only reports that there is nothing to delete.
TEST_F(MainWindow, DeleteAsksTwiceAndLeavesTheHits) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    Prompts.Clear();
    Action(window, "actDelete")->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"There is no Pawn Transaction to Delete."});

    // The smallest ticket number that has hit reports. Deleting it shows that the hits stay
    // behind.
    const QString number = QueryScalar(Site.Db(), "SELECT MIN(PAWNREPNO) FROM PAWN_HIT").toString();
    ASSERT_TRUE(window.fraPawnSearch1->SearchForPawnNumber(number));
    const int tickets = Pawn->tblPawn.RecordCount();
    const auto count = [&](const char* ATable, const char* AColumn) {
        return QueryScalar(
                   Site.Db(),
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :n").arg(ATable, AColumn),
                   {number})
            .toInt();
    };
    // Yes to the first confirmation and No to the second ("WILL BE DELETED") keeps the ticket.
    // Both answers must be Yes for the delete to happen.
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::No);
    Action(window, "actDelete")->trigger();
    EXPECT_EQ(count("PAWN_FRM", "PAWNTICKNO"), 1);
    EXPECT_EQ(Prompts.Texts(), (QStringList{"ARE YOU SURE YOU WANT TO DELETE RECORD " + number,
                                            "RECORD " + number + " WILL BE DELETED"}));

    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::Yes);
    Action(window, "actDelete")->trigger();
    EXPECT_EQ(count("PAWN_FRM", "PAWNTICKNO"), 0);
    // The deleted row also leaves the loaded list, one fewer than before.
    EXPECT_EQ(Pawn->tblPawn.RecordCount(), tickets - 1);

    // Its hits stay, and opening one reports the ticket gone.
    Site.Db().ExecSQL("UPDATE PAWN_HIT SET ARCHIVE = NULL WHERE PAWNREPNO = :n", {number});
    Pawn->tblPawnHitRep.Close();
    Pawn->tblPawnHitRep.Open();
    ASSERT_TRUE(Pawn->tblPawnHitRep.Locate("PAWNREPNO", {number}));
    window.findChild<QTabWidget*>("pcPawn")->setCurrentWidget(window.findChild<QWidget*>("tsHits"));
    Prompts.Clear();
    // Opening a hit whose ticket is gone reports it instead of opening a window.
    Action(window, "actOpen")->trigger();
    EXPECT_EQ(Prompts.Texts(),
              QStringList{"The pawn ticket " + number + " is no longer available."});
}

// A line edit placed inside the search group box stands in for typing into the search bar.
TEST_F(MainWindow, TypingInTheSearchBoxNeitherDeletesNorJumps) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    window.show();
    QApplication::setActiveWindow(&window);
    auto* field = new QLineEdit(window.findChild<QWidget*>("gbSearch"));
    field->show();
    field->setFocus();
    // processEvents lets the focus change reach the window before the shortcuts are read.
    QApplication::processEvents();
    // While a search field has focus, Delete and Find have no shortcuts, so Space and Alt+D reach
    // the field. Focusing the grid gives them back.
    EXPECT_TRUE(Action(window, "actDelete")->shortcuts().isEmpty());
    EXPECT_TRUE(Action(window, "actFind")->shortcuts().isEmpty());
    window.findChild<QWidget*>("DBGridPawn")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Action(window, "actDelete")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
    EXPECT_EQ(Action(window, "actFind")->shortcut(), QKeySequence(Qt::Key_Space));
    // The shown window is taken down at the end of the test; this Yes answers the exit question if
    // it is asked then.
    Prompts.Answer(TVqAnswer::Yes);
}
} // namespace

namespace {
// "VPD" is searched to fill the list before sorting.
TEST_F(MainWindow, SortMenuAndTitleClicksMarkTheOrderInTheCaption) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    ASSERT_TRUE(window.fraPawnSearch1->SearchForPawnNumber("VPD"));
    auto* menu = window.findChild<QMenu*>("pmSort");
    ASSERT_NE(menu, nullptr);
    const auto checked = [&] {
        QStringList marked;
        for (QAction* a : menu->actions())
            if (a->isChecked())
                marked.append(a->text());
        return marked;
    };
    // The third sort item; the mark and the caption's sort part must name it.
    menu->actions()[2]->trigger(); // 3) Pawn Customer
    EXPECT_EQ(checked(), QStringList{"3) Pawn Customer"});
    EXPECT_TRUE(window.windowTitle().endsWith("[SORT OPTION: PAWN CUSTOMER]"))
        << window.windowTitle().toStdString();
    QStringList names;
    // Sorting by customer orders rows by LNAME case-insensitively. The row order must equal its
    // own sorted copy.
    for (int row = 0; row < Pawn->tblPawn.RecordCount(); ++row)
        names.append(
            Pawn->tblPawn.FieldValueAt(row, Pawn->tblPawn.FieldByName("LNAME")).toString());
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);

    // A title that none of the five items names clears every mark.
    auto* grid = window.findChild<QTableView*>("DBGridPawn");
    // Emitting sectionClicked acts as a click on the column header. Column 7 (Date) has no sort
    // menu item, so no item is marked, but the caption names the column.
    grid->horizontalHeader()->sectionClicked(7); // Date
    EXPECT_TRUE(checked().isEmpty());
    EXPECT_TRUE(window.windowTitle().endsWith("[SORT OPTION: DATE]"))
        << window.windowTitle().toStdString();
}

// A delete the ticket rules refuse (here an item held by an edit of this program) is reported
// and leaves the ticket and the list as they were.
TEST_F(MainWindow, RefusedDeleteIsReportedAndTheListStays) {
    // The smallest ticket number that has items, so tblPawnProp holds rows for it once it is
    // listed.
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    const QString number =
        QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_PRP").toString();
    ASSERT_TRUE(window.fraPawnSearch1->SearchForPawnNumber(number));
    const int tickets = Pawn->tblPawn.RecordCount();
    // The ticket's items follow the list; editing one holds its lock.
    ASSERT_FALSE(Pawn->tblPawnProp.IsEmpty());
    // Putting an item in edit state keeps it held while Delete runs.
    Pawn->tblPawnProp.Edit();
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::Yes);
    Action(window, "actDelete")->trigger();
    // Three prompts: the two confirmations answered Yes, then the error for the refused delete.
    ASSERT_EQ(Prompts.Shown().size(), 3);
    EXPECT_EQ(Prompts.Shown()[2].Kind, "error");
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE PAWNTICKNO = :n", {number})
            .toInt(),
        1);
    EXPECT_EQ(Pawn->tblPawn.RecordCount(), tickets);
    EXPECT_EQ(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed(), number);
    // Ends the edit the test started.
    Pawn->tblPawnProp.Cancel();
}
} // namespace

namespace {
// A search saved from the search box comes back from the saved-searches list with its results.
TEST_F(MainWindow, SavedSearchReopensWithItsResults) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    auto* tabs = window.fraPawnSearch1->findChild<QTabWidget*>("pcSearch");
    tabs->setCurrentWidget(window.fraPawnSearch1->findChild<QWidget*>("tsCustomerSearch"));
    // The field shows typed text in upper case, so the reopened search holds "S".
    QTest::keyClicks(window.fraPawnSearch1->findChild<QLineEdit*>("edtLastName"), "s");
    window.fraPawnSearch1->actApply->trigger();
    const int found = Pawn->tblPawn.RecordCount();
    ASSERT_GT(found, 0);
    // Saving adds an entry named "Search 1" to the saved-searches list.
    window.fraPawnSearch1->actSave->trigger();
    auto* list = window.findChild<QListWidget*>("lvSavedSearches");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Search 1");

    // The criteria and results are cleared and the first tab made current. Reopening must bring
    // back both the customer tab and the result rows.
    window.fraPawnSearch1->ClearAll();
    window.fraPawnSearch1->ClearSearchResults();
    tabs->setCurrentIndex(0);
    ASSERT_EQ(Pawn->tblPawn.RecordCount(), 0);
    list->setCurrentRow(0);
    window.findChild<QAction*>("miSavedSearchOpen")->trigger();
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tsCustomerSearch");
    EXPECT_EQ(window.fraPawnSearch1->findChild<QLineEdit*>("edtLastName")->text(), "S");
    EXPECT_EQ(Pawn->tblPawn.RecordCount(), found);
}
} // namespace

namespace {
// Pictures of the main window after an item search, a customer search and an advanced search,
// saved into PAWN_SCREENSHOT_DIR when it is set.
class MainWindowWithMoreTickets : public MainWindow {
protected:
    // Passes 300 on to PawnModules, where the default is 10.
    MainWindowWithMoreTickets() : MainWindow(300) {}
};

TEST_F(MainWindowWithMoreTickets, ScreenshotsAfterSearches) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    // The screenshots are written only when a folder is given, so the test is skipped otherwise.
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    TfrmPawnMain window;
    // Fixed size, so the pictures do not depend on the screen.
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.FormShow());
    auto* tabs = window.fraPawnSearch1->findChild<QTabWidget*>("pcSearch");
    tabs->setCurrentWidget(window.fraPawnSearch1->findChild<QWidget*>("tsPropItemsSearch"));
    auto* brand = window.fraPawnSearch1->findChild<QLineEdit*>("edtBrand");
    QTest::keyClicks(brand, "sony");
    window.fraPawnSearch1->actApply->trigger();
    ASSERT_GT(Pawn->tblPawn.RecordCount(), 0);
    // processEvents lets the grid and count repaint before grab captures the window.
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/main-window.png"));
    // The brand criterion is cleared before the customer search.
    brand->clear();

    tabs->setCurrentWidget(window.fraPawnSearch1->findChild<QWidget*>("tsCustomerSearch"));
    QTest::keyClicks(window.fraPawnSearch1->findChild<QLineEdit*>("edtLastName"), "s");
    window.fraPawnSearch1->actApply->trigger();
    ASSERT_GT(Pawn->tblPawn.RecordCount(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/customer-search.png"));

    // Advanced search is turned on before the shop tab is used.
    window.fraPawnSearch1->SetAdvancedSearchEnabled(true);
    tabs->setCurrentWidget(window.fraPawnSearch1->findChild<QWidget*>("tsShopSearch"));
    QTest::keyClicks(window.fraPawnSearch1->findChild<QLineEdit*>("edtShopName"), "e");
    window.fraPawnSearch1->actApply->trigger();
    ASSERT_GT(Pawn->tblPawn.RecordCount(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/advanced-search.png"));
    Prompts.Answer(TVqAnswer::Yes);
}
} // namespace

namespace {
// Enter in the ticket list opens the ticket, as a double click does, each once; Enter on a saved
// search opens that search and nothing else.
TEST_F(MainWindow, EnterOpensTheTicketOrTheSavedSearchOnce) {
    // Each gesture must open the current ticket exactly once and leave the list on that ticket.
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.fraPawnSearch1->SearchForPawnNumber("VPD"));
    auto* grid = window.findChild<QTableView*>("DBGridPawn");
    int opened = 0;
    const auto exitStep = [&](QWidget* AWindow) {
        ++opened;
        TModalDriver::Find<QPushButton>(AWindow, "btnSaveClose")->click();
    };
    // The three ways to open a ticket: Return, keypad Enter, and a mouse click followed by a
    // double click and release.
    const std::function<void()> gestures[] = {
        [&] { QTest::keyClick(grid, Qt::Key_Return); },
        [&] { QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier); },
        [&] {
            const QPoint at = grid->visualRect(grid->currentIndex()).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        },
    };
    int gesture = 0;
    for (const auto& open : gestures) {
        SCOPED_TRACE(gesture++);
        // RecNo counts from 1, so 2 is the second row.
        Pawn->tblPawn.SetRecNo(2);
        const QString number = Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed();
        // The main window is in front again once a ticket window has closed.
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        QApplication::processEvents();
        opened = 0;
        // A second window would take the second step.
        Driver.Then(exitStep).Then(exitStep);
        open();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed(), number);
        // Take the spare step, so the next gesture starts afresh.
        Action(window, "actOpen")->trigger();
        EXPECT_EQ(Driver.Pending(), 0);
    }

    // A saved search: Enter opens it, and the search frame does not search once more.
    auto* tabs = window.fraPawnSearch1->findChild<QTabWidget*>("pcSearch");
    tabs->setCurrentWidget(window.fraPawnSearch1->findChild<QWidget*>("tsCustomerSearch"));
    QTest::keyClicks(window.fraPawnSearch1->findChild<QLineEdit*>("edtLastName"), "s");
    window.fraPawnSearch1->actApply->trigger();
    const int found = Pawn->tblPawn.RecordCount();
    window.fraPawnSearch1->actSave->trigger();
    auto* list = window.findChild<QListWidget*>("lvSavedSearches");
    ASSERT_EQ(list->count(), 1);
    QApplication::processEvents();
    // Right after saving, the new entry may still be in edit mode with focus in its editor. Return
    // commits the name before the list is used.
    if (QWidget* editor = QApplication::focusWidget(); editor && list->isAncestorOf(editor))
        QTest::keyClick(editor, Qt::Key_Return);
    int reopened = 0;
    // Counts RowsChanged on tblPawn during each reopen. The menu's count is the baseline, and
    // Return and keypad Enter must match it, not add a second search.
    const QMetaObject::Connection counting =
        QObject::connect(&Pawn->tblPawn, &TVqDataSet::RowsChanged, [&] { ++reopened; });
    // Each run clears the results, selects the saved search and focuses the list. It then checks
    // that the result count came back and returns how many row changes the gesture caused.
    const auto searchesOf = [&](const std::function<void()>& AGesture) {
        window.fraPawnSearch1->ClearSearchResults();
        list->setCurrentRow(0);
        QApplication::setActiveWindow(&window);
        list->setFocus();
        QApplication::processEvents();
        reopened = 0;
        AGesture();
        QApplication::processEvents();
        EXPECT_EQ(Pawn->tblPawn.RecordCount(), found);
        return reopened;
    };
    const int byMenu =
        searchesOf([&] { window.findChild<QAction*>("miSavedSearchOpen")->trigger(); });
    EXPECT_GT(byMenu, 0);
    EXPECT_EQ(searchesOf([&] { QTest::keyClick(list, Qt::Key_Return); }), byMenu);
    EXPECT_EQ(searchesOf([&] { QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier); }),
              byMenu);
    QObject::disconnect(counting);
    EXPECT_EQ(Driver.Pending(), 0);
    Prompts.Answer(TVqAnswer::Yes);
}

// The result count follows the list after Delete and New and when the Pawn tab comes back; the
// list waits under the ticket window and is brought up to date, on the ticket, once it closes.
TEST_F(MainWindow, ListAndCountFollowDeleteNewOpenAndTheTab) {
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    auto* grid = window.findChild<QTableView*>("DBGridPawn");
    auto* count = window.fraPawnSearch1->findChild<QLabel*>("lblResultCount");
    // The result count label is read as a number. It must match tblPawn's RecordCount after every
    // change.
    const auto shownCount = [&] { return count->text().toInt(); };
    ASSERT_TRUE(window.fraPawnSearch1->SearchForPawnNumber("VPD"));
    const int tickets = Pawn->tblPawn.RecordCount();
    ASSERT_EQ(shownCount(), tickets);

    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::Yes);
    Action(window, "actDelete")->trigger();
    EXPECT_EQ(Pawn->tblPawn.RecordCount(), tickets - 1);
    EXPECT_EQ(shownCount(), tickets - 1);

    // Opening: busy while the ticket window is made and while the list is read again, not while
    // the user works in the window; the list holds still meanwhile.
    struct TSeen {
        bool BusyAtCreation = false;
        bool BusyInWindow = true;
        bool GridHeld = false;
        bool BusyAtRefresh = false;
    } seen;
    // The ticket window shows up as a child of the main window. This records whether the override
    // cursor was set at that moment, and the last ChildAdded wins.
    struct TCreationWatch : QObject {
        TSeen& Seen;
        explicit TCreationWatch(TSeen& ASeen) : Seen(ASeen) {}
        bool eventFilter(QObject*, QEvent* AEvent) override {
            if (AEvent->type() == QEvent::ChildAdded)
                Seen.BusyAtCreation = QGuiApplication::overrideCursor() != nullptr;
            return false;
        }
    } watch(seen);
    window.installEventFilter(&watch);
    const QMetaObject::Connection refreshing =
        QObject::connect(&Pawn->tblPawn, &TVqDataSet::RowsChanged, [&] {
            // Ored over every row change, so one busy refresh is enough.
            seen.BusyAtRefresh = seen.BusyAtRefresh || QGuiApplication::overrideCursor();
        });
    // Runs while the ticket window is up: the cursor must not be busy, and the grid must have
    // updates switched off.
    const auto windowStep = [&](QWidget* ATicketWindow) {
        seen.BusyInWindow = QGuiApplication::overrideCursor() != nullptr;
        seen.GridHeld = !grid->updatesEnabled();
        TModalDriver::Find<QPushButton>(ATicketWindow, "btnSaveClose")->click();
    };
    // RecNo 3 is grid row 2, the row expected once the window closes.
    Pawn->tblPawn.SetRecNo(3);
    const QString third = Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed();
    Driver.Then(windowStep);
    Action(window, "actOpen")->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_TRUE(seen.BusyAtCreation);
    EXPECT_FALSE(seen.BusyInWindow);
    EXPECT_TRUE(seen.GridHeld);
    EXPECT_TRUE(seen.BusyAtRefresh);
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed(), third);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // Back to the defaults before the New run.
    seen = {};
    seen.BusyInWindow = true;
    Prompts.Answer(TVqAnswer::Yes);
    Driver.Then(windowStep);
    // One Yes, for "Add a New Pawn Slip?". The count returns to the original number: one deleted,
    // one added.
    Action(window, "actNew")->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_TRUE(seen.BusyAtCreation);
    EXPECT_FALSE(seen.BusyInWindow);
    EXPECT_TRUE(seen.GridHeld);
    EXPECT_EQ(Pawn->tblPawn.RecordCount(), tickets);
    EXPECT_EQ(shownCount(), tickets);
    window.removeEventFilter(&watch);
    QObject::disconnect(refreshing);

    // Back on the Pawn tab the list is read again, on the same ticket.
    Pawn->tblPawn.SetRecNo(2);
    const QString second = Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed();
    // Changes outside the window: one listed ticket gets a new LNAME and another is deleted with
    // its items. The reread must show both, e.g. 10 listed, minus 1.
    Site.Db().ExecSQL("UPDATE PAWN_FRM SET LNAME = 'CHANGED ELSEWHERE' WHERE PAWNTICKNO = :n",
                      {second});
    const QString other = QueryScalar(Site.Db(),
                                      "SELECT MAX(PAWNTICKNO) FROM PAWN_FRM "
                                      "WHERE PAWNTICKNO <> :n",
                                      {second})
                              .toString();
    Site.Db().ExecSQL("DELETE FROM PAWN_PRP WHERE PAWNTICKNO = :n", {other});
    Site.Db().ExecSQL("DELETE FROM PAWN_FRM WHERE PAWNTICKNO = :n", {other});
    auto* tabs = window.findChild<QTabWidget*>("pcPawn");
    // Leaving the Pawn tab and coming back rereads the list and keeps the current ticket.
    tabs->setCurrentWidget(window.findChild<QWidget*>("tsPurge"));
    tabs->setCurrentWidget(window.findChild<QWidget*>("tsSearch"));
    EXPECT_EQ(Pawn->tblPawn.RecordCount(), tickets - 1);
    EXPECT_EQ(shownCount(), tickets - 1);
    EXPECT_EQ(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString().trimmed(), second);
    EXPECT_EQ(Pawn->tblPawn.FieldByName("LNAME")->AsString().trimmed(), "CHANGED ELSEWHERE");
}

// The caption waits for the sign-in, and a sort by any column title names that column.
TEST_F(MainWindow, CaptionAfterSignInNamesTheSortedColumn) {
    TfrmPawnMain window;
    // Before the sign-in the caption has no filter or sort part.
    EXPECT_EQ(window.windowTitle(), "Pawn Ticket Transactions");
    ASSERT_TRUE(window.FormShow());
    ASSERT_TRUE(window.fraPawnSearch1->SearchForPawnNumber("VPD"));
    auto* header = window.findChild<QTableView*>("DBGridPawn")->horizontalHeader();
    // Every header title, upper-cased, must appear as the caption's sort option once that column
    // is clicked.
    for (int column = 0; column < header->count(); ++column) {
        const QString title =
            header->model()->headerData(column, Qt::Horizontal).toString().toUpper();
        SCOPED_TRACE(title.toStdString());
        header->sectionClicked(column);
        EXPECT_TRUE(window.windowTitle().endsWith("[SORT OPTION: " + title + "]"))
            << window.windowTitle().toStdString();
    }
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}
} // namespace

namespace {
// The window opens large enough for the search tabs and the grid, within the screen, and comes
// back where each user left it, unless that is off the screen now.
TEST_F(MainWindow, OpensAtAFittingSizeAndWhereEachUserLeftIt) {
    // left lies inside the available area, offset (7, 9) from its corner.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect left(available.topLeft() + QPoint(7, 9), QSize(800, 600));
    QSize opening;
    {
        TfrmPawnMain window;
        opening = window.size();
        const QSize wanted = window.ContentsSize();
        // The opening size is the contents size, cut to the available area, then raised to the
        // minimum size.
        EXPECT_EQ(opening, wanted.boundedTo(available.size()).expandedTo(window.minimumSize()));
        ASSERT_TRUE(window.FormShow());
        EXPECT_EQ(window.size(), opening) << "nothing remembered yet";
        window.show();
        // That size shows every search tab and every column of the grid.
        window.resize(wanted);
        QApplication::processEvents();
        auto* tabs = window.fraPawnSearch1->findChild<QTabWidget*>("pcSearch");
        EXPECT_GE(tabs->width(), tabs->tabBar()->sizeHint().width());
        auto* grid = window.findChild<QTableView*>("DBGridPawn");
        EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());
        EXPECT_GT(grid->viewport()->height(), 3 * grid->verticalHeader()->defaultSectionSize());
        // The placement set before closing is the one remembered for this user in the fixture's
        // configuration folder.
        window.setGeometry(left);
        Prompts.Answer(TVqAnswer::Yes);
        ASSERT_TRUE(window.close());
    }
    // A rectangle 4000 pixels beyond the bottom-right of the available area, off every screen of a
    // usual layout.
    const QRect offScreen(available.bottomRight() + QPoint(4000, 4000), QSize(800, 600));
    {
        TfrmPawnMain window;
        ASSERT_TRUE(window.FormShow());
        window.show();
        EXPECT_EQ(window.geometry(), left);
        window.setGeometry(offScreen);
        Prompts.Answer(TVqAnswer::Yes);
        ASSERT_TRUE(window.close());
    }
    {
        // Left off the screen: not restored.
        TfrmPawnMain window;
        ASSERT_TRUE(window.FormShow());
        window.show();
        // The off-screen placement is not restored, so the window opens at the computed opening
        // size.
        EXPECT_EQ(window.size(), opening);
        EXPECT_NE(window.geometry(), offScreen);
        window.setGeometry(left);
        Prompts.Answer(TVqAnswer::Yes);
        ASSERT_TRUE(window.close());
    }
    // Another user has a place of their own.
    DialogSignIn();
    Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());
    window.show();
    EXPECT_EQ(window.size(), opening);
    EXPECT_NE(window.geometry(), left);
    Prompts.Answer(TVqAnswer::Yes);
}
} // namespace
