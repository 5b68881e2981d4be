#include "ErrorOf.h"
#include "TestSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqProgramConfig.h"
#include "VqSystemInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {
// Connection strings by program, as the configuration component hands them out.
class FakeConfig : public IVqProgramConfig {
public:
    QMap<QString, QString> Strings;
    int Lookups = 0;
    QString GetConnectString(const QString& AProgramID) override {
        ++Lookups;
        return Strings.value(AProgramID);
    }
    QString GetHelpPath(const QString& AProgramID) override { return "/help/" + AProgramID; }
    QString GetLogPath(const QString& AProgramID) override { return "/log/" + AProgramID; }
};

TEST(Connection, ResolvesItsProgramThroughTheConfigurationAtEveryConnect) {
    TTestSite site;
    FakeConfig config;
    config.Strings["PAWN"] = site.ConnectString();
    TVqSQLDatabase db;
    db.SetVqConfigInfo(&config);
    db.SetProgramName("PAWN");
    EXPECT_EQ(db.ConnectString(), site.ConnectString());
    EXPECT_EQ(db.HelpFilePath(), "/help/PAWN");
    EXPECT_EQ(db.LogFilePath(), "/log/PAWN");
    // The session opens on first use, not before.
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(QueryScalar(db, "SELECT 40 + 2").toInt(), 42);
    EXPECT_TRUE(db.Connected());

    const int before = config.Lookups;
    db.Disconnect();
    db.Connect();
    EXPECT_GT(config.Lookups, before);

    db.SetProgramName("");
    EXPECT_TRUE(db.ConnectString().isEmpty());
    db.SetProgramName("PAWN");
    db.SetVqConfigInfo(nullptr);
    EXPECT_TRUE(db.ConnectString().isEmpty());
}

TEST(Connection, FailuresNameTheProgramAndServerButNoPassword) {
    struct Case {
        const char* ConnectString;
        const char* Contains;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv", "unknown database provider \"SQLOLEDB.1\""},
        {"Data Source=/tmp/x.db", "unknown database provider \"\""},
        {"Provider=SQLite;Data Source=/nonexistent/folder/site.db",
         "\"/nonexistent/folder/site.db\": the database file does not exist."},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Initial Catalog=pawnsite;User ID=rms;"
         "Password=s3cret-pw",
         "to the database \"127.0.0.1:1/pawnsite\""},
    };
    for (const auto& c : cases) {
        TVqSQLDatabase db;
        db.SetProgramName("PAWN");
        db.SetConnectString(c.ConnectString);
        const QString message = ErrorOf([&] { db.Connect(); });
        EXPECT_TRUE(message.contains("program \"PAWN\"")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Contains)) << message.toStdString();
        EXPECT_FALSE(message.contains("s3cret")) << message.toStdString();
        EXPECT_FALSE(db.Connected());
    }
}

TEST(Connection, TransactionsDoNotNestAndCreateDataSetUsesTheConnection) {
    TTestSite site;
    site.Exec("CREATE TABLE T (UniqueKey VARCHAR(22) PRIMARY KEY, N INTEGER)");
    TVqSQLDatabase& db = site.Db();
    db.StartTransaction();
    EXPECT_THROW(db.StartTransaction(), EDatabaseError);
    db.ExecSQL("INSERT INTO T VALUES (:k, :n)", {"A", 7});
    db.Commit();
    EXPECT_FALSE(db.InTransaction());
    std::unique_ptr<TVqMSQuery> q(db.CreateDataSet(nullptr));
    EXPECT_EQ(q->Connection(), &db);
    q->SetSQLText("SELECT N FROM T WHERE UniqueKey = :k");
    q->ParamByName("k").SetValue("A");
    q->Open();
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 7);
    EXPECT_THROW(db.ExecSQL("INSERT INTO NO_SUCH_TABLE VALUES (1)"), EDatabaseError);
}

// A caller may write through the session while it reads the rows of a statement.
TEST(Connection, RowsBeingReadSurviveOtherStatements) {
    TTestSite site;
    site.Exec("CREATE TABLE T (UniqueKey VARCHAR(22) PRIMARY KEY, N INTEGER)");
    TVqSQLDatabase& db = site.Db();
    for (int n = 1; n <= 3; ++n)
        db.ExecSQL("INSERT INTO T VALUES (:k, :n)", {QString::number(n), n});
    QSqlQuery q = db.RunSql("SELECT N FROM T ORDER BY N");
    int sum = 0;
    while (q.next()) {
        sum += q.value(0).toInt();
        db.ExecSQL("UPDATE T SET N = N * 10 WHERE N = :n", {q.value(0)});
    }
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(QueryScalar(db, "SELECT SUM(N) FROM T").toInt(), 60);
}

