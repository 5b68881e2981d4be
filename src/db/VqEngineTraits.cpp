/*
 * Two engine-specific answers to the data layer's questions, one for SQLite and one for
 * PostgreSQL. Each is a stateless object that returns the SQL text, the Qt driver settings and the
 * session statements for its engine. Each also builds the engine's own query, bulk writer, blob
 * stream and lock store objects. EngineTraits gives out one shared instance per engine, so callers
 * can keep the reference it returns and need never compare engines themselves.
 */
#include "VqEngineTraits.h"

#include "VqBlobStream.h"
#include "VqBulkInsert.h"
#include "VqPgQuery.h"
#include "VqRecordLock.h"
#include "VqSQLDatabase.h"
#include "VqServerFunctions.h"
#include "VqSqliteQuery.h"
#include "VqSystemInfo.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <climits>
#include <libpq-fe.h>

namespace {

// An SQLite site is a single file: DataSource is its path, and it serves as the database, the
// server text and the lock store's location.
class TVqSqliteTraits final : public TVqEngineTraits {
public:
    TVqEngine Engine() const override { return TVqEngine::SQLite; }

    QString DriverName() const override { return QStringLiteral("QSQLITE"); }

    void SetUpConnection(QSqlDatabase& ADb, const TVqConnectionParams& AParams,
                         int ALockTimeout) const override {
        ADb.setDatabaseName(AParams.DataSource);
        // A negative lock timeout means wait without limit, so it becomes INT_MAX milliseconds.
        // For example, 5000 gives "QSQLITE_BUSY_TIMEOUT=5000" and -1 gives INT_MAX.
        const int timeout = ALockTimeout < 0 ? INT_MAX : ALockTimeout;
        ADb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout));
    }

    QStringList SessionStatements(int) const override {
        // A negative cache_size is a size in kibibytes, so -65536 asks for a 64 MiB page cache per
        // session.
        return {QStringLiteral("PRAGMA journal_mode=WAL"),
                QStringLiteral("PRAGMA synchronous=NORMAL"),
                QStringLiteral("PRAGMA cache_size=-65536"),
                // Map the whole file (up to the library's 2 GB limit): pages read from the
                // mapping need no read call each.
                QStringLiteral("PRAGMA mmap_size=2147418112")};
    }

    bool FunctionsPerSession() const override { return true; }

    bool SessionBroken(const QSqlDatabase&) const override { return false; }

    bool SiteExists(const TVqConnectionParams& AParams) const override {
        return QFileInfo::exists(AParams.DataSource);
    }

    QString DatabaseName(const TVqConnectionParams& AParams) const override {
        return QFileInfo(AParams.DataSource).completeBaseName();
    }

    QString ServerText(const TVqConnectionParams& AParams) const override {
        return AParams.DataSource;
    }

    QString BeginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    // The number is ignored: every value is "?", so values bind in the order their placeholders
    // appear in the text.
    QString Placeholder(int) const override { return QStringLiteral("?"); }

    bool ForwardOnlyResults() const override { return true; }

    QString FoldedName(const QString& AName) const override { return AName; }

    std::unique_ptr<TVqRowQuery> MakeRowQuery(const QSqlDatabase& ASession) const override {
        return std::make_unique<TVqSqliteQuery>(ASession);
    }

    std::unique_ptr<TVqBulkWriter> MakeBulkWriter(TVqSQLDatabase& ADatabase, const QString& ATable,
                                                  const QStringList& AColumns) const override {
        return std::make_unique<TVqSqliteBulkWriter>(ADatabase, ATable, AColumns);
    }

    // This pairs with StatementsAfterBulkLoad: the load runs under the rollback journal, and WAL,
    // the mode that SessionStatements sets, comes back afterwards.
    QStringList StatementsBeforeBulkLoad() const override {
        return {QStringLiteral("PRAGMA journal_mode=DELETE")};
    }
    QStringList StatementsAfterBulkLoad() const override {
        return {QStringLiteral("PRAGMA journal_mode=WAL")};
    }

    std::unique_ptr<TVqBlobStream> MakeBlobStream(TVqSQLDatabase& ADatabase, const QString& ATable,
                                                  const QString& AColumn,
                                                  const QString& ASizeColumn) const override {
        return std::make_unique<TVqSqliteBlobStream>(ADatabase, ATable, AColumn, ASizeColumn);
    }

    std::shared_ptr<TVqRecordLockStore> MakeLockStore(const QString&,
                                                      const TVqConnectionParams& AParams,
                                                      const QString& ADatabaseName) const override {
        return std::make_shared<TVqSqliteLockStore>(AParams.DataSource, ADatabaseName);
    }

    bool CallsDatabaseFunctions() const override { return false; }

    QString IsNullFunction() const override { return QStringLiteral("IFNULL"); }

    QString LocalNow() const override { return QStringLiteral("datetime('now','localtime')"); }

    bool ReadsBracketNames() const override { return true; }

    bool HasQuantifiedComparisons() const override { return false; }

    bool LikeIgnoresCase() const override { return true; }
    QString PagedWalkCondition() const override { return QStringLiteral("likelihood(%1, 0.9375)"); }

    QString NoCaseCollation() const override { return QStringLiteral("NOCASE"); }

    QString BlobType() const override { return QStringLiteral("BLOB"); }

    // For example, ("Orders", "OrderNo") gives trigger tr_orders_orderno. In an empty table the
    // new row's own NULL is ignored by MAX, so IFNULL(NULL, 0) + 1 numbers it 1. The next row gets
    // 2.
    TVqEngineColumn SequenceColumn(const QString& ATable, const QString& AColumn) const override {
        // Only rows inserted without a number get one; the unique index that a sequence column
        // wants makes the highest number a look-up.
        return {QStringLiteral("INTEGER"),
                {QStringLiteral("CREATE TRIGGER tr_%1_%2 AFTER INSERT ON %3 FOR EACH ROW WHEN "
                                "NEW.\"%4\" IS NULL BEGIN UPDATE %3 SET \"%4\" = (SELECT "
                                "IFNULL(MAX(\"%4\"), 0) + 1 FROM %3) WHERE rowid = NEW.rowid; END")
                     .arg(ATable.toLower(), AColumn.toLower(), ATable, AColumn)}};
    }

    TVqEngineColumn LargeObjectColumn(const QString&, const QString&) const override {
        // No extra statements are needed, because SQLite streams into the blob column itself.
        return {QStringLiteral("BLOB"), {}};
    }

    // A blob is a blob: only its place in the row changes.
    QString LargeObjectFromBytes(const QString& ABytes) const override { return ABytes; }

    QString DaysAgo(const QString& ADays) const override {
        // ADays goes into the SQL text as given. For example, "30" gives datetime('now',
        // 'localtime', '-30 days').
        return QStringLiteral("datetime('now', 'localtime', '-%1 days')").arg(ADays);
    }

    QStringList EngineStatements() const override { return {}; }
};

