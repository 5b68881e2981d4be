#include "ErrorOf.h"
#include "TestSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqProgramConfig.h"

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
} // namespace
