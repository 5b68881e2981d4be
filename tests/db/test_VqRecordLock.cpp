/*
 * Tests row locks on the ITEMS table. A lock taken by Edit or Delete blocks other connections
 * until Post, Cancel or Close, or until the holding process dies. TryLock probes a row from
 * another connection in this process, and OtherProgramEdits probes it from a separate lock_holder
 * process; both report the EVqDBLockError or success. The tests also check that locks outlast
 * rollbacks, disconnects and shared sessions. They cover the LockRecordsWhere, UnlockRecord and
 * UnlockAllRecords functions and the text of the lock error.
 */
#include "DataSetFixture.h"
#include "VqDBLib.h"
#include "VqRecordLock.h"
#include "VqSystemInfo.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace {
using RecordLock = DataSetFixture;

// Tries to lock the row from a fresh dataset; the lock error, or none when the row was free.
std::optional<EVqDBLockError> TryLock(TVqSQLDatabase& ADb, const QString& AKey) {
    TVqMSQuery q;
    q.SetConnection(&ADb);
    q.SetSQLText("SELECT * FROM ITEMS WHERE UniqueKey = :k");
    q.ParamByName("k").SetValue(AKey);
    q.Open();
    try {
        q.Edit();
    } catch (const EVqDBLockError& e) {
        return e;
    }
    // Cancel drops the lock this probe just took, so later probes and the test's own edits are not
    // blocked by it.
    q.Cancel();
    return std::nullopt;
}

TEST_F(RecordLock, EditHoldsTheRowUntilPostCancelOrClose) {
    auto mine = Site.Connect(), theirs = Site.Connect();
    auto q = Query(*mine, "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    for (const auto& release :
         {std::function<void()>([&] { q->Cancel(); }), std::function<void()>([&] {
              q->FieldByName("VALUE")->SetValue(1);
              q->Post();
          }),
          std::function<void()>([&] { q->Close(); })}) {
        if (!q->Active())
            q->Open();
        q->Edit();
        EXPECT_FALSE(q->LockTableName().isEmpty());
        // The query is ordered by UniqueKey, so the current record after Open or Edit is I1.
        const auto error = TryLock(*theirs, "I1");
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->TableName(), "ITEMS");
        EXPECT_EQ(error->UniqueKey(), "I1");
        release();
        EXPECT_TRUE(q->LockTableName().isEmpty());
        EXPECT_FALSE(TryLock(*theirs, "I1").has_value());
    }
}

