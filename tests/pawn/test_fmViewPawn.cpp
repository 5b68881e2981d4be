/*
 * Tests the pawn ticket window against a seeded demo database, driving it the way a signed-in user
 * would through buttons, menu actions, keys and scripted dialogs, then checking the results by
 * querying the tables directly. The TicketWindow fixture picks a ticket, signs in a main window
 * and opens the ticket window with the key, access level and name of the signed-in user. Modal
 * windows are handled by callbacks queued on Driver.Then before the action that opens them.
 * Message boxes are answered by replies queued on Prompts in the order they will be asked.
 * TicketLinks adds the name and business index libraries to the site's library folder for the
 * linking tests.
 */
#include "PawnModules.h"
#include "QtPrinters.h"
#include "UserInput.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqRecordLock.h"
#include "fmPawnMain.h"
#include "fmViewPawn.h"
#include "fraAttachments.h"
#include "fraPawnSearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The ticket window over a demo site, opened from a signed-in main window.
class TicketWindow : public PawnModules {
protected:
    // Takes the lowest ticket number that has a shop (BORSKBID), a person (ORSKID) and at least
    // one PAWN_PRP item, so the tests that clear, link or delete always start from a filled
    // ticket.
    TicketWindow() {
        // A ticket with a shop, a customer and items.
        Number = QueryScalar(Site.Db(), "SELECT MIN(f.PAWNTICKNO) FROM PAWN_FRM f WHERE "
                                        "f.BORSKBID IS NOT NULL AND f.ORSKID IS NOT NULL AND "
                                        "EXISTS (SELECT 1 FROM PAWN_PRP p WHERE p.PAWNTICKNO = "
                                        "f.PAWNTICKNO)")
                     .toString();
    }
    // Drops the main window explicitly in the body, so it is destroyed before anything the
    // PawnModules base tears down.
    ~TicketWindow() override { Main.reset(); }
    // Signs in (the desktop user has full access; ALimited signs in as the limited demo user).
    void SignIn(bool ALimited = false) {
        // The limited path calls DialogSignIn and queues a step that answers the sign-in with
        // DEMO_LA and the limited password, so the dialog raised by FormShow below is filled in.
        if (ALimited) {
            DialogSignIn();
            Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
        }
        // ASSERT_TRUE in a void helper only returns from SignIn; the calling test carries on and
        // fails later on a null or unshown Main.
        Main = std::make_unique<TfrmPawnMain>();
        ASSERT_TRUE(Main->FormShow());
    }
    // SignIn must run first, because the user key comes from the signed-in qryPawnUser row and the
    // access level and name come from Main. All setters run before show so the window loads with
    // them.
    std::unique_ptr<TfrmViewPawn> Open(const QString& ANumber) {
        auto window = std::make_unique<TfrmViewPawn>();
        window->SetPawnTickNo(ANumber);
        window->SetUserUniqueKey(Pawn->qryPawnUser.FieldByName("UNIQUEKEY")->AsString().trimmed());
        window->SetUserAccess(Main->RunLevel());
        window->SetUser(Main->UserName());
        window->show();
        return window;
    }
    // Thin forward to TModalDriver::Find, so the tests can write Find<T>(window, name).
    template <class T> static T* Find(QWidget* AWindow, const char* AName) {
        return TModalDriver::Find<T>(AWindow, AName);
    }
    // Joins the signed-in user's PAWN_USR row as shop|business|control|time|type|date. A row whose
    // six fields are all empty gives "|||||", and "none" means the user has no row.
    QString LastEntry() {
        QSqlQuery q = Site.Db().RunSql("SELECT BORSKBID, BBUSINESS, CONTROLNO, TRANSTIME, "
                                       "TRANSTYPE, TRANSDATE FROM PAWN_USR WHERE USERNAME = :u",
                                       {Main->UserName()});
        if (!q.next())
            return "none";
        return q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString() +
               "|" + q.value(3).toString() + "|" + q.value(4).toString() + "|" +
               q.value(5).toDate().toString(Qt::ISODate);
    }
    // Splices the column name into the SQL text and binds only the ticket number, so callers pass
    // fixed literal column names.
    QVariant Column(const QString& ANumber, const char* AColumn) {
        return QueryScalar(Site.Db(),
                           QStringLiteral("SELECT %1 FROM PAWN_FRM WHERE PAWNTICKNO = :n")
                               .arg(QLatin1String(AColumn)),
                           {ANumber});
    }

