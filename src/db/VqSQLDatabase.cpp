#include "VqSQLDatabase.h"

#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqRecordLock.h"
#include "VqSqlStatement.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <climits>

namespace {
QList<std::pair<TVqEngine, TVqSQLDatabase::TConnectionSetup>>& connectionSetups() {
    static QList<std::pair<TVqEngine, TVqSQLDatabase::TConnectionSetup>> setups;
    return setups;
}

QString nextConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("VqSQLDatabase-%1").arg(++counter);
}
} // namespace

TVqConnectionParams TVqConnectionParams::Parse(const QString& AConnectString,
                                               const QString& AProgramName) {
    TVqConnectionParams p;
    QString provider;
    for (const auto& entry : AConnectString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = entry.left(eq).trimmed().toLower();
        const QString value = entry.mid(eq + 1).trimmed();
        if (name == u"provider")
            provider = value;
        else if (name == u"data source")
            p.DataSource = value;
        else if (name == u"host" || name == u"server")
            p.Host = value;
        else if (name == u"port")
            p.Port = value.toInt();
        else if (name == u"initial catalog" || name == u"database")
            p.Database = value;
        else if (name == u"user id" || name == u"user")
            p.User = value;
        else if (name == u"password")
            p.Password = value;
    }
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        p.Engine = TVqEngine::SQLite;
    else if (provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0)
        p.Engine = TVqEngine::PostgreSQL;
    else
        throw EDatabaseError(
            QStringLiteral("Cannot connect program \"%1\": unknown database provider \"%2\".")
                .arg(AProgramName, provider));
    if (p.Port <= 0)
        p.Port = 5432;
    return p;
}

QString TVqConnectionParams::ServerText() const {
    if (Engine == TVqEngine::SQLite)
        return DataSource;
    return QStringLiteral("%1:%2/%3")
        .arg(Host.isEmpty() ? QStringLiteral("localhost") : Host)
        .arg(Port)
        .arg(Database);
}

TVqSQLDatabase::TVqSQLDatabase(QObject* AOwner)
    : QObject(AOwner), FConnectionName(nextConnectionName()) {}

TVqSQLDatabase::~TVqSQLDatabase() {
    Disconnect();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TVqSQLDatabase::SetProgramName(const QString& AValue) {
    const QString old = FProgramName;
    FProgramName = AValue;
    if (!AValue.isEmpty())
        ResolveConnectString();
    else if (!old.isEmpty())
        SetConnectString(QString());
}

void TVqSQLDatabase::SetVqConfigInfo(IVqProgramConfig* AValue) {
    FVqConfigInfo = AValue;
    if (FProgramName.isEmpty())
        return;
    if (AValue)
        ResolveConnectString();
    else
        SetConnectString(QString());
}

void TVqSQLDatabase::SetConnectString(const QString& AValue) {
    if (AValue == FConnectString)
        return;
    FConnectString = AValue;
    FParams.reset();
    FDialect.reset();
    FLockStore.reset();
}

void TVqSQLDatabase::ResolveConnectString() {
    if (FVqConfigInfo)
        SetConnectString(FVqConfigInfo->GetConnectString(FProgramName));
}

QString TVqSQLDatabase::HelpFilePath() const {
    return FVqConfigInfo ? FVqConfigInfo->GetHelpPath(FProgramName) : QString();
}

QString TVqSQLDatabase::LogFilePath() const {
    return FVqConfigInfo ? FVqConfigInfo->GetLogPath(FProgramName) : QString();
}

const TVqConnectionParams& TVqSQLDatabase::Params() const {
    if (!FParams)
        FParams = std::make_unique<TVqConnectionParams>(
            TVqConnectionParams::Parse(FConnectString, FProgramName));
    return *FParams;
}

TVqEngine TVqSQLDatabase::Engine() const {
    return Params().Engine;
}

const TVqSqlDialect& TVqSQLDatabase::Dialect() const {
    if (!FDialect)
        FDialect = std::make_unique<TVqSqlDialect>(Engine());
    return *FDialect;
}

QString TVqSQLDatabase::DatabaseName() const {
    const auto& p = Params();
    return p.Engine == TVqEngine::SQLite ? QFileInfo(p.DataSource).completeBaseName() : p.Database;
}

void TVqSQLDatabase::RaiseConnectError(const TVqConnectionParams& AParams,
                                       const QString& AReason) const {
    QString reason = AReason;
    if (!AParams.Password.isEmpty())
        reason.replace(AParams.Password, QStringLiteral("****"));
    throw EDatabaseError(QStringLiteral("Cannot connect program \"%1\" to the database \"%2\": %3")
                             .arg(FProgramName, AParams.ServerText(), reason));
}

void TVqSQLDatabase::Connect() {
    ResolveConnectString();
    if (Connected())
        Disconnect();
    if (FConnectString.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Cannot connect program \"%1\": no connection information.")
                .arg(FProgramName));
    const TVqConnectionParams p = Params();
    QSqlDatabase db;
    if (p.Engine == TVqEngine::SQLite) {
        if (!FOptions.CreateIfMissing && !QFileInfo::exists(p.DataSource))
            RaiseConnectError(p, QStringLiteral("the database file does not exist."));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        db.setDatabaseName(p.DataSource);
        const int timeout = FOptions.DefaultLockTimeout < 0 ? INT_MAX : FOptions.DefaultLockTimeout;
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnectionName);
        db.setHostName(p.Host);
        db.setPort(p.Port);
        db.setDatabaseName(p.Database);
        db.setUserName(p.User);
        db.setPassword(p.Password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        const QString reason = SqlErrorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        RaiseConnectError(p, reason);
    }
    const QStringList pragmas =
        p.Engine == TVqEngine::SQLite
            ? QStringList{QStringLiteral("PRAGMA journal_mode=WAL"),
                          QStringLiteral("PRAGMA synchronous=NORMAL"),
                          QStringLiteral("PRAGMA cache_size=-65536"),
                          // Map the whole file (up to the library's 2 GB limit): pages read
                          // from the mapping need no read call each.
                          QStringLiteral("PRAGMA mmap_size=2147418112")}
            : QStringList{
                  FOptions.DefaultLockTimeout < 0
                      ? QStringLiteral("SET lock_timeout = 0")
                      : QStringLiteral("SET lock_timeout = %1").arg(FOptions.DefaultLockTimeout)};
    FDb = db;
    for (const auto& statement : pragmas) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QString reason = SqlErrorText(q.lastError());
            q = QSqlQuery();
            db = QSqlDatabase();
            Disconnect();
            RaiseConnectError(p, reason);
        }
    }
    for (const auto& [engine, setup] : connectionSetups())
        if (engine == p.Engine)
            setup(*this);
}

