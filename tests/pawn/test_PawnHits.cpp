#include "ErrorOf.h"
#include "PawnModules.h"
#include "PdfText.h"
#include "UserInput.h"
#include "VqDBLib.h"
#include "VqDateEdit.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqSystemInfo.h"
#include "VqUniqueID.h"
#include "fmInputBoxDate.h"
#include "fmPawnMain.h"
#include "fraPawnHits.h"
#include "fraReportPreviewer.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using UserInput::Press;

// The Pawn Hits tab of the main window over a site whose hits are the four below, on the
// items of two tickets: A undesignated, B pending with an offense report, C confirmed and
// dated with a time of day, D unrelated and archived.
class HitsTab : public PawnModules {
protected:
    HitsTab() {
        Site.Db().ExecSQL("DELETE FROM PAWN_HIT");
        Site.Db().ExecSQL("INSERT INTO OFFENSE (UNIQUEKEY, REPORTNO, AGENCY, REPORTDATE, "
                          "NARRATIVE) VALUES ('OFFKEY', :n, 'VPD', :r, 'A garage was forced.')",
                          {Report, QDateTime(QDate(2026, 2, 27), QTime())});
        QSqlQuery q = Site.Db().RunSql(
            "SELECT PAWNTICKNO, UNIQUEKEY FROM PAWN_PRP ORDER BY PAWNTICKNO, UNIQUEKEY");
        while (q.next() && Items.size() < 2)
            if (Items.isEmpty() || Items.last().first != q.value(0).toString())
                Items.append({q.value(0).toString(), q.value(1).toString()});
        Hit("A", 0, QDateTime(QDate(2026, 3, 1), QTime()), TdtmPawn::HitNotConfirmed, {}, {});
        Hit("B", 1, QDateTime(QDate(2026, 3, 2), QTime()), TdtmPawn::HitPending, Report, {});
        Hit("C", 0, QDateTime(QDate(2026, 3, 4), QTime(10, 30)), TdtmPawn::HitConfirmed, "   ", {});
        Hit("D", 1, QDateTime(QDate(2026, 3, 5), QTime()), TdtmPawn::HitUnrelated, {}, "X");
    }
    ~HitsTab() override { Main.reset(); }

    void Hit(const QString& AName, int AItem, const QDateTime& ADate, int AStatus,
             const QVariant& AReport, const QVariant& AArchive) {
        Site.Db().ExecSQL(
            "INSERT INTO PAWN_HIT (UNIQUEKEY, PAWNREPNO, PROPERTYKEY, REPORTNO, [DATE], [TIME], "
            "DESCRIPT, HITTEXT, HITSTATUS, ARCHIVE) VALUES (:k, :t, :p, :r, :d, '09:15', :s, "
            ":x, :h, :a)",
            {"HIT" + AName, Items[AItem].first, Items[AItem].second, AReport, ADate,
             "HIT " + AName + " DESCRIPTION", "The text of hit " + AName + ".", AStatus, AArchive});
    }
    void SignIn() {
        Main = std::make_unique<TfrmPawnMain>();
        ASSERT_TRUE(Main->FormShow());
        Frame = Main->fraPawnHits1;
    }
    void ShowHits() {
        Main->findChild<QTabWidget*>("pcPawn")->setCurrentWidget(
            Main->findChild<QWidget*>("tsHits"));
    }
    void ShowTickets() {
        Main->findChild<QTabWidget*>("pcPawn")->setCurrentWidget(
            Main->findChild<QWidget*>("tsSearch"));
    }
    QAction* Action(const char* AName) { return Main->findChild<QAction*>(QLatin1String(AName)); }
    // The hits listed, by name, and the one in front.
    QStringList Listed() {
        QStringList names;
        for (int row = 0; row < Pawn->tblPawnHitRep.RecordCount(); ++row)
            names.append(
                Pawn->tblPawnHitRep.FieldValueAt(row, Pawn->tblPawnHitRep.FieldByName("UNIQUEKEY"))
                    .toString()
                    .mid(3));
        return names;
    }
    QString Current() { return Pawn->tblPawnHitRep.FieldByName("UNIQUEKEY")->AsString().mid(3); }
    void Select(const QString& AName) {
        ASSERT_TRUE(Pawn->tblPawnHitRep.Locate("UNIQUEKEY", {"HIT" + AName}));
    }
    QVariant Stored(const QString& AName, const char* AColumn) {
        return QueryScalar(Site.Db(),
                           QStringLiteral("SELECT %1 FROM PAWN_HIT WHERE UNIQUEKEY = :k")
                               .arg(QLatin1String(AColumn)),
                           {"HIT" + AName});
    }

