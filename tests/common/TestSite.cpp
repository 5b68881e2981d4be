#include "TestSite.h"

#include "VqDBLib.h"
#include "VqSchema.h"
#include "VqSchemaManager.h"
#include "VqServerFunctions.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <stdexcept>

namespace {
QString env(const char* AName, const QString& ADefault = QString()) {
    const QString v = qEnvironmentVariable(AName);
    return v.isEmpty() ? ADefault : v;
}

QString pgServerString() {
    return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;User ID=%3")
        .arg(env("PAWN_TEST_PG_HOST", QStringLiteral("localhost")),
             env("PAWN_TEST_PG_PORT", QStringLiteral("5432")),
             env("PAWN_TEST_PG_USER", QStringLiteral("postgres")));
}

// Runs one statement on the server's maintenance database.
void pgAdmin(const QString& ASql) {
    TVqSQLDatabase admin;
    admin.SetConnectString(pgServerString() + QStringLiteral(";Initial Catalog=postgres"));
    admin.ExecSQL(ASql);
}
} // namespace

TVqEngine TTestSite::EngineUnderTest() {
    const QString name = env("PAWN_TEST_ENGINE", QStringLiteral("sqlite"));
    if (name == u"sqlite")
        return TVqEngine::SQLite;
    if (name == u"postgres")
        return TVqEngine::PostgreSQL;
    throw std::runtime_error("PAWN_TEST_ENGINE must be sqlite or postgres");
}

TTestSite::TTestSite(TVqEngine AEngine) : FEngine(AEngine) {
    static QAtomicInteger<int> counter;
    InstallServerFunctions();
    if (FEngine == TVqEngine::SQLite) {
        FConnectString = QStringLiteral("Provider=SQLite;Data Source=%1/site.db").arg(FDir.path());
        FDb = std::make_unique<TVqSQLDatabase>();
        FDb->Options().CreateIfMissing = true;
        FDb->SetConnectString(FConnectString);
        FDb->Connect();
        FDb->Options().CreateIfMissing = false;
    } else {
        // Process ids come round again soon, and a test process that died left its database
        // behind: a random part keeps a new name clear of it.
        FDatabaseName = QStringLiteral("pawn_test_%1_%2_%3")
                            .arg(QCoreApplication::applicationPid())
                            .arg(++counter)
                            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        pgAdmin(QStringLiteral("CREATE DATABASE %1").arg(FDatabaseName));
        FConnectString = pgServerString() + QStringLiteral(";Initial Catalog=") + FDatabaseName;
        FDb = Connect();
        // What every connection relies on: the engine's functions and the lock table.
        for (const QString& statement :
             TVqSchema::EngineStatements(FEngine) +
                 TVqSchema::CreateTableStatements(
                     *TVqSchema::Current().FindTable(QStringLiteral("RecordLocks")), FEngine))
            FDb->ExecNative(statement);
    }
}

void TTestSite::CreateSchema() {
    if (FEngine == TVqEngine::PostgreSQL) {
        // Start again from an empty database: the constructor's tables are part of the schema.
        FDb.reset();
        pgAdmin(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(FDatabaseName));
        pgAdmin(QStringLiteral("CREATE DATABASE %1").arg(FDatabaseName));
        FDb = Connect();
    }
    CreateSiteSchema(*FDb);
}

TTestSite::~TTestSite() {
    FDb.reset();
    if (FEngine == TVqEngine::PostgreSQL) {
        try {
            pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FDatabaseName));
        } catch (const std::exception&) {
            // A database left behind goes with the throw-away server.
        }
    }
}

std::unique_ptr<TVqSQLDatabase> TTestSite::Connect(const QString& AProgramName) {
    auto db = std::make_unique<TVqSQLDatabase>();
    db->SetProgramName(AProgramName);
    db->SetConnectString(FConnectString);
    return db;
}

TVqSQLDatabase& TTestSite::Db() {
    return *FDb;
}

void TTestSite::Exec(const QString& ASql) {
    FDb->ExecSQL(ASql);
}

int TTestSite::ServerSessions(const QString& AApplicationName) {
    if (FEngine != TVqEngine::PostgreSQL)
        throw std::runtime_error("only a PostgreSQL server lists its sessions");
    // Its own name keeps the counting session apart from those it counts.
    TVqSQLDatabase probe;
    probe.SetConnectString(FConnectString + QStringLiteral(";Application Name=pawn-test-probe"));
    return QueryScalar(probe,
                       QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                      "current_database() AND application_name = :name"),
                       {AApplicationName})
        .toInt();
}