TEST_F(RecordLock, DeleteLocksAndARowHeldElsewhereIsNotDeleted) {
    auto mine = Site.Connect(), theirs = Site.Connect();
    auto holder = Query(*theirs, "SELECT * FROM ITEMS WHERE UniqueKey = 'I2'");
    holder->Open();
    holder->Edit();
    auto q = Query(*mine, "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    // Next moves to I2, which holder is editing, so Delete must throw before removing anything;
    // both the dataset and the table still count 4 rows.
    q->Next();
    EXPECT_THROW(q->Delete(), EVqDBLockError);
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS").toInt(), 4);
    holder->Cancel();
    // Once holder cancels, the delete goes through and the count drops to 3; TryLock on I3 then
    // shows the delete left no lock behind.
    q->Delete();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS").toInt(), 3);
    EXPECT_FALSE(TryLock(*theirs, "I3").has_value());
}

TEST_F(RecordLock, LocksStandApartFromTheDataSession) {
    auto mine = Site.Connect(), theirs = Site.Connect();
    auto q = Query(*mine, "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();

    // A transaction that fails and rolls back neither drops the lock nor keeps it.
    mine->StartTransaction();
    q->Edit();
    EXPECT_THROW(mine->ExecSQL("INSERT INTO NO_SUCH_TABLE VALUES (1)"), EDatabaseError);
    mine->Rollback();
    const auto held = TryLock(*theirs, "I1");
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->Message().contains("Table Name: ITEMS")) << held->Message().toStdString();
    mine->StartTransaction();
    EXPECT_THROW(mine->ExecSQL("INSERT INTO NO_SUCH_TABLE VALUES (1)"), EDatabaseError);
    // In this second failing transaction, the Cancel comes before the Rollback and still releases
    // the row.
    q->Cancel();
    mine->Rollback();
    EXPECT_FALSE(TryLock(*theirs, "I1").has_value());

    // Reconnecting the data session keeps the lock of the row being edited.
    q->Edit();
    mine->Disconnect();
    EXPECT_TRUE(TryLock(*theirs, "I1").has_value());
    q->Cancel();
    EXPECT_FALSE(TryLock(*theirs, "I1").has_value());

    // A dataset that outlives its connection still gives its lock back.
    q->Edit();
    // Even with RecordLocksMake off and the connection destroyed, Cancel still releases the lock
    // already held.
    q->SetRecordLocksMake(false);
    mine.reset();
    EXPECT_TRUE(TryLock(*theirs, "I1").has_value());
    q->Cancel();
    EXPECT_FALSE(TryLock(*theirs, "I1").has_value());
}

// What another program gets when it tries to edit the row: its error, or "LOCKED" when it
// could take the lock (it then lets go at once).
QString OtherProgramEdits(const QString& AConnectString, const QString& AKey) {
    QProcess other;
    // lock_holder receives the connect string, the table and the key.
    other.start(LOCK_HOLDER_PATH, {AConnectString, "ITEMS", AKey});
    other.closeWriteChannel();
    // Waits up to 30 s; stdout and stderr are joined so the error text or "LOCKED" is found
    // whichever stream carries it.
    other.waitForFinished(30000);
    return QString::fromUtf8(other.readAllStandardOutput() + other.readAllStandardError())
        .trimmed();
}

// On PostgreSQL the lock lives in the session that the process's connections share; neither
// their giving it back nor a transaction of theirs that fails lets another program in.
TEST_F(RecordLock, ALockOutlastsWhatTheConnectionsSharingItsSessionDo) {
    auto mine = Site.Connect(), theirs = Site.Connect();
    Site.Exec("INSERT INTO TICKETS VALUES ('T9', 'P-9', 'GREEN')");
    auto q = Query(*mine, "SELECT * FROM ITEMS WHERE UniqueKey = 'I3'");
    q->Open();
    q->Edit();
    // SQLite keeps its locks in a file of their own.
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), Site.Engine() == TVqEngine::PostgreSQL ? 1 : 2);

    theirs->StartTransaction();
    theirs->ExecSQL("DELETE FROM TICKETS WHERE UniqueKey = 'T9'");
    EXPECT_THROW(theirs->ExecSQL("INSERT INTO NO_SUCH_TABLE VALUES (1)"), EDatabaseError);
    theirs->Rollback();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TICKETS WHERE UniqueKey = 'T9'").toInt(), 1);
    EXPECT_TRUE(OtherProgramEdits(Site.ConnectString(), "I3").contains("could not be granted"));

    q->Close();
    q->SetSQLText("SELECT * FROM ITEMS WHERE UniqueKey = 'I4'");
    q->Open();
    q->Edit();
    // Every connection is closed and idle sessions are released with 0, yet at least one session
    // stays open because q still holds the lock on I4.
    for (TVqSQLDatabase* db : {mine.get(), theirs.get(), &Site.Db()})
        db->Disconnect();
    TVqSQLDatabase::ReleaseIdleSessions(0);
    EXPECT_GE(TVqSQLDatabase::OpenSessionCount(), 1);
    EXPECT_TRUE(OtherProgramEdits(Site.ConnectString(), "I4").contains("could not be granted"));
    q->Cancel();
    EXPECT_EQ(OtherProgramEdits(Site.ConnectString(), "I4"), "LOCKED");
    EXPECT_EQ(OtherProgramEdits(Site.ConnectString(), "I3"), "LOCKED");
}

TEST_F(RecordLock, NoLockWithoutUniqueKeyOrWithLockingOff) {
    Site.Exec("CREATE TABLE NOKEY (ID INTEGER PRIMARY KEY, NAME VARCHAR(10))");
    Site.Exec("INSERT INTO NOKEY VALUES (1, 'A')");
    auto a = Query(Site.Db(), "SELECT * FROM NOKEY");
    // NOKEY has no UniqueKey column, so Edit takes no lock, yet the edit still posts.
    a->SetKeyFields("ID");
    a->Open();
    a->Edit();
    EXPECT_TRUE(a->LockTableName().isEmpty());
    a->FieldByName("NAME")->SetValue("B");
    a->Post();
    EXPECT_EQ(Scalar("SELECT NAME FROM NOKEY").toString(), "B");

    auto other = Site.Connect();
    auto b = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    b->SetRecordLocksCheck(false);
    EXPECT_FALSE(b->RecordLocksMake());
    b->Open();
    b->Edit();
    EXPECT_TRUE(b->LockTableName().isEmpty());
    EXPECT_FALSE(TryLock(*other, "I1").has_value());
}