// The case-insensitive collation of text columns.
const char PgNoCase[] = "vq_nocase";

// A value for libpq's connection options: quoted, with quotes and backslashes escaped. Qt
// turns ";" in the options into blanks, so the value must not have one.
QString connectOptionValue(QString AValue) {
    // Semicolons are dropped before anything is escaped. For example, "Sales;App's" ends as
    // 'SalesApp\'s'.
    AValue.remove(u';');
    // Backslashes are doubled before quotes are escaped, so the backslash that the next line adds
    // before a quote is not doubled as well.
    AValue.replace(u'\\', QStringLiteral("\\\\"));
    AValue.replace(u'\'', QStringLiteral("\\'"));
    return QLatin1Char('\'') + AValue + QLatin1Char('\'');
}

// A PostgreSQL site is a database on a server reached by host, port, user and password. Lock
// timeouts are session settings here, not connection options.
class TVqPgTraits final : public TVqEngineTraits {
public:
    TVqEngine Engine() const override { return TVqEngine::PostgreSQL; }

    QString DriverName() const override { return QStringLiteral("QPSQL"); }

    void SetUpConnection(QSqlDatabase& ADb, const TVqConnectionParams& AParams,
                         int) const override {
        ADb.setHostName(AParams.Host);
        ADb.setPort(AParams.Port);
        ADb.setDatabaseName(AParams.Database);
        ADb.setUserName(AParams.User);
        ADb.setPassword(AParams.Password);
        // With no application name in the parameters, the session is listed under the program's
        // file name.
        const QString application =
            AParams.ApplicationName.isEmpty() ? ProgramFileName() : AParams.ApplicationName;
        // connect_timeout is in seconds, so a server that does not answer fails the connection
        // after 10 seconds. The lock timeout parameter is unused here and goes into
        // SessionStatements instead.
        ADb.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=") +
                              connectOptionValue(application));
    }

    QStringList SessionStatements(int ALockTimeout) const override {
        // A negative timeout becomes 0, which PostgreSQL reads as no limit. Any other value is in
        // milliseconds, so 5000 gives "SET lock_timeout = 5000".
        return {ALockTimeout < 0 ? QStringLiteral("SET lock_timeout = 0")
                                 : QStringLiteral("SET lock_timeout = %1").arg(ALockTimeout)};
    }

    bool FunctionsPerSession() const override { return false; }

    bool SessionBroken(const QSqlDatabase& ADb) const override {
        // Any libpq status other than CONNECTION_OK counts as broken. This covers a session that
        // the server dropped while Qt still reports it open.
        return PQstatus(PgConnection(ADb)) != CONNECTION_OK;
    }

    bool SiteExists(const TVqConnectionParams&) const override { return true; }

    QString DatabaseName(const TVqConnectionParams& AParams) const override {
        return AParams.Database;
    }

    QString ServerText(const TVqConnectionParams& AParams) const override {
        // For example, an empty host, port 5432 and database "sales" give "localhost:5432/sales".
        return QStringLiteral("%1:%2/%3")
            .arg(AParams.Host.isEmpty() ? QStringLiteral("localhost") : AParams.Host)
            .arg(AParams.Port)
            .arg(AParams.Database);
    }

    QString BeginStatement() const override { return QStringLiteral("BEGIN"); }

    QString Placeholder(int ANumber) const override {
        // For example, Placeholder(3) gives "$3".
        return QLatin1Char('$') + QString::number(ANumber);
    }

    bool ForwardOnlyResults() const override { return false; }

    // For example, "OrderNo" gives "orderno", matching how the catalog stores an unquoted name.
    QString FoldedName(const QString& AName) const override { return AName.toLower(); }

    std::unique_ptr<TVqRowQuery> MakeRowQuery(const QSqlDatabase& ASession) const override {
        return std::make_unique<TVqPgQuery>(ASession);
    }

    std::unique_ptr<TVqBulkWriter> MakeBulkWriter(TVqSQLDatabase& ADatabase, const QString& ATable,
                                                  const QStringList& AColumns) const override {
        return std::make_unique<TVqPgCopyWriter>(ADatabase, ATable, AColumns);
    }

    QStringList StatementsBeforeBulkLoad() const override { return {}; }
    QStringList StatementsAfterBulkLoad() const override {
        // VACUUM marks the freshly loaded pages all-visible for index-only scans, and ANALYZE
        // gathers planner statistics.
        return {QStringLiteral("VACUUM ANALYZE")};
    }

    std::unique_ptr<TVqBlobStream> MakeBlobStream(TVqSQLDatabase& ADatabase, const QString& ATable,
                                                  const QString& AColumn,
                                                  const QString& ASizeColumn) const override {
        return std::make_unique<TVqPgBlobStream>(ADatabase, ATable, AColumn, ASizeColumn);
    }

    std::shared_ptr<TVqRecordLockStore> MakeLockStore(const QString& AConnectString,
                                                      const TVqConnectionParams&,
                                                      const QString& ADatabaseName) const override {
        return std::make_shared<TVqPgLockStore>(AConnectString, ADatabaseName);
    }

    bool CallsDatabaseFunctions() const override { return true; }

    QString IsNullFunction() const override { return QStringLiteral("COALESCE"); }

    QString LocalNow() const override { return QStringLiteral("LOCALTIMESTAMP"); }

    bool ReadsBracketNames() const override { return false; }

    bool HasQuantifiedComparisons() const override { return true; }

    bool LikeIgnoresCase() const override { return false; }
    // An empty result tells the dialect to write no index-order walk here.
    QString PagedWalkCondition() const override { return {}; }

    QString NoCaseCollation() const override { return QLatin1String(PgNoCase); }

    QString BlobType() const override { return QStringLiteral("BYTEA"); }

    TVqEngineColumn SequenceColumn(const QString&, const QString&) const override {
        // By default rather than always: a number given on insert (a copied row) is kept.
        return {QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY"), {}};
    }

    TVqEngineColumn LargeObjectColumn(const QString& ATable,
                                      const QString& AColumn) const override {
        // For example, ("Docs", "Data") gives an OID column and a trigger tr_docs_data on docs
        // that calls vq_unlink_large_object('data') after each update or delete of a row.
        return {QStringLiteral("OID"),
                {QStringLiteral("CREATE TRIGGER tr_%1_%2 AFTER UPDATE OR DELETE ON %1 FOR EACH "
                                "ROW EXECUTE FUNCTION vq_unlink_large_object('%2')")
                     .arg(ATable.toLower(), AColumn.toLower())}};
    }

    QString LargeObjectFromBytes(const QString& ABytes) const override {
        // An OID argument of 0 lets the server pick the new large object's id.
        return QStringLiteral("lo_from_bytea(0, %1)").arg(ABytes);
    }

    QString DaysAgo(const QString& ADays) const override {
        return QStringLiteral("(LOCALTIMESTAMP - INTERVAL '%1 days')").arg(ADays);
    }

    QStringList EngineStatements() const override {
        // The collation comes first, so the function statements that follow can use it. The ICU
        // tag ks-level2 compares at secondary strength, ignoring case but not accents.
        // Non-deterministic collations need deterministic = false.
        return QStringList{QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, "
                                          "locale = 'und-u-ks-level2', deterministic = false)")
                               .arg(QLatin1String(PgNoCase))} +
               PostgresFunctionDDL();
    }
};

} // namespace

// Function-local statics are built once on first call, with initialisation that C++ makes
// thread-safe. The returned references stay valid until the program ends.
const TVqEngineTraits& EngineTraits(TVqEngine AEngine) {
    static const TVqSqliteTraits sqlite;
    static const TVqPgTraits postgres;
    switch (AEngine) {
    case TVqEngine::SQLite:
        return sqlite;
    case TVqEngine::PostgreSQL:
        return postgres;
    }
    // This is reached only when AEngine holds a value outside the two named engines, and it falls
    // back to SQLite.
    return sqlite;
}