    std::unique_ptr<TfrmPawnMain> Main;
    QString Number;
};

// A limited (LA) user sees the full ticket, but every editing control is off, attachments are
// hidden, and closing writes nothing to PAWN_USR.
TEST_F(TicketWindow, LimitedUsersSeeEverythingButChangeNothing) {
    SignIn(true);
    ASSERT_EQ(Main->RunLevel(), "LA");
    // Captured before the window opens, so any last-entry write made while viewing or closing
    // shows up in the final comparison.
    const QString before = LastEntry();
    auto window = Open(Number);
    EXPECT_EQ(window->windowTitle(), "Pawn Transaction Record View");
    EXPECT_EQ(Find<QLineEdit>(window.get(), "edtPAWNTICKNO")->text(), Number);
    EXPECT_EQ(Find<QLineEdit>(window.get(), "edtLNAME")->text(),
              Column(Number, "LNAME").toString());
    EXPECT_EQ(Find<QLineEdit>(window.get(), "edtBBUSINESS")->text(),
              Column(Number, "BBUSINESS").toString());
    EXPECT_EQ(Find<QLabel>(window.get(), "StatusPanel1")->text(),
              "Entered By: " + Column(Number, "ENTERBY").toString());
    // Holds because the constructor chose a ticket with at least one item.
    EXPECT_GT(Pawn->tblPawnProp.RecordCount(), 0);
    // The streamed name tells which button failed inside the loop.
    for (const char* name :
         {"btnHeader", "btnClearPerson", "btnClearBus", "btnProp", "btnDelProp", "btnAddAnother"})
        EXPECT_FALSE(Find<QPushButton>(window.get(), name)->isEnabled()) << name;
    for (const char* name : {"btnSaveClose", "btnLinkPerson", "btnLinkBus"})
        EXPECT_TRUE(Find<QPushButton>(window.get(), name)->isEnabled()) << name;
    EXPECT_FALSE(window->findChild<QAction*>("miHeader")->isEnabled());
    EXPECT_TRUE(window->findChild<QAction*>("miPrint")->isEnabled());
    // No attachment rights: no Attachments tab.
    auto* tabs = Find<QTabWidget>(window.get(), "pcPawn");
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(Find<QWidget>(window.get(), "tsAttachments"))));
    EXPECT_FALSE(window->findChild<QAction*>("miAttachments")->isVisible());
    EXPECT_FALSE(window->AttachmentsEditingEnabled());
    EXPECT_EQ(window->AttachmentsAccessDelete(), 0);
    // Calls the handler directly, bypassing the disabled button, to prove that the handler itself
    // refuses the header edit and leaves the view in browse state.
    window->btnHeaderClick();
    EXPECT_FALSE(Find<QGroupBox>(window.get(), "pnlHeader")->isEnabled());
    EXPECT_EQ(Pawn->tblPawnView.State(), TDataSetState::dsBrowse);

    // Enter on an item shows it, without the means to change it.
    bool editorShown = false;
    // Queued before the key press, because the item editor opens modally and keyClick only returns
    // after the callback clicks btnSaveExit.
    Driver.Then([&](QWidget* AEditor) {
        editorShown = AEditor->objectName() == "frmPawnProp";
        EXPECT_FALSE(Find<QPushButton>(AEditor, "btnEdit")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(AEditor, "btnAddAnotherProp")->isEnabled());
        Find<QPushButton>(AEditor, "btnSaveExit")->click();
    });
    // Return on the item grid opens the editor for the current item.
    QTest::keyClick(Find<QTableView>(window.get(), "DBGridProp"), Qt::Key_Return);
    EXPECT_TRUE(editorShown);
    // Escape in the item grid closes the window as Exit does.
    QTest::keyClick(Find<QTableView>(window.get(), "DBGridProp"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(LastEntry(), before);
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

// A full user's header edit puts the view in edit state and locks the row. Escape leaves the edit
// pending, and closing writes it, updates the last entry and releases the lock.
TEST_F(TicketWindow, TicketInfoLocksTheRowAndEscapeLeavesTheEditPending) {
    SignIn();
    auto window = Open(Number);
    // The full user's PAWN_USR row exists but starts with every remembered field empty.
    EXPECT_EQ(LastEntry(), "|||||");
    auto* tabs = Find<QTabWidget>(window.get(), "pcPawn");
    window->findChild<QAction*>("miAttachments")->trigger();
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tsAttachments");
    EXPECT_TRUE(window->AttachmentsEditingEnabled());
    // Full delete rights report 2, where the limited test above reports 0.
    EXPECT_EQ(window->AttachmentsAccessDelete(), 2);
    Find<QPushButton>(window.get(), "btnHeader")->click();
    EXPECT_TRUE(Find<QGroupBox>(window.get(), "pnlHeader")->isEnabled());
    EXPECT_EQ(Pawn->tblPawnView.State(), TDataSetState::dsEdit);
    QLineEdit* control = Find<QLineEdit>(window.get(), "edtCONTROLNO");
    control->clear();
    QTest::keyClicks(control, "0042");

    // Anyone else who wants the row meets the lock, with its holder.
    TVqMSQuery other;
    other.SetConnection(&Pawn->dbPawn);
    other.SetSQLText("SELECT * FROM PAWN_FRM WHERE PAWNTICKNO = :n");
    other.ParamByName("n").SetValue(Number);
    other.Open();
    try {
        other.Edit();
        // Reached only if Edit returned without throwing.
        ADD_FAILURE() << "the row was not locked";
    } catch (const EVqDBLockError& e) {
        EXPECT_EQ(e.TableName().toUpper(), "PAWN_FRM");
        EXPECT_FALSE(e.UserName().isEmpty());
        EXPECT_FALSE(e.ComputerName().isEmpty());
    }

    // Escape closes the header panel but keeps the dataset in dsEdit, so the typed "0042" is still
    // waiting to be written.
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Find<QGroupBox>(window.get(), "pnlHeader")->isEnabled());
    EXPECT_EQ(Pawn->tblPawnView.State(), TDataSetState::dsEdit);

    // "*" in the date fills today and the present time.
    window->btnHeaderClick();
    auto* date = Find<QDateEdit>(window.get(), "dtpTRANSDATE");
    QTest::keyClick(date, Qt::Key_Asterisk);
    EXPECT_EQ(date->date(), QDate::currentDate());
    const QString time = Find<QLineEdit>(window.get(), "edtTRANSTIME")->text();
    // Five characters, such as 09:30.
    EXPECT_EQ(time.size(), 5);
    auto* type = Find<QComboBox>(window.get(), "cmbTRANSTYPE");
    type->setCurrentText("TRADE");

    // Closing with a pending edit writes it; each following check reads the stored row.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Column(Number, "CONTROLNO").toString(), "0042");
    EXPECT_EQ(Column(Number, "TRANSDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(Column(Number, "TRANSTIME").toString(), time);
    EXPECT_EQ(Column(Number, "TRANSTYPE").toString(), "TRADE");
    // The last entry remembers the ticket's shop and header.
    EXPECT_EQ(LastEntry(), Column(Number, "BORSKBID").toString().trimmed() + "|" +
                               Column(Number, "BBUSINESS").toString().trimmed() + "|0042|" + time +
                               "|TRADE|" + QDate::currentDate().toString(Qt::ISODate));
    // Once the window has closed, the lock table is empty.
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM RecordLocks").toInt(), 0);
}

// A typed two-digit year is read as 20yy, so "12/31/50" becomes 2050-12-31 rather than 1950, and
// that date is saved.
TEST_F(TicketWindow, TypedTransactionDatesReadTwoDigitYearsFrom2000) {
    struct TMonthFirst {
        // The member initializer saves the current format before the constructor body replaces it,
        // and the destructor restores it even when an assertion ends the test early.
        const QString Saved = TVqFormatSettings::ShortDateFormat();
        TMonthFirst() { TVqFormatSettings::SetShortDateFormat(QStringLiteral("M/d/yyyy")); }
        ~TMonthFirst() { TVqFormatSettings::SetShortDateFormat(Saved); }
    } format;
    SignIn();
    auto window = Open(Number);
    Find<QPushButton>(window.get(), "btnHeader")->click();
    auto* date = Find<QDateEdit>(window.get(), "dtpTRANSDATE");
    date->selectAll();
    QTest::keyClicks(date, "12/31/50");
    EXPECT_EQ(date->date().toString(Qt::ISODate), "2050-12-31");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Column(Number, "TRANSDATE").toDate().toString(Qt::ISODate), "2050-12-31");
}

// During Ticket Info the transaction type is picked with the mouse, or typed; leaving the list
// then ends the header edit.
TEST_F(TicketWindow, TransactionTypeIsPickedWithTheMouseOrTyped) {
    using namespace UserInput;
    // F1 starts Ticket Info and focuses the control number. Picking a type with the mouse keeps
    // the header open, and Tab off the list ends the header edit and moves focus to the item grid.
    SignIn();
    auto window = Open(Number);
    Activate(window.get());
    auto* header = Find<QGroupBox>(window.get(), "pnlHeader");
    auto* type = Find<QComboBox>(window.get(), "cmbTRANSTYPE");
    Press(window.get(), Qt::Key_F1);
    EXPECT_TRUE(header->isEnabled());
    EXPECT_EQ(Focused(), "edtCONTROLNO");
    Click(type);
    EXPECT_TRUE(header->isEnabled());
    ClickInList(type, "CONSIGN");
    EXPECT_TRUE(header->isEnabled());
    EXPECT_EQ(type->currentText(), "CONSIGN");
    EXPECT_EQ(Focused(), "cmbTRANSTYPE");
    Press(window.get(), Qt::Key_Tab);
    EXPECT_FALSE(header->isEnabled());
    EXPECT_EQ(Focused(), "DBGridProp");

    // By keyboard alone: Ticket Info, on to the type, a letter picks, Tab leaves.
    Press(window.get(), Qt::Key_F1);
    // The cap of eight Tabs stops the loop if focus never reaches the combo box; the check after
    // it reports that case.
    for (int i = 0; i < 8 && Focused() != "cmbTRANSTYPE"; ++i)
        Press(window.get(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), "cmbTRANSTYPE");
    // Escape in the open list closes only the list.
    Press(window.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    Press(window.get(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(header->isEnabled());
    // Typing "s" selects the first entry starting with that letter.
    Type(window.get(), "s");
    EXPECT_EQ(type->currentText(), "SELL");
    EXPECT_TRUE(header->isEnabled());
    Press(window.get(), Qt::Key_Tab);
    EXPECT_FALSE(header->isEnabled());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Column(Number, "TRANSTYPE").toString(), "SELL");
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

// Alt+X closes the window from either tab.
TEST_F(TicketWindow, AltXCloses) {
    using namespace UserInput;
    SignIn();
    // Each pass opens a fresh window, which is destroyed at the end of the pass.
    for (const char* tab : {"tsTicket", "tsAttachments"}) {
        auto window = Open(Number);
        Activate(window.get());
        auto* tabs = Find<QTabWidget>(window.get(), "pcPawn");
        tabs->setCurrentWidget(Find<QWidget>(window.get(), tab));
        Press(window.get(), Qt::Key_X, Qt::AltModifier);
        EXPECT_FALSE(window->isVisible()) << tab;
    }
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

// From the main window, Open shows the searched ticket. Adding two tickets there creates two
// distinct rows, and the main window's table then sits on the last one created.
TEST_F(TicketWindow, CreatePawnTicketTwiceAndTheMainWindowFindsTheLast) {
    SignIn();
    Main->show();
    // Puts the main window on the chosen ticket, so actOpen below opens that one.
    ASSERT_TRUE(Main->fraPawnSearch1->SearchForPawnNumber(Number));
    const int before = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt();
    QStringList created;
    // The ticket window opens modally from actOpen, so both additions and the final save run
    // inside this callback before trigger returns.
    Driver.Then([&](QWidget* AWindow) {
        auto* ticket = static_cast<TfrmViewPawn*>(AWindow);
        for (int i = 0; i < 2; ++i) {
            Find<QPushButton>(AWindow, "btnAddAnother")->click();
            created.append(ticket->PawnTickNo());
            EXPECT_EQ(Find<QLineEdit>(AWindow, "edtPAWNTICKNO")->text(), ticket->PawnTickNo());
            EXPECT_EQ(Pawn->tblPawnProp.RecordCount(), 0);
        }
        Find<QPushButton>(AWindow, "btnSaveClose")->click();
    });
    // The first new ticket offers the opened ticket's shop; declined, the second has none to offer.
    Prompts.Answer(TVqAnswer::No);
    Main->findChild<QAction*>("actOpen")->trigger();
    ASSERT_EQ(created.size(), 2);
    EXPECT_NE(created[0], created[1]);
    EXPECT_NE(created[0], Number);
    EXPECT_EQ(Prompts.Texts(), QStringList{"Use MBI from last entry?"});
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt(), before + 2);
    // The main window's pawn table is left on the second new ticket.
    EXPECT_EQ(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString(), created[1]);
}

// Attachments are stored under the ticket the window shows when they are added, and each row
// records the signed-in user's PERNO as its adder.
TEST_F(TicketWindow, AttachmentsBelongToTheTicketShownAndToTheUser) {
    SignIn();
    auto window = Open(Number);
    window->findChild<QAction*>("miAttachments")->trigger();
    auto* frame = Find<TfraAttachments>(window.get(), "fraAttachments");
    EXPECT_TRUE(frame->EditingEnabled());
    EXPECT_EQ(frame->AccessDelete(), TVqAccessDelete::Full);
    // Queued as the reply to the URL prompt that AddURL raises.
    Prompts.Answer(QString("https://example.com/a.html"));
    frame->AddURL();
    // A ticket created here takes the attachments added next.
    Prompts.Answer(TVqAnswer::No);
    window->btnAddAnotherClick();
    EXPECT_EQ(frame->dtmAttachments().RecordCount(), 0);
    Prompts.Answer(QString("https://example.com/b.html"));
    frame->AddURL();
    const QString perNo = Access->GetLoginPERNO(Main->UserName());
    ASSERT_FALSE(perNo.isEmpty());
    QStringList stored;
    QSqlQuery q =
        Site.Db().RunSql("SELECT PAWNTICKNO, AddedByFKey FROM PawnAttachments ORDER BY FileName");
    while (q.next())
        stored.append(q.value(0).toString().trimmed() + " " + q.value(1).toString().trimmed());
    EXPECT_EQ(stored, (QStringList{Number + " " + perNo, window->PawnTickNo() + " " + perNo}));
}

// Clearing the shop asks first and writes at once. With the shop and person cleared, the last
// entry holds no shop, so a later new ticket asks only whether to add a slip.
TEST_F(TicketWindow, ClearedShopMakesTheNextNewTicketSkipTheQuestion) {
    SignIn();
    auto window = Open(Number);
    // A No answer must leave the shop columns untouched.
    Prompts.Answer(TVqAnswer::No);
    window->btnClearBusClick();
    EXPECT_FALSE(Column(Number, "BORSKBID").isNull());
    Prompts.Answer(TVqAnswer::Yes);
    window->btnClearBusClick();
    // Checked before close, so the clear is written by the handler itself.
    EXPECT_TRUE(Column(Number, "BORSKBID").isNull());
    EXPECT_TRUE(Column(Number, "BBUSINESS").isNull());
    EXPECT_TRUE(Find<QLineEdit>(window.get(), "edtBBUSINESS")->text().isEmpty());
    Prompts.Answer(TVqAnswer::Yes);
    window->btnClearPersonClick();
    EXPECT_TRUE(window->close());
    for (const char* column : {"ORSKID", "LNAME", "FNAME", "DOB", "SEX"})
        EXPECT_TRUE(Column(Number, column).isNull()) << column;
    // The first two fields of the last entry, shop and business, are empty.
    EXPECT_TRUE(LastEntry().startsWith("||"));

    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    // Closes the new ticket window that actNew opens.
    Driver.Then(PressStep("btnSaveClose"));
    Main->findChild<QAction*>("actNew")->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"Add a New Pawn Slip?"});
}

// Each item delete needs two Yes answers, and a No at the second question keeps the item. Once
// every item is gone, a further delete only reports that there is nothing left.
TEST_F(TicketWindow, DeletePropertyAsksTwice) {
    SignIn();
    auto window = Open(Number);
    const int items = Pawn->tblPawnProp.RecordCount();
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::No);
    window->btnDelPropClick();
    EXPECT_EQ(Pawn->tblPawnProp.RecordCount(), items);
    // Deletes every item in turn, queuing two Yes answers for each.
    for (int i = 0; i < items; ++i) {
        Prompts.Answer(TVqAnswer::Yes);
        Prompts.Answer(TVqAnswer::Yes);
        window->btnDelPropClick();
    }
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_PRP WHERE PAWNTICKNO = :n", {Number})
            .toInt(),
        0);
    Prompts.Clear();
    window->btnDelPropClick();
    EXPECT_EQ(Prompts.Texts(), QStringList{"There are no property items to delete."});
}

// When the ticket row was deleted by someone else during a header edit, closing reports that it is
// gone and writes nothing: the row is not recreated and the typed control number is not stored.
TEST_F(TicketWindow, ATicketDeletedMeanwhileIsReportedAndNothingIsWritten) {
    SignIn();
    auto window = Open(Number);
    window->btnHeaderClick();
    QTest::keyClicks(Find<QLineEdit>(window.get(), "edtCONTROLNO"), "zz77");
    // Another user deletes the ticket (locks are advisory: a plain statement passes them).
    Site.Db().ExecSQL("DELETE FROM PAWN_FRM WHERE PAWNTICKNO = :n", {Number});
    const int tickets = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt();
    Prompts.Clear();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Prompts.Texts(),
              QStringList{"The pawn ticket " + Number + " is no longer available."});
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt(), tickets);
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE CONTROLNO LIKE '%zz77'")
                  .toInt(),
              0);
}

