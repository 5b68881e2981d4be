/*
 * Keeps pessimistic row locks in a RecordLocks table, with one store per site shared by a
 * process's connections through ForSite. Acquire builds a lock name from database, table and key,
 * refuses a name this process already holds, and asks the engine's TryAcquire to take and record
 * the lock. FHeld tracks held names and keeps the store's session held while any remain. Release
 * and ReleaseAll give locks back through DoRelease and ignore failures. PostgreSQL pairs a session
 * advisory lock with an informational row, while SQLite treats the row itself as the lock, taken
 * in a transaction, and takes over rows left on this host by ended processes.
 */
#include "VqRecordLock.h"

#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqSchema.h"
#include "VqSystemInfo.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSqlQuery>
#include <QtEndian>

#include <cerrno>
#include <signal.h>

namespace {
// Serves both as the whole message when no holder row can be read and as the first line of the
// detailed one.
const QString LockGrantedMessage = QStringLiteral("The requested lock could not be granted.");

// The order matches holderValues after LockName and the indexes 0 to 6 that ReadHolder reads.
const char HolderColumns[] =
    "DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, TimeLocked";

QVariantList holderValues(const QString& ALockName, const TVqLockHolder& h) {
    // The lock time is stored as ISO text, which ReadHolder turns back into a date-time.
    return {ALockName,      h.DatabaseName, h.TableName,   h.UniqueKey,
            h.ComputerName, h.UserName,     h.ProgramName, DateTimeToIso(h.TimeLocked)};
}

// Whether a process recorded as a lock holder on this host still runs: it exists, and it is
// the same process (its start stamp matches), not a later one that got its number.
bool processRuns(qint64 APid, const QString& AStartStamp) {
    // Signal 0 only checks that the process exists. EPERM means it exists but belongs to another
    // user, so only other errors mean it has gone.
    if (kill(pid_t(APid), 0) != 0 && errno != EPERM)
        return false;
    const QString now = ProcessStartStamp(APid);
    // With either start stamp unknown, an existing process is taken to be the holder.
    return AStartStamp.isEmpty() || now.isEmpty() || now == AStartStamp;
}

// Stores by site, shared by the connections of this process.
QHash<QString, std::weak_ptr<TVqRecordLockStore>>& stores() {
    // Weak pointers let a store be freed once the last connection using it lets go; ForSite then
    // makes a fresh one.
    static QHash<QString, std::weak_ptr<TVqRecordLockStore>> map;
    return map;
}

// The 64-bit advisory lock of a lock name.
qint64 hashOf(const QString& ALockName) {
    const QByteArray digest =
        QCryptographicHash::hash(ALockName.toUtf8(), QCryptographicHash::Sha1);
    // The first eight bytes of the SHA-1 digest, read big-endian, form the key, so only names
    // whose digests share those bytes can collide.
    return qFromBigEndian<qint64>(digest.constData());
}
} // namespace

EVqDBLockError::EVqDBLockError(const QString& AMessage, const QString& ADatabaseName,
                               const QString& ATableName, const QString& AUniqueKey,
                               const QString& AComputerName, const QString& AUserName,
                               const QString& AProgramName, const QDateTime& ATimeLocked)
    : EDatabaseError(AMessage), FHolder{ADatabaseName, ATableName,   AUniqueKey, AComputerName,
                                        AUserName,     AProgramName, ATimeLocked} {}

std::shared_ptr<TVqRecordLockStore> TVqRecordLockStore::ForSite(const QString& AConnectString,
                                                                const TVqConnectionParams& AParams,
                                                                const QString& ADatabaseName) {
    // Keyed by engine and server text only, so the first store made for a site is the one returned
    // afterwards.
    const QString key = QString::number(int(AParams.Engine)) + u'|' + AParams.ServerText();
    if (auto store = stores().value(key).lock())
        return store;
    std::shared_ptr<TVqRecordLockStore> store =
        EngineTraits(AParams.Engine).MakeLockStore(AConnectString, AParams, ADatabaseName);
    stores().insert(key, store);
    return store;
}

TVqRecordLockStore::TVqRecordLockStore(const QString& ASessionConnectString,
                                       const QString& ADatabaseName)
    : FDatabaseName(ADatabaseName), FSession(std::make_unique<TVqSQLDatabase>()) {
    FSession->SetProgramName(QStringLiteral("RecordLocks"));
    FSession->Options().CreateIfMissing = true;
    FSession->SetConnectString(ASessionConnectString);
}

TVqRecordLockStore::~TVqRecordLockStore() = default;

void TVqRecordLockStore::ReleaseAll() noexcept {
    // Release removes names from FHeld, so the loop walks a copy.
    const QSet<QString> held = FHeld;
    for (const auto& name : held)
        Release(name);
}

