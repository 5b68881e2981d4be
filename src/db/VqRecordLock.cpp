#include "VqRecordLock.h"

#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqSqlStatement.h"
#include "VqSystemInfo.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>
#include <climits>

namespace {
const QString LockGrantedMessage = QStringLiteral("The requested lock could not be granted.");

// Lock names held by this process on any connection: a second dataset of the same program
// editing a row it already holds is refused like any other holder.
QSet<QString>& heldByProcess() {
    static QSet<QString> names;
    return names;
}

const char HolderColumns[] =
    "DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, TimeLocked";

TVqLockHolder holderFromQuery(const QSqlQuery& q) {
    TVqLockHolder h;
    h.DatabaseName = q.value(0).toString();
    h.TableName = q.value(1).toString();
    h.UniqueKey = q.value(2).toString();
    h.ComputerName = q.value(3).toString();
    h.UserName = q.value(4).toString();
    h.ProgramName = q.value(5).toString();
    const QVariant t = q.value(6);
    h.TimeLocked =
        t.typeId() == QMetaType::QDateTime ? t.toDateTime() : IsoToDateTime(t.toString());
    return h;
}

QVariantList holderValues(const QString& ALockName, const TVqLockHolder& h) {
    return {ALockName,      h.DatabaseName, h.TableName,   h.UniqueKey,
            h.ComputerName, h.UserName,     h.ProgramName, DateTimeToIso(h.TimeLocked)};
}

QSqlQuery exec(QSqlDatabase db, const QString& ASql, const QVariantList& AValues = {}) {
    QSqlQuery q(db);
    if (!q.prepare(ASql))
        throw EDatabaseError(SqlErrorText(q.lastError()));
    for (int i = 0; i < AValues.size(); ++i)
        q.bindValue(i, AValues[i]);
    if (!q.exec())
        throw EDatabaseError(SqlErrorText(q.lastError()));
    return q;
}

// PostgreSQL: a session-level advisory lock on a 64-bit hash of the name is the test-and-set,
// and ends with the server session; the RecordLocks row only tells others who holds it.
class TPgLockStore final : public TVqRecordLockStore {
public:
    explicit TPgLockStore(TVqSQLDatabase& ADatabase) : TVqRecordLockStore(ADatabase) {}

protected:
    static qint64 hashOf(const QString& ALockName) {
        const QByteArray digest =
            QCryptographicHash::hash(ALockName.toUtf8(), QCryptographicHash::Sha1);
        return qFromBigEndian<qint64>(digest.constData());
    }

    bool TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) override {
        QSqlDatabase db = FDatabase.Handle();
        const qint64 h = hashOf(ALockName);
        QSqlQuery q = exec(db, QStringLiteral("SELECT pg_try_advisory_lock(?)"), {h});
        if (!q.next() || !q.value(0).toBool())
            return false;
        try {
            exec(db,
                 QStringLiteral("INSERT INTO RecordLocks (LockName, %1, ProcessId) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (LockName) DO "
                                "UPDATE SET DatabaseName = EXCLUDED.DatabaseName, TableName = "
                                "EXCLUDED.TableName, UniqueKey = EXCLUDED.UniqueKey, ComputerName "
                                "= EXCLUDED.ComputerName, UserName = EXCLUDED.UserName, "
                                "ProgramName = EXCLUDED.ProgramName, TimeLocked = "
                                "EXCLUDED.TimeLocked, ProcessId = EXCLUDED.ProcessId")
                     .arg(QLatin1String(HolderColumns)),
                 holderValues(ALockName, AHolder) << CurrentProcessId());
        } catch (...) {
            DoRelease(ALockName);
            throw;
        }
        return true;
    }

    std::optional<TVqLockHolder> ReadHolder(const QString& ALockName) override {
        QSqlQuery q = exec(FDatabase.Handle(),
                           QStringLiteral("SELECT %1 FROM RecordLocks WHERE LockName = ?")
                               .arg(QLatin1String(HolderColumns)),
                           {ALockName});
        if (!q.next())
            return std::nullopt;
        return holderFromQuery(q);
    }

    void DoRelease(const QString& ALockName) override {
        QSqlDatabase db = FDatabase.Handle();
        exec(db, QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ?"), {ALockName});
        exec(db, QStringLiteral("SELECT pg_advisory_unlock(?)"), {hashOf(ALockName)});
    }
};

// SQLite: the RecordLocks row is the lock. It lives in a small file beside the site database
// so that taking or giving back a lock never waits for, or is undone with, a data transaction.
// A row whose process no longer runs on this host is taken over.
class TSqliteLockStore final : public TVqRecordLockStore {
public:
    explicit TSqliteLockStore(TVqSQLDatabase& ADatabase)
        : TVqRecordLockStore(ADatabase),
          FConnectionName(QStringLiteral("VqRecordLocks-%1").arg(quintptr(this))) {}

    ~TSqliteLockStore() override {
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }

protected:
    QSqlDatabase& lockDb() {
        if (FDb.isOpen())
            return FDb;
        const QString siteFile = FDatabase.Handle().databaseName();
        FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        FDb.setDatabaseName(
            siteFile == QLatin1String(":memory:") ? siteFile : siteFile + QStringLiteral(".locks"));
        FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(INT_MAX));
        if (!FDb.open())
            throw EDatabaseError(SqlErrorText(FDb.lastError()));
        exec(FDb, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(FDb, TableDDL(TVqEngine::SQLite));
        return FDb;
    }