// Printing without the report library shows one message naming its full path in the site's library
// folder, and the window stays open and editable.
TEST_F(TicketWindow, AMissingReportLibraryIsNamedAndTheWindowStaysUsable) {
    SignIn();
    auto window = Open(Number);
    window->PrintClick();
    ASSERT_EQ(Prompts.Texts().size(), 1);
    EXPECT_EQ(Prompts.Texts().first(),
              QDir(Site.LibDir()).canonicalPath() + "/libPawnPrint.so could not be loaded.");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Find<QPushButton>(window.get(), "btnHeader")->isEnabled());
    EXPECT_TRUE(window->close());
}

// With the report library linked in, printing first writes the pending header edit and then shows
// a print preview.
TEST_F(TicketWindow, PrintWritesThePendingEditAndPreviewsTheTicket) {
    ASSERT_TRUE(
        QFile::link(PAWN_PLUGIN_DIR "/libPawnPrint.so", Site.LibDir() + "/libPawnPrint.so"));
    SignIn();
    auto window = Open(Number);
    window->btnHeaderClick();
    // Appends "P" to the existing control number without clearing it, hence the endsWith check.
    QTest::keyClicks(Find<QLineEdit>(window.get(), "edtCONTROLNO"), "P");
    QString previewed;
    Driver.Then([&](QWidget* APreview) {
        previewed = APreview->metaObject()->className();
        APreview->close();
    });
    window->PrintClick();
    EXPECT_EQ(previewed, "QPrintPreviewDialog");
    EXPECT_EQ(Pawn->tblPawnView.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(Column(Number, "CONTROLNO").toString().endsWith("P"));
    EXPECT_TRUE(Prompts.Shown().isEmpty());
    EXPECT_TRUE(window->close());
}

// The ticket window with the name and business index libraries in the site's library folder.
class TicketLinks : public TicketWindow {
protected:
    // Links both index libraries from the plugin folder into the site's library folder; the first
    // failed link aborts the helper.
    void LinkLibraries() {
        for (const char* file : {"libMNILib.so", "libMBILib.so"})
            ASSERT_TRUE(QFile::link(QStringLiteral(PAWN_PLUGIN_DIR "/") + QLatin1String(file),
                                    Site.LibDir() + "/" + QLatin1String(file)));
    }
    // AColumns is spliced verbatim into the SET clause, e.g. "ORSKID = NULL".
    void Unlink(const char* AColumns) {
        Site.Db().ExecSQL(QStringLiteral("UPDATE PAWN_FRM SET %1 WHERE PAWNTICKNO = :n")
                              .arg(QLatin1String(AColumns)),
                          {Number});
    }
    // Returns the first row's values, trimmed, or an empty list when nothing matches, so two
    // missing rows compare equal.
    QStringList Row(const QString& ASql, const QVariant& AKey) {
        QSqlQuery q = Site.Db().RunSql(ASql, {AKey});
        QStringList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString().trimmed());
        return values;
    }
};