    std::unique_ptr<TfrmPawnMain> Main;
    TfraPawnHits* Frame = nullptr;
    QList<QPair<QString, QString>> Items; // ticket number, item key
    const QString Report = QStringLiteral("26-000117");
};

// Marking takes the hit's record lock: held by another program, the hit keeps its status and
// the user is told who holds it. The list stays on the marked hit and shows its new picture.
TEST_F(HitsTab, MarkingAHitTakesItsLockAndStaysOnIt) {
    SignIn();
    ShowHits();
    EXPECT_EQ(Listed(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Frame->dbgrHit->model()->headerData(0, Qt::Horizontal).toString(), "Archive");
    Select("B");
    EXPECT_EQ(Frame->DBMemoPawnHit->toPlainText(), "The text of hit B.");
    Action("actMarkAsConfirmed")->trigger();
    EXPECT_EQ(Stored("B", "HITSTATUS").toInt(), TdtmPawn::HitConfirmed);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Pawn->tblPawnHitRep.FieldByName("STATUS_INDEX")->AsInteger(), 0);
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM RecordLocks").toInt(), 0);

    QProcess holder;
    holder.start(LOCK_HOLDER_PATH, {Site.ConnectString(), "PAWN_HIT", "HITB"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAllStandardOutput().contains("LOCKED"));
    Action("actMarkAsUnrelated")->trigger();
    EXPECT_EQ(Stored("B", "HITSTATUS").toInt(), TdtmPawn::HitConfirmed);
    ASSERT_EQ(Prompts.Shown().size(), 1);
    EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
    EXPECT_TRUE(Prompts.Texts()[0].contains("lock_holder")) << Prompts.Texts()[0].toStdString();
    EXPECT_EQ(Pawn->tblPawnHitRep.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Current(), "B");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    Action("actMarkAsUnrelated")->trigger();
    EXPECT_EQ(Stored("B", "HITSTATUS").toInt(), TdtmPawn::HitUnrelated);
}

// Archiving needs a designated status and a Yes; an archived hit leaves the list, comes back
// with View Archived, and is unarchived after its own question.
TEST_F(HitsTab, ArchiveAsksAndNeedsADesignatedStatus) {
    SignIn();
    ShowHits();
    Select("A");
    Action("actArchive")->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"Please designate status before archiving."});
    EXPECT_EQ(Prompts.Shown().last().Kind, "warning");
    EXPECT_TRUE(Stored("A", "ARCHIVE").isNull());

    Select("B");
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::No);
    Action("actArchive")->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"Archive This Hit Record?"});
    EXPECT_TRUE(Stored("B", "ARCHIVE").isNull());
    Prompts.Answer(TVqAnswer::Yes);
    Action("actArchive")->trigger();
    EXPECT_EQ(Stored("B", "ARCHIVE").toString(), "X");
    EXPECT_EQ(Listed(), (QStringList{"A", "C"}));

    // With archived hits shown, the archived one stays in front and can be unarchived.
    Action("actViewArchived")->trigger();
    EXPECT_EQ(Listed(), (QStringList{"A", "B", "C", "D"}));
    Select("D");
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    Action("actArchive")->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"This Record is Already Archived, UnArchive This "
                                           "Archived Hit Record?"});
    EXPECT_TRUE(Stored("D", "ARCHIVE").isNull());
    EXPECT_EQ(Current(), "D");
    Action("actViewArchived")->trigger();
    EXPECT_EQ(Listed(), (QStringList{"A", "C", "D"}));

    // Refresh reads hits archived elsewhere and keeps the view.
    Site.Db().ExecSQL("UPDATE PAWN_HIT SET ARCHIVE = 'X'");
    Action("miRefreshHits")->trigger();
    EXPECT_TRUE(Listed().isEmpty());
    Prompts.Clear();
    Action("actArchive")->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"There is nothing to archive!"});
    EXPECT_FALSE(Action("miPrintHits")->isEnabled());
    EXPECT_FALSE(Main->findChild<QAction*>("miPrintHitsItem")->isEnabled());
}

