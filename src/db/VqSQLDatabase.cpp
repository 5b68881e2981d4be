#include "VqSQLDatabase.h"

#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqRecordLock.h"
#include "VqRowQuery.h"
#include "VqSchema.h"
#include "VqSqlStatement.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <unordered_map>

// One server session and the connections of its thread that use it.
struct TVqSession {
    QString Key;
    const TVqEngineTraits* Traits = nullptr;
    QString ConnectionName;
    QSqlDatabase Db;
    QList<TVqSQLDatabase*> Users;
    // The user whose transaction is open on the session; it is then that user's alone.
    TVqSQLDatabase* Exclusive = nullptr;
    // Table columns, read once per session.
    QHash<QString, QSqlRecord> TableRecords;
    // Statements of RunPrepared by their canonical text, compiled once per session.
    struct TTextHash {
        size_t operator()(const QString& AText) const { return qHash(AText); }
    };
    std::unordered_map<QString, std::unique_ptr<TVqRowQuery>, TTextHash> Kept;

    // Tables may have changed: their columns and the plans of kept statements are stale.
    void SchemaChanged() {
        TableRecords.clear();
        Kept.clear();
    }
};

namespace {
QList<TVqSQLDatabase::TSessionFunctions>& sessionFunctions() {
    static QList<TVqSQLDatabase::TSessionFunctions> registers;
    return registers;
}

QString nextConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("VqSQLDatabase-%1").arg(++counter);
}

// The sessions of one thread: a session belongs to the thread that opened it, so connections
// share sessions only with connections of their own thread. Kept to the end of the process
// (a few bytes per thread), so that nothing touches the database drivers while the process
// exits: sessions still open then end with it.
struct TSessionPool {
    QList<std::shared_ptr<TVqSession>> Sessions;
    QPointer<QTimer> IdleTimer;
    QElapsedTimer Clock;
};

TSessionPool& pool() {
    thread_local TSessionPool* const sessions = [] {
        auto* p = new TSessionPool;
        p->Clock.start();
        return p;
    }();
    return *sessions;
}

std::atomic<int> idleTimeoutMs{60000};

// Whether a session can take another user: open, and not known to be broken.
bool usable(const TVqSession& ASession) {
    return ASession.Db.isOpen() && !ASession.Traits->SessionBroken(ASession.Db);
}

void closeSession(const std::shared_ptr<TVqSession>& ASession) {
    pool().Sessions.removeOne(ASession);
    // Kept statements end on the server while the session is still open.
    ASession->SchemaChanged();
    ASession->Db.close();
    ASession->Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(ASession->ConnectionName);
}