// Records whether the ticket already held the person when the warning came.
class TWarningWatch : public TScriptedPrompts {
public:
    // Called at the moment the warning appears, to capture what the database holds at that point.
    std::function<QString()> Probe;
    QString SeenAtWarning;
    // Records the probe's result, then hands the warning on so it is still recorded and answered
    // as a scripted prompt.
    void warning(const QString& AText, const QString& ATitle) override {
        SeenAtWarning = Probe();
        TScriptedPrompts::warning(AText, ATitle);
    }
};

// First of its suite: a library once loaded stays loaded for the rest of the process.
TEST_F(TicketLinks, AMisconfiguredLibraryFolderIsNamed) {
    // Without the libraries linked, linking a person names the missing file and changes nothing.
    SignIn();
    Unlink("ORSKID = NULL");
    auto window = Open(Number);
    window->btnLinkPersonClick();
    EXPECT_EQ(Prompts.Texts(),
              QStringList{QDir(Site.LibDir()).canonicalPath() + "/libMNILib.so not found"});
    EXPECT_TRUE(Column(Number, "ORSKID").isNull());
    EXPECT_TRUE(window->isVisible());
}

// Picking a person copies their name fields into the ticket. Because the person is flagged as a
// registered predator, a warning follows, and it is raised only after the ticket is saved.
TEST_F(TicketLinks, LinkingAPersonCopiesThemAndWarnsOfARegisteredPredatorAfterTheSave) {
    LinkLibraries();
    SignIn();
    Unlink("ORSKID = NULL, LNAME = NULL, FNAME = NULL, MNAME = NULL, TITLE = NULL, DOB = NULL, "
           "RACE = NULL, SEX = NULL");
    const QString person = QueryScalar(Site.Db(), "SELECT MAX(ORSKID) FROM MNI").toString();
    // Flags the person and gives them a title, so the copied TITLE column is tested with a
    // non-empty value.
    Site.Db().ExecSQL("UPDATE MNI SET I_REGSXPR = 1, TITLE = 'JR' WHERE ORSKID = :p", {person});
    const QString lastName =
        QueryScalar(Site.Db(), "SELECT LNAME FROM MNI WHERE ORSKID = :p", {person}).toString();
    auto window = Open(Number);
    TWarningWatch watch;
    // If the link were saved only after the warning, this read would return the cleared ORSKID.
    watch.Probe = [&] { return Column(Number, "ORSKID").toString(); };
    Driver.Then([&](QWidget* AFinder) { SearchAndPick(AFinder, "edtLNAME", lastName, person); });
    Find<QPushButton>(window.get(), "btnLinkPerson")->click();
    const QString columns = "ORSKID, LNAME, FNAME, MNAME, TITLE, DOB, RACE, SEX";
    EXPECT_EQ(Row("SELECT " + columns + " FROM PAWN_FRM WHERE PAWNTICKNO = :k", Number),
              Row("SELECT " + columns + " FROM MNI WHERE ORSKID = :k", person));
    // The warning is read from watch, which received it.
    EXPECT_EQ(watch.Texts(), QStringList{"Person is a registered sexual predator.  Verify address "
                                         "and contact appropriate authorities if necessary."});
    EXPECT_EQ(watch.SeenAtWarning, person);
    EXPECT_EQ(Find<QLineEdit>(window.get(), "edtLNAME")->text(), lastName);
    EXPECT_EQ(Pawn->tblPawnView.State(), TDataSetState::dsBrowse);
}