// Delete asks twice and takes the hit only; its ticket and item stay.
TEST_F(HitsTab, DeleteAsksTwiceAndLeavesTheTicketAndItem) {
    SignIn();
    ShowHits();
    Select("C");
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::No);
    Action("miDeleteHits")->trigger();
    EXPECT_EQ(Prompts.Texts(), (QStringList{"Delete This Hit Record?", "Are You Sure?"}));
    EXPECT_EQ(Listed(), (QStringList{"A", "B", "C"}));
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::Yes);
    Action("miDeleteHits")->trigger();
    EXPECT_EQ(Listed(), (QStringList{"A", "B"}));
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_PRP WHERE UNIQUEKEY = :k",
                          {Items[0].second})
                  .toInt(),
              1);
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE PAWNTICKNO = :t",
                          {Items[0].first})
                  .toInt(),
              1);
}

// The date box finds the first hit of the day, whatever time the hit's date carries; a day
// without hits, a blank box or Escape leave the list where it was.
TEST_F(HitsTab, FindHitsByDateMatchesTheDay) {
    SignIn();
    ShowHits();
    Select("A");
    const auto answer = [&](const QString& ATyped, Qt::Key AKey) {
        Driver.Then([=](QWidget* ABox) {
            EXPECT_EQ(ABox->windowTitle(), "FIND BY REPORTED DATE");
            EXPECT_EQ(TModalDriver::Find<QLabel>(ABox, "lblMessage")->text(), "Reported Date");
            EXPECT_FALSE(TModalDriver::Find<QCheckBox>(ABox, "chkGlobalSearch")->isVisible());
            EXPECT_EQ(ABox->height(), 77);
            auto* date = TModalDriver::Find<TVqDateEdit>(ABox, "dtpDate");
            EXPECT_EQ(date->date(), QDate::currentDate());
            date->setFocus();
            date->selectAll();
            QTest::keyClick(date, Qt::Key_Delete);
            QTest::keyClicks(date, ATyped);
            QTest::keyClick(date, AKey);
        });
        Action("miFindHits")->trigger();
        EXPECT_EQ(Driver.Pending(), 0);
    };
    answer(DateToStr(QDate(2026, 3, 4)), Qt::Key_Return);
    EXPECT_EQ(Current(), "C");
    Select("A");
    answer(DateToStr(QDate(2026, 3, 3)), Qt::Key_Enter);
    EXPECT_EQ(Current(), "A");
    answer("", Qt::Key_Return);
    EXPECT_EQ(Current(), "A");
    answer(DateToStr(QDate(2026, 3, 4)), Qt::Key_Escape);
    EXPECT_EQ(Current(), "A");
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

// View Offense Report is offered for a hit with a report number (not a blank one) to a user who
// may see offense reports, and shows that report, marked as a copy.
TEST_F(HitsTab, OffenseReportIsOfferedForAReportNumberAndTheRight) {
    ASSERT_TRUE(QFile::link(QStringLiteral(PAWN_PLUGIN_DIR "/libOffPrintDetailed.so"),
                            Site.LibDir() + "/libOffPrintDetailed.so"));
    SignIn();
    QAction* view = Action("actViewOffRep");
    EXPECT_FALSE(view->isEnabled());
    ShowHits();
    for (const auto& [hit, offered] : {std::pair{"A", false}, {"B", true}, {"C", false}}) {
        Select(hit);
        EXPECT_EQ(view->isEnabled(), offered) << hit;
    }
    Select("B");
    // The library shows the report in a preview of its own once its pages are made; a report
    // number it does not know would have been told instead.
    QString title, status;
    Driver.Then([&](QWidget* APreview) {
        title = APreview->windowTitle();
        auto* label = APreview->findChild<QLabel*>("pnlStatusBar");
        if (!label) {
            ADD_FAILURE() << "no status bar";
            static_cast<QDialog*>(APreview)->reject();
            return;
        }
        auto* made = new QTimer(APreview);
        QObject::connect(made, &QTimer::timeout, APreview, [&status, made, label, APreview] {
            if (!label->text().startsWith("Page "))
                return;
            made->stop();
            status = label->text();
            static_cast<QDialog*>(APreview)->reject();
        });
        made->start(1);
    });
    view->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(title, "Report Preview");
    EXPECT_EQ(status, "Page 1 of 1");
    EXPECT_TRUE(Prompts.Shown().isEmpty()) << Prompts.Texts().join('\n').toStdString();
}

TEST_F(HitsTab, OffenseReportIsNeverOfferedWithoutTheRight) {
    Site.Db().ExecSQL("DELETE FROM ACCESSv4 WHERE SECTION = 'OFFENSE_REPORTS'");
    SignIn();
    EXPECT_EQ(Main->OffenseReportsLevel(), "XX");
    ShowHits();
    Select("B");
    EXPECT_FALSE(Action("actViewOffRep")->isEnabled());
}

// The printout of the hit in front goes through the previewer, with the agency and who printed
// it when.
TEST_F(HitsTab, PrintHitReportShowsTheHitInThePreviewer) {
    SignIn();
    ShowHits();
    Select("C");
    QTemporaryDir dir;
    Driver.Then([&](QWidget* APreview) {
        APreview->findChild<TfraReportPreviewer*>()->SaveAsPdf(dir.filePath("hit.pdf"));
        APreview->close();
    });
    // Chosen from the Pawn tab, the menu's item brings the hit tab forward first.
    ShowTickets();
    Main->findChild<QAction*>("miPrintHitsItem")->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(Main->findChild<QTabWidget*>("pcPawn")->currentWidget()->objectName(), "tsHits");
    const QString text = PdfPages(dir.filePath("hit.pdf")).join('\n');
    for (const QString& expected :
         {QString("Velqora Police Department"), QString("Pawn Hit Printout"),
          "Printed By: Username: [" + Main->UserName() +
              "] Printed on: " + DateToStr(QDate::currentDate()),
          QString("DATE:"), DateToStr(QDate(2026, 3, 4)) + " 09:15", QString("HIT C DESCRIPTION"),
          QString("The text of hit C."), QString("End of Pawn Hit Report")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

// The hit commands act on the hit tab only, and only for a user who may review hits: from
// another tab the Mark keys do nothing, and a user with HITS "LA" has neither menu nor tab.
TEST_F(HitsTab, HitCommandsActOnlyOnTheTabForUsersWhoMayReviewHits) {
    SignIn();
    UserInput::Activate(Main.get());
    ShowHits();
    Select("A");
    Press(Main.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(Stored("A", "HITSTATUS").toInt(), TdtmPawn::HitPending);
    Press(Main.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(Stored("A", "HITSTATUS").toInt(), TdtmPawn::HitNotConfirmed);
    ShowTickets();
    for (const char* name : {"actMarkAsConfirmed", "actMarkAsPending", "actArchive"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    Press(Main.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(Stored("A", "HITSTATUS").toInt(), TdtmPawn::HitNotConfirmed);
    EXPECT_TRUE(Main->findChild<QMenu*>("mnuPawnHitOptions")->menuAction()->isVisible());
    EXPECT_TRUE(Prompts.Shown().isEmpty());
    Main.reset();

    DialogSignIn();
    Driver.Then(SignInStep("DEMO_LA", TSeededSite::LimitedPassword()));
    SignIn();
    EXPECT_FALSE(Main->findChild<QMenu*>("mnuPawnHitOptions")->menuAction()->isVisible());
    auto* tabs = Main->findChild<QTabWidget*>("pcPawn");
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(Main->findChild<QWidget*>("tsHits"))));
    for (const char* name : {"actMarkAsConfirmed", "actMarkAsUnconfirmed", "actArchive",
                             "miDeleteHits", "miFindHits", "actViewOffRep"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
}

// Open from the hit tab shows the hit's ticket and comes back to the same hit.
TEST_F(HitsTab, OpenShowsTheHitsTicketAndComesBackToTheHit) {
    SignIn();
    ShowHits();
    Select("B");
    QString shown;
    Driver.Then([&](QWidget* ATicket) {
        shown = ATicket->findChild<QLineEdit*>("edtPAWNTICKNO")->text().trimmed();
        ATicket->close();
    });
    Frame->dbgrHit->doubleClicked(Frame->dbgrHit->currentIndex());
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(shown, Items[1].first);
    EXPECT_EQ(Current(), "B");
    EXPECT_TRUE(Prompts.Shown().isEmpty()) << Prompts.Texts().join('\n').toStdString();
}

TEST_F(HitsTab, Screenshots) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    SignIn();
    Main->resize(1000, 640);
    Main->show();
    ShowHits();
    Action("actViewArchived")->trigger();
    Select("C");
    QApplication::processEvents();
    EXPECT_TRUE(Main->grab().save(folder + "/hits-tab.png"));
    Driver.Then([&](QWidget* APreview) {
        APreview->resize(900, 700);
        QApplication::processEvents();
        EXPECT_TRUE(APreview->grab().save(folder + "/hit-report.png"));
        APreview->close();
    });
    Action("miPrintHits")->trigger();
}
} // namespace