// The session a connection uses now.
QString SessionOf(TVqSQLDatabase& ADb) {
    return ADb.Handle().connectionName();
}

TEST(Connection, ConnectionsWithTheSameStringShareOneSession) {
    TTestSite site;
    auto pawn = site.Connect("PAWN"), cfg = site.Connect("CFG");
    EXPECT_EQ(SessionOf(*pawn), SessionOf(site.Db()));
    EXPECT_EQ(SessionOf(*cfg), SessionOf(site.Db()));
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 1);
    // Another string, even one that differs only in the name the server shows, is another
    // session.
    TVqSQLDatabase named;
    named.SetConnectString(site.ConnectString() + ";Application Name=pawn: it's named");
    EXPECT_NE(SessionOf(named), SessionOf(site.Db()));
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 2);
    if (site.Engine() == TVqEngine::PostgreSQL) {
        const QString sql = "SELECT application_name FROM pg_stat_activity WHERE pid = "
                            "pg_backend_pid()";
        EXPECT_EQ(QueryScalar(*pawn, sql).toString(), ProgramFileName());
        EXPECT_EQ(QueryScalar(named, sql).toString(), "pawn: it's named");
        EXPECT_EQ(site.ServerSessions(ProgramFileName()), 1);
    }

    // A connection that gives its session back leaves it to the others; the last one closes it.
    pawn->Disconnect();
    EXPECT_FALSE(pawn->Connected());
    EXPECT_TRUE(cfg->Connected());
    EXPECT_EQ(QueryScalar(*cfg, "SELECT 40 + 2").toInt(), 42);
    for (TVqSQLDatabase* db : {cfg.get(), &site.Db(), &named})
        db->Disconnect();
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 0);
    EXPECT_EQ(QueryScalar(*pawn, "SELECT 40 + 2").toInt(), 42);
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 1);
}

TEST(Connection, ATransactionHasASessionOfItsOwn) {
    TTestSite site;
    site.Exec("CREATE TABLE T (UniqueKey VARCHAR(22) PRIMARY KEY, N INTEGER)");
    auto mine = site.Connect(), theirs = site.Connect();
    const auto count = [&] { return QueryScalar(*theirs, "SELECT COUNT(*) FROM T").toInt(); };
    const QString shared = SessionOf(*theirs);
    ASSERT_EQ(SessionOf(*mine), shared);
    struct Case {
        const char* Key;
        bool Commit;
        int CountAfter;
    } cases[] = {{"R", false, 0}, {"C", true, 1}};
    for (const auto& c : cases) {
        mine->StartTransaction();
        EXPECT_NE(SessionOf(*mine), shared) << c.Key;
        EXPECT_EQ(SessionOf(*theirs), shared) << c.Key;
        mine->ExecSQL("INSERT INTO T VALUES (:k, 1)", {c.Key});
        // The others are not in the transaction and do not see its row before the commit.
        EXPECT_EQ(count(), 0) << c.Key;
        EXPECT_FALSE(theirs->InTransaction());
        if (c.Commit)
            mine->Commit();
        else
            mine->Rollback();
        EXPECT_EQ(count(), c.CountAfter) << c.Key;
        // Back on the shared session.
        EXPECT_EQ(SessionOf(*mine), shared) << c.Key;
        EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 1) << c.Key;
    }

    // Alone on its session, a connection keeps it for the transaction; one that needs a session
    // meanwhile gets another, and they share again afterwards.
    theirs->Disconnect();
    site.Db().Disconnect();
    const QString alone = SessionOf(*mine);
    TVqTransaction t(*mine);
    EXPECT_EQ(SessionOf(*mine), alone);
    EXPECT_NE(SessionOf(*theirs), alone);
    EXPECT_EQ(count(), 1);
    t.Commit();
    EXPECT_EQ(SessionOf(*mine), SessionOf(*theirs));
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 1);
}