    bool TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) override {
        QSqlDatabase& db = lockDb();
        exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            QSqlQuery q = exec(db,
                               QStringLiteral("SELECT ComputerName, ProcessId, ProcessStart FROM "
                                              "RecordLocks WHERE LockName = ?"),
                               {ALockName});
            if (q.next()) {
                const bool sameHost = q.value(0).toString() == AHolder.ComputerName;
                const QString start = ProcessStartStamp(q.value(1).toLongLong());
                if (!sameHost || (!start.isEmpty() && start == q.value(2).toString())) {
                    q = QSqlQuery();
                    exec(db, QStringLiteral("COMMIT"));
                    return false;
                }
                q = QSqlQuery();
                exec(db, QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ?"), {ALockName});
            }
            q = QSqlQuery();
            exec(db,
                 QStringLiteral("INSERT INTO RecordLocks (LockName, %1, ProcessId, ProcessStart) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(QLatin1String(HolderColumns)),
                 holderValues(ALockName, AHolder)
                     << CurrentProcessId() << ProcessStartStamp(CurrentProcessId()));
            exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        return true;
    }

    std::optional<TVqLockHolder> ReadHolder(const QString& ALockName) override {
        QSqlQuery q = exec(lockDb(),
                           QStringLiteral("SELECT %1 FROM RecordLocks WHERE LockName = ?")
                               .arg(QLatin1String(HolderColumns)),
                           {ALockName});
        if (!q.next())
            return std::nullopt;
        return holderFromQuery(q);
    }

    void DoRelease(const QString& ALockName) override {
        exec(lockDb(),
             QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ? AND ComputerName = ? "
                            "AND ProcessId = ?"),
             {ALockName, ComputerName().left(30), CurrentProcessId()});
    }

private:
    QString FConnectionName;
    QSqlDatabase FDb;
};
} // namespace

EVqDBLockError::EVqDBLockError(const QString& AMessage, const QString& ADatabaseName,
                               const QString& ATableName, const QString& AUniqueKey,
                               const QString& AComputerName, const QString& AUserName,
                               const QString& AProgramName, const QDateTime& ATimeLocked)
    : EDatabaseError(AMessage), FHolder{ADatabaseName, ATableName,   AUniqueKey, AComputerName,
                                        AUserName,     AProgramName, ATimeLocked} {}

std::unique_ptr<TVqRecordLockStore> TVqRecordLockStore::Create(TVqSQLDatabase& ADatabase) {
    if (ADatabase.Engine() == TVqEngine::PostgreSQL)
        return std::make_unique<TPgLockStore>(ADatabase);
    return std::make_unique<TSqliteLockStore>(ADatabase);
}

TVqRecordLockStore::~TVqRecordLockStore() = default;

QString TVqRecordLockStore::TableDDL(TVqEngine AEngine) {
    const QString time = AEngine == TVqEngine::PostgreSQL ? QStringLiteral("TIMESTAMP")
                                                          : QStringLiteral("VARCHAR(19)");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS RecordLocks (LockName VARCHAR(200) NOT "
                          "NULL PRIMARY KEY, DatabaseName VARCHAR(30), TableName VARCHAR(100), "
                          "UniqueKey VARCHAR(22), ComputerName VARCHAR(30), UserName "
                          "VARCHAR(30), ProgramName VARCHAR(30), TimeLocked %1, ProcessId "
                          "BIGINT, ProcessStart VARCHAR(20))")
        .arg(time);
}

QString TVqRecordLockStore::Acquire(const QString& ATableName, const QString& AUniqueKey) {
    const QString lockName =
        QStringLiteral("LOCK-%1.%2.%3")
            .arg(FDatabase.DatabaseName().toLower(), ATableName.toLower(), AUniqueKey);
    if (heldByProcess().contains(lockName))
        RaiseHeld(lockName, ATableName, AUniqueKey);
    const TVqLockHolder me{
        FDatabase.DatabaseName().left(30), ATableName.left(100),  AUniqueKey.left(22),
        ComputerName().left(30),           OsUserName().left(30), ProgramFileName().left(30),
        QDateTime::currentDateTime()};
    if (!TryAcquire(lockName, me))
        RaiseHeld(lockName, ATableName, AUniqueKey);
    heldByProcess().insert(lockName);
    FHeld.insert(lockName);
    return lockName;
}

void TVqRecordLockStore::ReleaseAll() noexcept {
    const QSet<QString> held = FHeld;
    for (const auto& name : held)
        Release(name);
}

void TVqRecordLockStore::Release(const QString& ALockName) noexcept {
    // A lock given back already (its connection closed) needs no second release.
    if (!FHeld.remove(ALockName))
        return;
    heldByProcess().remove(ALockName);
    try {
        DoRelease(ALockName);
    } catch (...) {
        // The session that held the lock is gone, and with it the lock.
    }
}

void TVqRecordLockStore::RaiseHeld(const QString& ALockName, const QString& ATableName,
                                   const QString& AUniqueKey) {
    std::optional<TVqLockHolder> holder;
    try {
        holder = ReadHolder(ALockName);
    } catch (const EVqError&) {
        // Without holder details the short message stands.
    }
    if (!holder)
        throw EVqDBLockError(LockGrantedMessage, FDatabase.DatabaseName(), ATableName, AUniqueKey,
                             QString(), QString(), QString(), QDateTime());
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