TEST_F(RecordLock, IsLockedTellsWithoutKeepingALock) {
    auto mine = Site.Connect(), theirs = Site.Connect();
    auto q = Query(*mine, "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    EXPECT_FALSE(q->IsLocked());
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(TryLock(*theirs, "I1").has_value());

    auto holder = Query(*theirs, "SELECT * FROM ITEMS WHERE UniqueKey = 'I1'");
    holder->Open();
    holder->Edit();
    // IsLocked sees holder's lock on I1 without leaving browse state; with RecordLocksMake off it
    // reports false.
    EXPECT_TRUE(q->IsLocked());
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    q->SetRecordLocksMake(false);
    EXPECT_FALSE(q->IsLocked());
}

TEST_F(RecordLock, LockRecordsWhereIsAllOrNothing) {
    auto mine = Site.Connect(), theirs = Site.Connect();
    Site.Exec("UPDATE ITEMS SET TICKNO = 'P-9' WHERE UniqueKey IN ('I1', 'I2', 'I3')");
    auto holder = Query(*theirs, "SELECT * FROM ITEMS WHERE UniqueKey = 'I3'");
    holder->Open();
    holder->Edit();
    // holder has I3, so the call fails as a whole: the earlier rows I1 and I2 are left unlocked,
    // and UnlockRecord finds nothing to release.
    EXPECT_THROW(LockRecordsWhere(*mine, "ITEMS", "TICKNO = 'P-9' ORDER BY UniqueKey"),
                 EVqDBLockError);
    EXPECT_FALSE(TryLock(*theirs, "I1").has_value());
    EXPECT_FALSE(TryLock(*theirs, "I2").has_value());
    EXPECT_FALSE(UnlockRecord(*mine, "ITEMS", "I1"));

    holder->Cancel();
    LockRecordsWhere(*mine, "ITEMS", "TICKNO = 'P-9'");
    for (const char* key : {"I1", "I2", "I3"})
        EXPECT_TRUE(TryLock(*theirs, key).has_value()) << key;
    // The lowercase key "i2" still releases I2's lock.
    EXPECT_TRUE(UnlockRecord(*mine, "ITEMS", "i2"));
    EXPECT_FALSE(TryLock(*theirs, "I2").has_value());
    // LockRecord returns false for a key that matches no row.
    EXPECT_FALSE(LockRecord(*mine, "ITEMS", "NO-SUCH-ROW"));
    UnlockAllRecords();
    EXPECT_FALSE(TryLock(*theirs, "I1").has_value());
    // A table name carrying extra SQL is rejected with EDatabaseError.
    EXPECT_THROW(LockRecordsWhere(*mine, "ITEMS; DROP TABLE ITEMS", "1=1"), EDatabaseError);
}

TEST_F(RecordLock, AnotherProcessHoldsTheRowUntilItDies) {
    QProcess holder;
    holder.start(LOCK_HOLDER_PATH, {Site.ConnectString(), "ITEMS", "I2"});
    ASSERT_TRUE(holder.waitForStarted());
    // The test waits for lock_holder to print LOCKED before probing the row.
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "LOCKED");

    auto mine = Site.Connect();
    const auto error = TryLock(*mine, "I2");
    ASSERT_TRUE(error.has_value());
    const QString message = error->Message();
    EXPECT_TRUE(message.startsWith("The requested lock could not be granted.\n\n"
                                   "The record is already being edited.\n"))
        << message.toStdString();
    // User and computer names appear in the message cut to 30 characters.
    EXPECT_TRUE(message.contains("     User Name: " + OsUserName().left(30) + "\n"));
    EXPECT_TRUE(message.contains("     Computer Name: " + ComputerName().left(30) + "\n"));
    EXPECT_TRUE(message.contains("     Program Name: lock_holder\n"));
    EXPECT_TRUE(message.contains("     Time Locked: "));
    EXPECT_TRUE(message.endsWith("     Table Name: ITEMS")) << message.toStdString();
    EXPECT_EQ(error->ProgramName(), "lock_holder");
    // The reported lock time must lie within 120 s of now.
    EXPECT_LE(qAbs(error->TimeLocked().secsTo(QDateTime::currentDateTime())), 120);

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    // The server notices the dropped session on its own schedule; the lock goes with it.
    QDeadlineTimer deadline(20000);
    std::optional<EVqDBLockError> still = TryLock(*mine, "I2");
    // Polls every 100 ms for up to 20 s, until the row frees or the deadline expires.
    while (still && !deadline.hasExpired()) {
        QThread::msleep(100);
        still = TryLock(*mine, "I2");
    }
    EXPECT_FALSE(still.has_value());
}
} // namespace
