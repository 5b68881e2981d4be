#include "PawnModules.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "VqFormat.h"
#include "fmPawnMain.h"
#include "fraPawnPurge.h"
#include "utPawnPurge.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
const QString PurgeQuestion =
    "Are you sure you want to purge eligible records?\n\r(WARNING: There will be no way to "
    "recover the data once purged!)";

// The purge tab over a site whose gun items are these, on one ticket: OLD1 and OLD2 dated 61
// and 90 days ago (eligible), NEW 59 days ago, KEPT old but retained, and RING, an old item that
// is no gun. The demonstration's own items are all retained, so only these can be listed.
class PurgeTab : public PawnModules {
protected:
    PurgeTab() {
        Site.Db().ExecSQL("UPDATE PAWN_PRP SET HOLDFLAG = 1");
        Ticket = QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_FRM").toString();
        Item("OLD1", "G", 61, {});
        Item("OLD2", "G", 90, 0);
        Item("NEW", "G", 59, {});
        Item("KEPT", "G", 120, 1);
        Item("RING", "J", 200, {});
    }
    ~PurgeTab() override { Main.reset(); }

    void Item(const QString& AKey, const char* ACode, int ADaysAgo, const QVariant& AHold) {
        Site.Db().ExecSQL(
            "INSERT INTO PAWN_PRP (PAWNTICKNO, TRANSDATE, CODE, UCRSTATUS, ARTICLE, DESCRIPT, "
            "SERNO, OAN, MODELNO, BRAND, VALUE, PRICE, NCICTYPE, NCICCODE, VALRECOVER, UNIQUEKEY, "
            "HOLDFLAG) VALUES (:t, :d, :c, 'S', 'HANDGUN', :s, :n, 'OAN1', 'M-19', 'GLOCK', 450, "
            "300, 'G', 'NC1', 1, :k, :h)",
            {Ticket, QDateTime(QDate::currentDate().addDays(-ADaysAgo), QTime(12, 0)), ACode,
             AKey + " PISTOL", "SN-" + AKey, AKey, AHold});
    }
    void SignIn() {
        Main = std::make_unique<TfrmPawnMain>();
        ASSERT_TRUE(Main->FormShow());
        Frame = Main->fraPawnPurge1;
        Main->findChild<QTabWidget*>("pcPawn")->setCurrentWidget(
            Main->findChild<QWidget*>("tsPurge"));
    }
    // The listed items' keys, in the order listed.
    QStringList Listed() {
        QStringList keys;
        TVqMSQuery& list = Pawn->qryPurgablePawnRecord;
        for (int row = 0; row < list.RecordCount(); ++row)
            keys.append(list.FieldValueAt(row, list.FieldByName("UniqueKey")).toString());
        keys.sort();
        return keys;
    }
    // An item's serial number, description and hold flag, joined by "|".
    QString Stored(const QString& AKey) {
        QSqlQuery q = Site.Db().RunSql(
            "SELECT SERNO, DESCRIPT, HOLDFLAG, BRAND, VALUE FROM PAWN_PRP WHERE UNIQUEKEY = :k",
            {AKey});
        if (!q.next())
            return "none";
        return QStringList{q.value(0).toString(), q.value(1).toString(),
                           QString::number(q.value(2).toInt()), q.value(3).toString(),
                           QString::number(q.value(4).toDouble())}
            .join('|');
    }
    int Logged() { return QueryScalar(Site.Db(), "SELECT COUNT(*) FROM ErrorPwn").toInt(); }
    void Hold(QProcess& AHolder, const QString& AKey) {
        AHolder.start(LOCK_HOLDER_PATH, {Site.ConnectString(), "PAWN_PRP", AKey});
        ASSERT_TRUE(AHolder.waitForReadyRead(10000));
        ASSERT_TRUE(AHolder.readAllStandardOutput().contains("LOCKED"));
    }
    static void Release(QProcess& AHolder) {
        AHolder.closeWriteChannel();
        AHolder.waitForFinished(10000);
    }

    QString Ticket;
    std::unique_ptr<TfrmPawnMain> Main;
    TfraPawnPurge* Frame = nullptr;
};

// Only gun items past 60 days and not retained are listed. Retain exempts the selected one for
// good, unless another program holds it.
TEST_F(PurgeTab, ListsEligibleGunsAndRetainExemptsOne) {
    SignIn();
    EXPECT_EQ(Listed(), (QStringList{"OLD1", "OLD2"}));
    EXPECT_FALSE(Frame->lblNoEligRecs->isVisible());
    EXPECT_TRUE(Frame->btnRetain->isEnabled());
    EXPECT_TRUE(Frame->btnPurge->isEnabled());
    EXPECT_EQ(Frame->dbgPawnPurge->model()->headerData(3, Qt::Horizontal).toString(), "Birthday");

    ASSERT_TRUE(Pawn->qryPurgablePawnRecord.Locate("UniqueKey", {"OLD2"}));
    QProcess holder;
    Hold(holder, "OLD2");
    Frame->btnRetain->click();
    ASSERT_EQ(Prompts.Shown().size(), 1);
    EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
    EXPECT_TRUE(Prompts.Texts()[0].contains("lock_holder"));
    EXPECT_EQ(Listed(), (QStringList{"OLD1", "OLD2"}));
    Release(holder);

    ASSERT_TRUE(Pawn->qryPurgablePawnRecord.Locate("UniqueKey", {"OLD2"}));
    Frame->btnRetain->click();
    EXPECT_EQ(Listed(), QStringList{"OLD1"});
    EXPECT_EQ(Stored("OLD2"), "SN-OLD2|OLD2 PISTOL|1|GLOCK|450");
    EXPECT_TRUE(Frame->btnPurge->isEnabled());
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM RecordLocks").toInt(), 0);
}

