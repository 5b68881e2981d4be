#pragma once

#include "VqProgramConfig.h"
#include "VqSqlDialect.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>
#include <memory>

class TVqDataSet;
class TVqMSQuery;
class TVqRecordLockStore;
struct TVqSession;

struct TVqSQLDatabaseOptions {
    // Milliseconds a statement waits for locks held by other connections; -1 waits without limit.
    int DefaultLockTimeout = -1;
    // SQLite only: create the database file when it is missing (site creation), instead of failing.
    bool CreateIfMissing = false;
    // Keeps a session to itself instead of sharing one: for work that runs transaction after
    // transaction (an import), which on a shared session would open a session for each.
    bool OwnSession = false;
};

// The outcome of RunPrepared: the rows read, each its values in column order, and the rows the
// statement inserted, changed or deleted (for a query, the rows read).
struct TVqRows {
    QStringList Names; // of the columns
    QList<QList<QVariant>> Rows;
    qint64 RowsAffected = 0;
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
    QString ApplicationName; // how the server lists the session ("Application Name")

    // Raises EDatabaseError naming the program when the provider is missing or unknown.
    static TVqConnectionParams Parse(const QString& AConnectString, const QString& AProgramName);
    // "host:port/database" or the file path; never the password.
    QString ServerText() const;
};

// One database connection of a data module. It carries a program name whose connection string
// its configuration component supplies, looked up again at every connect. The session is opened
// on first use, not at creation.
//
// Server sessions are shared: the connections of a thread whose resolved connection strings
// (and lock timeouts) are equal use one session, so a workstation holds one session per
// database rather than one per connection. A connection that starts a transaction has a session
// to itself until the transaction ends, so the others' statements neither join the transaction
// nor see its changes early. A connection whose datasets are closed, that has no transaction and
// has not been used for a while gives its session back (ReleaseIdleSessions); the session closes
// when its last connection has given it back, and is opened again on next use.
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

    // Resolves the connection string and takes a session: the one shared by connections with
    // the same string, or a new one.
    void Connect();
    // Gives the session back; it closes when no other connection of the thread uses it.
    void Disconnect();
    bool Connected() const;
    // Takes a session when the connection has none.
    void EnsureConnected();

    // Engine, its traits, dialect and database name of the present connection string (no
    // session needed).
    TVqEngine Engine() const;
    const TVqEngineTraits& Traits() const;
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
    // As RunSql, on a statement the session keeps compiled for the next run of the same text,
    // and reading every row at once: for statements run over and over (the import's
    // routines), which then cost the server one round trip each.
    TVqRows RunPrepared(const QString& ASql, const QVariantList& AValues = {});

    // The columns of a table (cached per connection); empty when the table does not exist.
    QSqlRecord TableRecord(const QString& ATableName);

    // The record locks of this connection's site, shared by every connection of the process
    // to that site.
    std::shared_ptr<TVqRecordLockStore> LockStore();

    // Registers the program's SQL functions on every new session of an engine that keeps none
    // in its database (TVqEngineTraits::FunctionsPerSession).
    using TSessionFunctions = std::function<void(TVqSQLDatabase&)>;
    static void AddSessionFunctions(TSessionFunctions ARegister);

    // Keeps the session while something outside a statement relies on it (a record lock taken
    // on it, a statement prepared on it and run later); counted, so holds nest.
    void HoldSession();
    void ReleaseSessionHold();

    // Gives back the sessions of this thread's connections that have been idle for at least
    // AIdleMs: no open dataset, no transaction, no hold. Returns how many connections gave
    // theirs back. In the application's thread this happens on its own every so often while
    // its event loop runs (SetIdleSessionTimeout).
    static int ReleaseIdleSessions(int AIdleMs);
    // How long a connection stays unused before it gives its session back; 60 s by default.
    static void SetIdleSessionTimeout(int AMs);
    // The server sessions this thread holds now.
    static int OpenSessionCount();

signals:
    // The connection gave its session back or moved to another one: statements prepared on
    // the old one are no longer this connection's.
    void SessionClosed();

private:
    friend class TVqCustomMSDataSet;
    void AddDataSet(TVqDataSet* ADataSet) { FDataSets.append(ADataSet); }
    void RemoveDataSet(TVqDataSet* ADataSet) { FDataSets.removeOne(ADataSet); }

    void ResolveConnectString();
    const TVqConnectionParams& Params() const;
    [[noreturn]] void RaiseConnectError(const TVqConnectionParams& AParams,
                                        const QString& AReason) const;
    void RunTransactionStatement(const QString& AStatement);
    // The key under which connections share a session.
    QString SessionKey() const;
    // Joins the shared session of this connection's key, or opens one.
    void Attach();
    // Opens a new session for this connection alone to join.
    void OpenSession();
    void Detach();
    void TransactionEnded();
    bool Idle(qint64 AIdleMs) const;
    void Touch();

    QString FProgramName;
    IVqProgramConfig* FVqConfigInfo = nullptr;
    QString FConnectString;
    TVqSQLDatabaseOptions FOptions;
    std::shared_ptr<TVqSession> FSession;
    bool FInTransaction = false;
    int FHolds = 0;
    qint64 FLastUse = 0;
    QList<TVqDataSet*> FDataSets;
    mutable std::unique_ptr<TVqConnectionParams> FParams;
    mutable std::unique_ptr<TVqSqlDialect> FDialect;
    std::shared_ptr<TVqRecordLockStore> FLockStore;
};

// Holds a connection's session for the lifetime of the object (HoldSession).
class TVqSessionHold {
public:
    explicit TVqSessionHold(TVqSQLDatabase& ADatabase) : FDatabase(ADatabase) {
        FDatabase.HoldSession();
    }
    ~TVqSessionHold() { FDatabase.ReleaseSessionHold(); }
    TVqSessionHold(const TVqSessionHold&) = delete;
    TVqSessionHold& operator=(const TVqSessionHold&) = delete;

private:
    TVqSQLDatabase& FDatabase;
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