TVqSQLDatabase& TVqRecordLockStore::Session() {
    // SessionOpened runs after every connect, including one after the session was lost.
    if (!FSession->Connected()) {
        FSession->Connect();
        SessionOpened(*FSession);
    }
    return *FSession;
}

QString TVqRecordLockStore::Acquire(const QString& ATableName, const QString& AUniqueKey) {
    // Example: database "Shop", table "Orders" and key "A1" give "LOCK-shop.orders.A1". Database
    // and table are lower-cased; the key keeps its case.
    const QString lockName = QStringLiteral("LOCK-%1.%2.%3")
                                 .arg(FDatabaseName.toLower(), ATableName.toLower(), AUniqueKey);
    // A name already in FHeld is refused before the server is asked, because engine-level locks
    // such as a session advisory lock would grant it again to the same session.
    if (Holds(lockName))
        RaiseHeld(lockName, ATableName, AUniqueKey);
    // Each field is cut to a fixed length before it is recorded. The SQLite DoRelease matches on
    // ComputerName cut to the same 30 characters.
    const TVqLockHolder me{FDatabaseName.left(30),      ATableName.left(100),
                           AUniqueKey.left(22),         ComputerName().left(30),
                           OsUserName().left(30),       ProgramFileName().left(30),
                           QDateTime::currentDateTime()};
    if (!TryAcquire(lockName, me))
        RaiseHeld(lockName, ATableName, AUniqueKey);
    // A PostgreSQL lock lives as long as the session that took it: the session stays while
    // any lock is held.
    if (FHeld.isEmpty())
        FSession->HoldSession();
    // The hold is taken only when the first lock arrives, and Release gives it up when the last
    // one goes, so holds and releases stay paired.
    FHeld.insert(lockName);
    return lockName;
}

void TVqRecordLockStore::Release(const QString& ALockName) noexcept {
    // A name this process does not hold, or already released, does nothing, and it is dropped from
    // FHeld before the server is asked.
    if (!FHeld.remove(ALockName))
        return;
    try {
        DoRelease(ALockName);
    } catch (...) {
        // The session that held the lock is gone, and with it the lock.
    }
    if (FHeld.isEmpty())
        FSession->ReleaseSessionHold();
}

std::optional<TVqLockHolder> TVqRecordLockStore::ReadHolder(const QString& ALockName) {
    QSqlQuery q = Session().RunSql(QStringLiteral("SELECT %1 FROM RecordLocks WHERE LockName = ?")
                                       .arg(QLatin1String(HolderColumns)),
                                   {ALockName});
    if (!q.next())
        return std::nullopt;
    TVqLockHolder h;
    h.DatabaseName = q.value(0).toString();
    h.TableName = q.value(1).toString();
    h.UniqueKey = q.value(2).toString();
    h.ComputerName = q.value(3).toString();
    h.UserName = q.value(4).toString();
    h.ProgramName = q.value(5).toString();
    const QVariant t = q.value(6);
    // The column comes back either as a date-time or as the stored ISO text, depending on the
    // engine, so both forms are accepted.
    h.TimeLocked =
        t.typeId() == QMetaType::QDateTime ? t.toDateTime() : IsoToDateTime(t.toString());
    return h;
}

void TVqRecordLockStore::RaiseHeld(const QString& ALockName, const QString& ATableName,
                                   const QString& AUniqueKey) {
    std::optional<TVqLockHolder> holder;
    // Only EVqError is caught, and so is a missing row, which means the holder let go in the
    // meantime: both fall back to the short message.
    try {
        holder = ReadHolder(ALockName);
    } catch (const EVqError&) {
        // Without holder details the short message stands.
    }
    if (!holder)
        throw EVqDBLockError(LockGrantedMessage, FDatabaseName, ATableName, AUniqueKey, QString(),
                             QString(), QString(), QDateTime());
    const TVqLockHolder& h = *holder;
    const QString message = LockGrantedMessage + QStringLiteral("\n\n") +
                            QStringLiteral("The record is already being edited.\n") +
                            QStringLiteral("     User Name: ") + h.UserName + QLatin1Char('\n') +
                            QStringLiteral("     Computer Name: ") + h.ComputerName +
                            QLatin1Char('\n') + QStringLiteral("     Program Name: ") +
                            h.ProgramName + QLatin1Char('\n') +
                            QStringLiteral("     Time Locked: ") + DateTimeToStr(h.TimeLocked) +
                            QLatin1Char('\n') + QStringLiteral("     Table Name: ") + h.TableName;
    throw EVqDBLockError(message, h.DatabaseName, h.TableName, h.UniqueKey, h.ComputerName,
                         h.UserName, h.ProgramName, h.TimeLocked);
}

// --- TVqPgLockStore ---------------------------------------------------------------------------