// Purge asks first, then wipes every eligible item (and no other) in one go and logs it once,
// with the time as the log keeps it.
TEST_F(PurgeTab, PurgeWipesEveryEligibleItemAndLogsItOnce) {
    SignIn();
    Prompts.Answer(TVqAnswer::Cancel);
    Frame->btnPurge->click();
    EXPECT_EQ(Prompts.Texts(), QStringList{PurgeQuestion});
    EXPECT_EQ(Stored("OLD1"), "SN-OLD1|OLD1 PISTOL|0|GLOCK|450");
    EXPECT_EQ(Logged(), 0);

    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Ok);
    Frame->btnPurge->click();
    EXPECT_EQ(Prompts.Texts(), QStringList{PurgeQuestion});
    for (const char* key : {"OLD1", "OLD2"})
        EXPECT_EQ(Stored(key), "|Details purged, see paper record|1||0") << key;
    EXPECT_EQ(Stored("NEW"), "SN-NEW|NEW PISTOL|0|GLOCK|450");
    EXPECT_EQ(Stored("KEPT"), "SN-KEPT|KEPT PISTOL|1|GLOCK|450");
    EXPECT_EQ(Stored("RING"), "SN-RING|RING PISTOL|0|GLOCK|450");
    // The item keeps its ticket, code and article.
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT ARTICLE FROM PAWN_PRP WHERE UNIQUEKEY = 'OLD1'").toString(),
        "HANDGUN");
    QSqlQuery log = Site.Db().RunSql(
        "SELECT [time], [user], errortype, errormess, uniquekey, [Date] FROM ErrorPwn");
    ASSERT_TRUE(log.next());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(log.value(0).toString()).hasMatch())
        << log.value(0).toString().toStdString();
    EXPECT_EQ(log.value(1).toString(), Main->UserName());
    EXPECT_EQ(log.value(2).toString(), TPawnPurge::PurgeEventType);
    EXPECT_EQ(log.value(3).toString(), TPawnPurge::PurgeEventMessage);
    EXPECT_EQ(log.value(4).toString().size(), 22);
    EXPECT_FALSE(log.next());
    log.finish();

    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(Frame->lblNoEligRecs->isVisibleTo(Frame));
    EXPECT_EQ(Frame->lblNoEligRecs->text(), "There are no qualifying records to display.");
    EXPECT_FALSE(Frame->btnRetain->isEnabled());
    EXPECT_FALSE(Frame->btnPurge->isEnabled());

    // A purge with nothing eligible is logged too.
    TPawnPurge(*Pawn).Purge("CLERK");
    EXPECT_EQ(Logged(), 2);
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM RecordLocks").toInt(), 0);
}

// An eligible item held by another program stops the whole purge before anything is wiped or
// logged; the locks taken on the way are given back.
TEST_F(PurgeTab, PurgeIsRefusedWhileAnItemIsLocked) {
    SignIn();
    QProcess holder;
    Hold(holder, "OLD2");
    Prompts.Answer(TVqAnswer::Ok);
    Frame->btnPurge->click();
    ASSERT_EQ(Prompts.Shown().size(), 2);
    EXPECT_EQ(Prompts.Shown()[1].Kind, "error");
    EXPECT_TRUE(Prompts.Texts()[1].contains("lock_holder"));
    EXPECT_EQ(Stored("OLD1"), "SN-OLD1|OLD1 PISTOL|0|GLOCK|450");
    EXPECT_EQ(Stored("OLD2"), "SN-OLD2|OLD2 PISTOL|0|GLOCK|450");
    EXPECT_EQ(Logged(), 0);
    EXPECT_EQ(Listed(), (QStringList{"OLD1", "OLD2"}));
    // Once the other program lets go, nothing of the refused purge stands in the way.
    Release(holder);
    Prompts.Answer(TVqAnswer::Ok);
    Frame->btnPurge->click();
    EXPECT_EQ(Prompts.Shown().size(), 3);
    EXPECT_EQ(Stored("OLD1"), "|Details purged, see paper record|1||0");
    EXPECT_EQ(Logged(), 1);
}

// A double click opens the item's ticket; back on the list, the same item is in front and both
// buttons follow the list.
TEST_F(PurgeTab, OpenShowsTheTicketAndComesBackToTheItem) {
    SignIn();
    ASSERT_TRUE(Pawn->qryPurgablePawnRecord.Locate("UniqueKey", {"OLD2"}));
    QString shown;
    Driver.Then([&](QWidget* AWindow) {
        shown = AWindow->findChild<QLineEdit*>("edtPAWNTICKNO")->text().trimmed();
        // Retained meanwhile from the property editor's side.
        Site.Db().ExecSQL("UPDATE PAWN_PRP SET HOLDFLAG = 1 WHERE UNIQUEKEY = 'OLD1'");
        AWindow->close();
    });
    Frame->dbgPawnPurge->doubleClicked(Frame->dbgPawnPurge->currentIndex());
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(shown, Ticket);
    EXPECT_EQ(Listed(), QStringList{"OLD2"});
    EXPECT_EQ(Pawn->qryPurgablePawnRecord.FieldByName("UniqueKey")->AsString(), "OLD2");
    EXPECT_TRUE(Frame->btnPurge->isEnabled());
    EXPECT_TRUE(Prompts.Shown().isEmpty()) << Prompts.Texts().join('\n').toStdString();
}

TEST_F(PurgeTab, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    SignIn();
    Main->resize(1000, 500);
    Main->show();
    QApplication::processEvents();
    EXPECT_TRUE(Main->grab().save(folder + "/purge-tab.png"));
}
} // namespace