// A connection with a session of its own keeps it through its transactions, and the
// statements it runs prepared stay compiled on it until a table changes.
TEST(Connection, AnOwnSessionKeepsItsSessionAndItsPreparedStatements) {
    TTestSite site;
    site.Exec("CREATE TABLE T (UniqueKey VARCHAR(22) PRIMARY KEY, N INTEGER)");
    TVqSQLDatabase own;
    own.Options().OwnSession = true;
    own.SetConnectString(site.ConnectString());
    const QString session = SessionOf(own);
    EXPECT_NE(session, SessionOf(site.Db()));
    for (const char* key : {"A", "B"}) {
        TVqTransaction transaction(own);
        EXPECT_EQ(SessionOf(own), session);
        EXPECT_EQ(own.RunPrepared("INSERT INTO T VALUES (:k, 1)", {key}).RowsAffected, 1);
        transaction.Commit();
    }
    EXPECT_EQ(SessionOf(own), session);
    EXPECT_EQ(own.RunPrepared("UPDATE T SET N = N + 1").RowsAffected, 2);
    EXPECT_EQ(own.RunPrepared("DELETE FROM T WHERE UniqueKey = :k", {"none"}).RowsAffected, 0);
    const TVqRows read = own.RunPrepared("SELECT UniqueKey, N FROM T ORDER BY UniqueKey");
    // The names as the server gives them: PostgreSQL in small letters.
    EXPECT_EQ(read.Names.join(',').toLower(), "uniquekey,n");
    ASSERT_EQ(read.Rows.size(), 2);
    EXPECT_EQ(read.Rows[1][0].toString(), "B");
    EXPECT_EQ(read.Rows[1][1].toInt(), 2);
    // A changed table is read with its new columns: its statements are compiled again.
    EXPECT_EQ(own.RunPrepared("SELECT * FROM T").Names.size(), 2);
    own.ExecNative("ALTER TABLE T ADD COLUMN M INTEGER");
    EXPECT_EQ(own.RunPrepared("SELECT * FROM T").Names.size(), 3);
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 2);
}

TEST(Connection, IdleConnectionsGiveTheirSessionBack) {
    TTestSite site;
    site.Exec("CREATE TABLE T (UniqueKey VARCHAR(22) PRIMARY KEY, N INTEGER)");
    site.Exec("INSERT INTO T VALUES ('A', 1), ('B', 2), ('C', 3)");
    site.Db().Disconnect();
    auto reading = site.Connect(), writing = site.Connect(), idle = site.Connect();
    TVqMSQuery list;
    list.SetConnection(reading.get());
    list.SetSQLText("SELECT N FROM T WHERE N >= :n");
    list.ParamByName("n").SetValue(2);
    list.Open();
    writing->StartTransaction();
    EXPECT_EQ(QueryScalar(*idle, "SELECT COUNT(*) FROM T").toInt(), 3);

    // Only a connection without open datasets, transaction or hold gives its session back,
    // and only once it has been unused for the time asked.
    EXPECT_EQ(TVqSQLDatabase::ReleaseIdleSessions(60000), 0);
    EXPECT_EQ(TVqSQLDatabase::ReleaseIdleSessions(0), 1);
    EXPECT_FALSE(idle->Connected());
    EXPECT_TRUE(reading->Connected());
    EXPECT_TRUE(writing->Connected());
    {
        TVqSessionHold hold(*idle);
        idle->EnsureConnected();
        EXPECT_EQ(TVqSQLDatabase::ReleaseIdleSessions(0), 0);
    }
    writing->Rollback();
    list.Close();
    EXPECT_EQ(TVqSQLDatabase::ReleaseIdleSessions(0), 3);
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 0);

    // The next use opens a session again, also for a statement prepared before.
    list.Open();
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_TRUE(reading->Connected());
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 1);
}

// Nobody has to ask: while the event loop runs, idle connections give their sessions back.
TEST(Connection, IdleSessionsGoBackWhileTheEventLoopRuns) {
    TTestSite site;
    TVqSQLDatabase::SetIdleSessionTimeout(200);
    auto idle = site.Connect(), busy = site.Connect();
    EXPECT_EQ(QueryScalar(*idle, "SELECT 40 + 2").toInt(), 42);
    TVqTransaction t(*busy);
    QDeadlineTimer deadline(10000);
    while (idle->Connected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    TVqSQLDatabase::SetIdleSessionTimeout(60000);
    EXPECT_FALSE(idle->Connected());
    EXPECT_TRUE(busy->Connected());
    t.Commit();
}
} // namespace
