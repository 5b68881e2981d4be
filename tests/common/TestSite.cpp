#include "TestSite.h"

#include "VqRecordLock.h"
#include "VqServerFunctions.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
        FDatabaseName = QStringLiteral("pawn_test_%1_%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(++counter);
        pgAdmin(QStringLiteral("CREATE DATABASE %1").arg(FDatabaseName));
        FConnectString = pgServerString() + QStringLiteral(";Initial Catalog=") + FDatabaseName;
        FDb = Connect();
        // Native PostgreSQL text (function bodies): run as written, past the dialect.
        for (const QString& statement : PostgresFunctionDDL()) {
            QSqlQuery q(FDb->Handle());
            if (!q.exec(statement))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        Exec(TVqRecordLockStore::TableDDL(TVqEngine::PostgreSQL));
    }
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
