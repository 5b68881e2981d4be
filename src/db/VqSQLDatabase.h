#pragma once

#include "VqProgramConfig.h"
#include "VqSqlDialect.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>
#include <memory>

class TVqMSQuery;
class TVqRecordLockStore;

struct TVqSQLDatabaseOptions {
    // Milliseconds a statement waits for locks held by other connections; -1 waits without limit.
    int DefaultLockTimeout = -1;
    // SQLite only: create the database file when it is missing (site creation), instead of failing.
    bool CreateIfMissing = false;
};

// The parts of a "name=value;name=value" connection string this program understands.
struct TVqConnectionParams {
    TVqEngine Engine = TVqEngine::SQLite;
    QString DataSource; // SQLite file
    QString Host;
    int Port = 5432;
    QString Database; // PostgreSQL database (Initial Catalog)
    QString User;
    QString Password;

    // Raises EDatabaseError naming the program when the provider is missing or unknown.
    static TVqConnectionParams Parse(const QString& AConnectString, const QString& AProgramName);
    // "host:port/database" or the file path; never the password.
    QString ServerText() const;
};

// One database connection of a data module. It carries a program name whose connection string
// its configuration component supplies, looked up again at every connect. The session is opened
// on first use, not at creation.
class TVqSQLDatabase : public QObject {
    Q_OBJECT
public:
    explicit TVqSQLDatabase(QObject* AOwner = nullptr);
    ~TVqSQLDatabase() override;

    QString ProgramName() const { return FProgramName; }
    void SetProgramName(const QString& AValue);
    IVqProgramConfig* VqConfigInfo() const { return FVqConfigInfo; }
    void SetVqConfigInfo(IVqProgramConfig* AValue);
    QString ConnectString() const { return FConnectString; }
    void SetConnectString(const QString& AValue);
    TVqSQLDatabaseOptions& Options() { return FOptions; }
    static QString VqVersion() { return QStringLiteral("2.1"); }
    QString HelpFilePath() const;
    QString LogFilePath() const;

    // Resolves the connection string and opens the session.
    void Connect();
    void Disconnect();
    bool Connected() const;
    // Opens the session when it is not open yet.
    void EnsureConnected();

    // Engine, dialect and database name of the present connection string (no session needed).
    TVqEngine Engine() const;
    const TVqSqlDialect& Dialect() const;
    QString DatabaseName() const;
    // The open session (opened on first use).
    QSqlDatabase Handle();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // A new query on this connection, owned by AOwner, for one-off statements.
    TVqMSQuery* CreateDataSet(QObject* AOwner = nullptr);
    // Runs a statement that returns no rows; values bound to its parameters in order.
    void ExecSQL(const QString& ASql, const QVariantList& AParams = {}) { RunSql(ASql, AParams); }
    // Runs a statement written for this engine as it stands, past the dialect (schema
    // statements, function bodies).
    void ExecNative(const QString& ASql);
    // Runs canonical SQL with values bound to its placeholders in order and returns the
    // executed query, positioned before its first row.
    QSqlQuery RunSql(const QString& ASql, const QVariantList& AValues = {});

    // The columns of a table (cached per connection); empty when the table does not exist.
    QSqlRecord TableRecord(const QString& ATableName);

    // The record locks of this connection's site, shared by every connection of the process
    // to that site.
    std::shared_ptr<TVqRecordLockStore> LockStore();

    // Setup run on every new session of the engine (functions, pragmas).
    using TConnectionSetup = std::function<void(TVqSQLDatabase&)>;
    static void AddConnectionSetup(TVqEngine AEngine, TConnectionSetup ASetup);

signals:
    // The session was closed: statements prepared on it are gone.
    void SessionClosed();

private:
    void ResolveConnectString();
    const TVqConnectionParams& Params() const;
    [[noreturn]] void RaiseConnectError(const TVqConnectionParams& AParams,
                                        const QString& AReason) const;
    void RunTransactionStatement(const char* AStatement);

    QString FProgramName;
    IVqProgramConfig* FVqConfigInfo = nullptr;
    QString FConnectString;
    TVqSQLDatabaseOptions FOptions;
    QString FConnectionName;
    QSqlDatabase FDb;
    bool FInTransaction = false;
    mutable std::unique_ptr<TVqConnectionParams> FParams;
    mutable std::unique_ptr<TVqSqlDialect> FDialect;
    QHash<QString, QSqlRecord> FTableRecords;
    std::shared_ptr<TVqRecordLockStore> FLockStore;
};

// Rolls the transaction back unless Commit was called: every path out of a unit of work either
// commits or rolls back.
class TVqTransaction {
public:
    explicit TVqTransaction(TVqSQLDatabase& ADatabase);
    ~TVqTransaction();
    TVqTransaction(const TVqTransaction&) = delete;
    TVqTransaction& operator=(const TVqTransaction&) = delete;
    void Commit();

private:
    TVqSQLDatabase& FDatabase;
    bool FDone = false;
};