TVqPgLockStore::TVqPgLockStore(const QString& AConnectString, const QString& ADatabaseName)
    : TVqRecordLockStore(AConnectString, ADatabaseName) {}

TVqPgLockStore::~TVqPgLockStore() {
    ReleaseAll();
}

bool TVqPgLockStore::TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) {
    QSqlQuery q =
        Session().RunSql(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {hashOf(ALockName)});
    if (!q.next() || !q.value(0).toBool())
        return false;
    try {
        // ON CONFLICT overwrites a row that an earlier holder's failed DELETE left behind.
        Session().RunSql(
            QStringLiteral("INSERT INTO RecordLocks (LockName, %1, ProcessId) VALUES (?, ?, ?, "
                           "?, ?, ?, ?, ?, ?) ON CONFLICT (LockName) DO UPDATE SET "
                           "DatabaseName = EXCLUDED.DatabaseName, TableName = "
                           "EXCLUDED.TableName, UniqueKey = EXCLUDED.UniqueKey, ComputerName "
                           "= EXCLUDED.ComputerName, UserName = EXCLUDED.UserName, "
                           "ProgramName = EXCLUDED.ProgramName, TimeLocked = "
                           "EXCLUDED.TimeLocked, ProcessId = EXCLUDED.ProcessId")
                .arg(QLatin1String(HolderColumns)),
            holderValues(ALockName, AHolder) << CurrentProcessId());
    } catch (...) {
        // Without a holder row the advisory lock must not stay taken, so it is given back before
        // the error goes on.
        Unlock(ALockName);
        throw;
    }
    return true;
}

void TVqPgLockStore::DoRelease(const QString& ALockName) {
    try {
        Session().RunSql(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ?"), {ALockName});
    } catch (const EVqError&) {
        // A holder row left behind is overwritten by the next holder.
    }
    // An error from the unlock reaches Release, which ignores it.
    Unlock(ALockName);
}

void TVqPgLockStore::Unlock(const QString& ALockName) {
    Session().RunSql(QStringLiteral("SELECT pg_advisory_unlock(?)"), {hashOf(ALockName)});
}

// --- TVqSqliteLockStore -----------------------------------------------------------------------

TVqSqliteLockStore::TVqSqliteLockStore(const QString& ASiteFile, const QString& ADatabaseName)
    : TVqRecordLockStore(QStringLiteral("Provider=SQLite;Data Source=%1.locks").arg(ASiteFile),
                         ADatabaseName) {}

TVqSqliteLockStore::~TVqSqliteLockStore() {
    ReleaseAll();
}

bool TVqSqliteLockStore::TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) {
    // The read, the removal of a stale row and the insert share one transaction, which is
    // committed only once the insert succeeds.
    TVqTransaction t(Session());
    QSqlQuery q = Session().RunSql(QStringLiteral("SELECT ComputerName, ProcessId, "
                                                  "ProcessStart FROM RecordLocks WHERE "
                                                  "LockName = ?"),
                                   {ALockName});
    if (q.next()) {
        const qint64 pid = q.value(1).toLongLong();
        // Process checks only work on the computer that recorded the row, so rows from other
        // computers are never stale.
        const bool here = q.value(0).toString() == AHolder.ComputerName;
        // Left by a process that ended, or by this process before it held the name.
        const bool stale = here && (!processRuns(pid, q.value(2).toString()) ||
                                    (pid == CurrentProcessId() && !Holds(ALockName)));
        if (!stale)
            return false;
        // The reading query is let go before the next statement runs on the session.
        q = QSqlQuery();
        Session().RunSql(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ?"), {ALockName});
    }
    q = QSqlQuery();
    Session().RunSql(QStringLiteral("INSERT INTO RecordLocks (LockName, %1, ProcessId, "
                                    "ProcessStart) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(QLatin1String(HolderColumns)),
                     holderValues(ALockName, AHolder)
                         << CurrentProcessId() << ProcessStartStamp(CurrentProcessId()));
    t.Commit();
    return true;
}

void TVqSqliteLockStore::DoRelease(const QString& ALockName) {
    // Matching computer and process keeps a release from deleting a row that another process has
    // taken over since.
    Session().RunSql(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ? AND "
                                    "ComputerName = ? AND ProcessId = ?"),
                     {ALockName, ComputerName().left(30), CurrentProcessId()});
}

void TVqSqliteLockStore::SessionOpened(TVqSQLDatabase& ASession) {
    // An empty table record means the lock file has no RecordLocks table yet, so it is created
    // from the current schema in the session's engine dialect.
    if (ASession.TableRecord(QStringLiteral("RecordLocks")).isEmpty())
        for (const auto& statement : TVqSchema::CreateTableStatements(
                 *TVqSchema::Current().FindTable(QStringLiteral("RecordLocks")), ASession.Engine()))
            ASession.ExecNative(statement);
}