// Gives idle sessions back while the application's event loop runs, but not while a modal
// window runs its own: the work in it may still rely on them.
void startIdleTimer() {
    TSessionPool& p = pool();
    if (p.IdleTimer) {
        if (!p.IdleTimer->isActive())
            p.IdleTimer->start();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    p.IdleTimer = new QTimer(app);
    p.IdleTimer->setInterval(std::max(1000, idleTimeoutMs / 2));
    QObject::connect(p.IdleTimer, &QTimer::timeout, [] {
        if (QThread::currentThread()->loopLevel() <= 1)
            TVqSQLDatabase::ReleaseIdleSessions(idleTimeoutMs);
        if (pool().Sessions.isEmpty() && pool().IdleTimer)
            pool().IdleTimer->stop();
    });
    p.IdleTimer->start();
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
        else if (name == u"application name")
            p.ApplicationName = value;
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
    return EngineTraits(Engine).ServerText(*this);
}

TVqSQLDatabase::TVqSQLDatabase(QObject* AOwner) : QObject(AOwner) {}

TVqSQLDatabase::~TVqSQLDatabase() {
    Detach();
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

const TVqEngineTraits& TVqSQLDatabase::Traits() const {
    return EngineTraits(Engine());
}

const TVqSqlDialect& TVqSQLDatabase::Dialect() const {
    if (!FDialect)
        FDialect = std::make_unique<TVqSqlDialect>(
            Engine(), [](const QString& ATable) { return TVqSchema::Current().TableKey(ATable); });
    return *FDialect;
}

QString TVqSQLDatabase::DatabaseName() const {
    return Traits().DatabaseName(Params());
}

void TVqSQLDatabase::RaiseConnectError(const TVqConnectionParams& AParams,
                                       const QString& AReason) const {
    QString reason = AReason;
    if (!AParams.Password.isEmpty())
        reason.replace(AParams.Password, QStringLiteral("****"));
    throw EDatabaseError(QStringLiteral("Cannot connect program \"%1\" to the database \"%2\": %3")
                             .arg(FProgramName, AParams.ServerText(), reason));
}

QString TVqSQLDatabase::SessionKey() const {
    // The lock timeout is a setting of the session, so connections that differ in it cannot
    // share one. A connection with a session of its own has a key no other has; its session
    // closes with it.
    const QString key = QString::number(FOptions.DefaultLockTimeout) + u'|' + FConnectString;
    return FOptions.OwnSession ? QString::number(quintptr(this), 16) + u'|' + key : key;
}

void TVqSQLDatabase::Connect() {
    ResolveConnectString();
    Detach();
    if (FConnectString.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Cannot connect program \"%1\": no connection information.")
                .arg(FProgramName));
    Attach();
}

void TVqSQLDatabase::Attach() {
    const QString key = SessionKey();
    for (const auto& session : pool().Sessions)
        if (session->Key == key && !session->Exclusive && usable(*session)) {
            session->Users.append(this);
            FSession = session;
            Touch();
            return;
        }
    OpenSession();
}

void TVqSQLDatabase::OpenSession() {
    const TVqConnectionParams p = Params();
    const TVqEngineTraits& traits = EngineTraits(p.Engine);
    const QString connectionName = nextConnectionName();
    if (!FOptions.CreateIfMissing && !traits.SiteExists(p))
        RaiseConnectError(p, QStringLiteral("the database file does not exist."));
    QSqlDatabase db = QSqlDatabase::addDatabase(traits.DriverName(), connectionName);
    traits.SetUpConnection(db, p, FOptions.DefaultLockTimeout);
    if (!db.open()) {
        const QString reason = SqlErrorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        RaiseConnectError(p, reason);
    }
    auto session = std::make_shared<TVqSession>();
    session->Key = SessionKey();
    session->Traits = &traits;
    session->ConnectionName = connectionName;
    session->Db = db;
    db = QSqlDatabase();
    session->Users.append(this);
    pool().Sessions.append(session);
    FSession = session;
    Touch();
    startIdleTimer();
    try {
        for (const auto& statement : traits.SessionStatements(FOptions.DefaultLockTimeout)) {
            QSqlQuery q(session->Db);
            if (!q.exec(statement))
                RaiseConnectError(p, SqlErrorText(q.lastError()));
        }
        if (traits.FunctionsPerSession())
            for (const auto& registerFunctions : sessionFunctions())
                registerFunctions(*this);
    } catch (...) {
        // A session without its settings and functions is nobody's to use.
        Detach();
        throw;
    }
}

void TVqSQLDatabase::Detach() {
    if (!FSession)
        return;
    // Statements prepared on the session go before it does.
    emit SessionClosed();
    const std::shared_ptr<TVqSession> session = std::move(FSession);
    FSession.reset();
    FInTransaction = false;
    session->Users.removeOne(this);
    if (session->Exclusive == this)
        session->Exclusive = nullptr;
    if (session->Users.isEmpty())
        closeSession(session);
}

void TVqSQLDatabase::Disconnect() {
    Detach();
}

bool TVqSQLDatabase::Connected() const {
    return FSession && FSession->Db.isOpen();
}

void TVqSQLDatabase::EnsureConnected() {
    if (!Connected())
        Connect();
    Touch();
}

QSqlDatabase TVqSQLDatabase::Handle() {
    EnsureConnected();
    return FSession->Db;
}

void TVqSQLDatabase::Touch() {
    FLastUse = pool().Clock.elapsed();
}

void TVqSQLDatabase::HoldSession() {
    ++FHolds;
}

void TVqSQLDatabase::ReleaseSessionHold() {
    if (FHolds > 0)
        --FHolds;
}

bool TVqSQLDatabase::Idle(qint64 AIdleMs) const {
    if (!FSession || FInTransaction || FHolds > 0 || pool().Clock.elapsed() - FLastUse < AIdleMs)
        return false;
    for (const TVqDataSet* dataSet : FDataSets)
        if (dataSet->Active())
            return false;
    return true;
}

int TVqSQLDatabase::ReleaseIdleSessions(int AIdleMs) {
    QList<QPointer<TVqSQLDatabase>> idle;
    for (const auto& session : pool().Sessions)
        for (TVqSQLDatabase* user : session->Users)
            if (user->Idle(AIdleMs))
                idle.append(user);
    int released = 0;
    for (const auto& user : idle)
        if (user) {
            user->Detach();
            ++released;
        }
    return released;
}

void TVqSQLDatabase::SetIdleSessionTimeout(int AMs) {
    idleTimeoutMs = AMs;
    if (TSessionPool& p = pool(); p.IdleTimer)
        p.IdleTimer->setInterval(std::max(1000, AMs / 2));
}

int TVqSQLDatabase::OpenSessionCount() {
    return int(pool().Sessions.size());
}

void TVqSQLDatabase::RunTransactionStatement(const QString& AStatement) {
    QSqlQuery q(Handle());
    if (!q.exec(AStatement))
        throw EDatabaseError(SqlErrorText(q.lastError()));
}

void TVqSQLDatabase::StartTransaction() {
    if (FInTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active."));
    EnsureConnected();
    if (FSession->Users.size() > 1) {
        // Others use this session: the transaction gets one of its own, so their statements
        // stay outside it and see its changes only once they are committed.
        Detach();
        OpenSession();
    }
    FSession->Exclusive = this;
    try {
        RunTransactionStatement(Traits().BeginStatement());
    } catch (...) {
        TransactionEnded();
        throw;
    }
    FInTransaction = true;
}

void TVqSQLDatabase::TransactionEnded() {
    FInTransaction = false;
    if (!FSession)
        return;
    FSession->Exclusive = nullptr;
    // Others took a session of their own meanwhile: join them again, and this one closes.
    for (const auto& session : pool().Sessions)
        if (session != FSession && session->Key == FSession->Key && !session->Exclusive &&
            usable(*session)) {
            Detach();
            Attach();
            return;
        }
}

void TVqSQLDatabase::Commit() {
    if (!FInTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active."));
    RunTransactionStatement(QStringLiteral("COMMIT"));
    TransactionEnded();
}

void TVqSQLDatabase::Rollback() {
    if (!FInTransaction)
        return;
    FInTransaction = false;
    try {
        RunTransactionStatement(QStringLiteral("ROLLBACK"));
    } catch (...) {
        TransactionEnded();
        throw;
    }
    TransactionEnded();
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
    FSession->SchemaChanged();
}

QSqlQuery TVqSQLDatabase::RunSql(const QString& ASql, const QVariantList& AValues) {
    QSqlQuery q(Handle());
    q.setForwardOnly(Traits().ForwardOnlyResults());
    ExecSqlText(*this, q, PrepareSqlText(Dialect(), ASql), AValues);
    static const QRegularExpression ddl(QStringLiteral("^\\s*(ALTER|CREATE|DROP)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(ASql).hasMatch() && FSession)
        FSession->SchemaChanged();
    return q;
}

TVqRows TVqSQLDatabase::RunPrepared(const QString& ASql, const QVariantList& AValues) {
    EnsureConnected();
    // Text made at run time (a look-up per configured table) could otherwise grow the store
    // without end; starting afresh now and then costs a few compilations.
    constexpr size_t MaxKept = 256;
    auto& kept = FSession->Kept;
    auto statement = kept.find(ASql);
    if (statement == kept.end()) {
        if (kept.size() >= MaxKept)
            kept.clear();
        std::unique_ptr<TVqRowQuery> made = Traits().MakeRowQuery(FSession->Db);
        made->Prepare(PrepareSqlText(Dialect(), ASql).Sql);
        statement = kept.emplace(ASql, std::move(made)).first;
    }
    TVqRowQuery& query = *statement->second;
    TVqRows result;
    QList<TVqColumnDef> columns;
    query.Run(AValues, columns, result.Rows);
    for (const TVqColumnDef& column : columns)
        result.Names.append(column.Name);
    result.RowsAffected = query.RowsAffected();
    return result;
}

QSqlRecord TVqSQLDatabase::TableRecord(const QString& ATableName) {
    const QString key = ATableName.toLower();
    const QSqlDatabase db = Handle();
    auto& records = FSession->TableRecords;
    auto it = records.find(key);
    if (it != records.end())
        return *it;
    const QSqlRecord record = db.record(Traits().FoldedName(ATableName));
    // A table not there yet may be created later in the session; only found ones are kept.
    if (!record.isEmpty())
        records.insert(key, record);
    return record;
}

std::shared_ptr<TVqRecordLockStore> TVqSQLDatabase::LockStore() {
    if (!FLockStore)
        FLockStore = TVqRecordLockStore::ForSite(FConnectString, Params(), DatabaseName());
    return FLockStore;
}

void TVqSQLDatabase::AddSessionFunctions(TSessionFunctions ARegister) {
    sessionFunctions().append(std::move(ARegister));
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
