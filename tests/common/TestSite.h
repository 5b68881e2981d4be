#pragma once

#include "VqSQLDatabase.h"

#include <QTemporaryDir>
#include <memory>

// A fresh, empty site database for one test: an SQLite file in a temporary folder, or a new
// PostgreSQL database on the test server, chosen by PAWN_TEST_ENGINE ("sqlite" or "postgres").
// The PostgreSQL server is named by PAWN_TEST_PG_HOST, PAWN_TEST_PG_PORT and PAWN_TEST_PG_USER.
class TTestSite {
public:
    explicit TTestSite(TVqEngine AEngine = EngineUnderTest());
    ~TTestSite();

    static TVqEngine EngineUnderTest();
    TVqEngine Engine() const { return FEngine; }
    // "Provider=...;..." reaching the site database.
    const QString& ConnectString() const { return FConnectString; }
    // A folder for configuration and other files of the test.
    QString Dir() const { return FDir.path(); }

    // A new connection to the site, owned by the caller.
    std::unique_ptr<TVqSQLDatabase> Connect(const QString& AProgramName = QStringLiteral("TEST"));
    // The site's shared test connection.
    TVqSQLDatabase& Db();
    // Runs statements (canonical SQL) on the shared connection.
    void Exec(const QString& ASql);
    // Turns the site into a complete one of the current schema.
    void CreateSchema();
    // PostgreSQL: the server sessions on the site's database that carry the application name
    // (as pg_stat_activity lists them), counted from a session of the test's own.
    int ServerSessions(const QString& AApplicationName);

private:
    TVqEngine FEngine;
    QTemporaryDir FDir;
    QString FDatabaseName;
    QString FConnectString;
    std::unique_ptr<TVqSQLDatabase> FDb;
};