// Linking a shop writes it to the ticket at once and marks the window modified, and closing copies
// the shop into the user's last entry.
TEST_F(TicketLinks, LinkingAShopReachesTheLastEntryOnClosing) {
    LinkLibraries();
    SignIn();
    Unlink("BORSKBID = NULL, BBUSINESS = NULL");
    const QString shop = QueryScalar(Site.Db(), "SELECT MAX(ORSKBID) FROM MBI").toString();
    const QString name =
        QueryScalar(Site.Db(), "SELECT BUSINESS FROM MBI WHERE ORSKBID = :b", {shop}).toString();
    auto window = Open(Number);
    Driver.Then([&](QWidget* AFinder) { SearchAndPick(AFinder, "edtBUSINESS", name, shop); });
    window->btnLinkBusClick();
    EXPECT_EQ(Column(Number, "BORSKBID").toString(), shop);
    EXPECT_EQ(Column(Number, "BBUSINESS").toString(), name);
    EXPECT_TRUE(window->Modified());
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(LastEntry().startsWith(shop + "|" + name + "|"));
}

// A limited user's Link Person only shows the linked person's record and leaves the ticket
// unchanged. With no linked person, nothing opens and nothing is asked.
TEST_F(TicketLinks, LimitedUsersOnlyViewTheLinkedPerson) {
    LinkLibraries();
    SignIn(true);
    // Every column of the ticket row, compared again after closing.
    const QStringList before = Row("SELECT * FROM PAWN_FRM WHERE PAWNTICKNO = :n", Number);
    auto window = Open(Number);
    QString shown;
    Driver.Then([&](QWidget* ARecord) {
        shown = ARecord->objectName();
        Find<QPushButton>(ARecord, "btnClose")->click();
    });
    window->btnLinkPersonClick();
    EXPECT_EQ(shown, "frmIndexRecord");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Row("SELECT * FROM PAWN_FRM WHERE PAWNTICKNO = :n", Number), before);

    // Without a linked person there is nothing for them to do: no window opens.
    Unlink("ORSKID = NULL");
    auto other = Open(Number);
    bool opened = false;
    Driver.Then([&](QWidget* AWindow) {
        opened = true;
        AWindow->close();
    });
    other->btnLinkPersonClick();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(Prompts.Shown().isEmpty());
    EXPECT_TRUE(Column(Number, "ORSKID").isNull());
}

// Writes window images to PAWN_SCREENSHOT_DIR and is skipped when that variable is unset.
TEST_F(TicketWindow, Screenshots) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    SignIn();
    auto window = Open(Number);
    window->resize(1100, 640);
    window->btnHeaderClick();
    // Lets the header panel repaint before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(folder + "/ticket-window.png"));
    window->btnHeaderClick();
    // The property editor opens modally from btnPropClick, so the grab and the closing click run
    // in this callback.
    Driver.Then([&](QWidget* AEditor) {
        AEditor->resize(520, 360);
        Find<QPushButton>(AEditor, "btnEdit")->click();
        QApplication::processEvents();
        EXPECT_TRUE(AEditor->grab().save(folder + "/property-editor.png"));
        Find<QPushButton>(AEditor, "btnSaveExit")->click();
    });
    window->btnPropClick();
    EXPECT_TRUE(window->close());
}
} // namespace