void TVqSQLDatabase::Disconnect() {
    if (!FDb.isValid())
        return;
    // Statements prepared on the session go before it does.
    emit SessionClosed();
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
    FInTransaction = false;
    FTableRecords.clear();
}

bool TVqSQLDatabase::Connected() const {
    return FDb.isOpen();
}

void TVqSQLDatabase::EnsureConnected() {
    if (!Connected())
        Connect();
}

QSqlDatabase TVqSQLDatabase::Handle() {
    EnsureConnected();
    return FDb;
}

void TVqSQLDatabase::RunTransactionStatement(const char* AStatement) {
    QSqlQuery q(Handle());
    if (!q.exec(QString::fromLatin1(AStatement)))
        throw EDatabaseError(SqlErrorText(q.lastError()));
}

void TVqSQLDatabase::StartTransaction() {
    if (FInTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active."));
    // SQLite: take the write lock at the start, so two writers never deadlock on an upgrade.
    RunTransactionStatement(Engine() == TVqEngine::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
    FInTransaction = true;
}

void TVqSQLDatabase::Commit() {
    if (!FInTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active."));
    RunTransactionStatement("COMMIT");
    FInTransaction = false;
}

void TVqSQLDatabase::Rollback() {
    if (!FInTransaction)
        return;
    FInTransaction = false;
    RunTransactionStatement("ROLLBACK");
}

TVqMSQuery* TVqSQLDatabase::CreateDataSet(QObject* AOwner) {
    auto* q = new TVqMSQuery(AOwner);
    q->SetConnection(this);
    return q;
}

void TVqSQLDatabase::ExecNative(const QString& ASql) {
    QSqlQuery q(Handle());
    if (!q.exec(ASql))
        throw EDatabaseError(SqlErrorText(q.lastError()));
    // Statements run this way change tables; their columns are read again when asked for.
    FTableRecords.clear();
}

QSqlQuery TVqSQLDatabase::RunSql(const QString& ASql, const QVariantList& AValues) {
    QSqlQuery q(Handle());
    // The PostgreSQL driver streams forward-only results row by row, and any other statement on
    // the session while rows are left loses them; callers read and write as they go.
    q.setForwardOnly(Engine() == TVqEngine::SQLite);
    ExecSqlText(*this, q, PrepareSqlText(Dialect(), ASql), AValues);
    static const QRegularExpression ddl(QStringLiteral("^\\s*(ALTER|CREATE|DROP)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(ASql).hasMatch())
        FTableRecords.clear();
    return q;
}

QSqlRecord TVqSQLDatabase::TableRecord(const QString& ATableName) {
    const QString key = ATableName.toLower();
    auto it = FTableRecords.find(key);
    if (it != FTableRecords.end())
        return *it;
    const QSqlRecord record = Handle().record(Engine() == TVqEngine::PostgreSQL ? key : ATableName);
    // A table not there yet may be created later in the session; only found ones are kept.
    if (!record.isEmpty())
        FTableRecords.insert(key, record);
    return record;
}

std::shared_ptr<TVqRecordLockStore> TVqSQLDatabase::LockStore() {
    if (!FLockStore)
        FLockStore = TVqRecordLockStore::ForSite(FConnectString, Params(), DatabaseName());
    return FLockStore;
}

void TVqSQLDatabase::AddConnectionSetup(TVqEngine AEngine, TConnectionSetup ASetup) {
    connectionSetups().append({AEngine, std::move(ASetup)});
}

TVqTransaction::TVqTransaction(TVqSQLDatabase& ADatabase) : FDatabase(ADatabase) {
    FDatabase.StartTransaction();
}

TVqTransaction::~TVqTransaction() {
    if (FDone)
        return;
    try {
        FDatabase.Rollback();
    } catch (const EVqError&) {
        // The connection is gone; the server has rolled back already.
    }
}

void TVqTransaction::Commit() {
    FDatabase.Commit();
    FDone = true;
}
