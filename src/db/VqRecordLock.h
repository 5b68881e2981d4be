#pragma once

#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqSqlDialect.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// The holder of a record lock, as recorded with it.
struct TVqLockHolder {
    QString DatabaseName;
    QString TableName;
    QString UniqueKey;
    QString ComputerName;
    QString UserName;
    QString ProgramName;
    QDateTime TimeLocked;
};

// A row could not be locked because another program holds it.
class EVqDBLockError : public EDatabaseError {
public:
    EVqDBLockError(const QString& AMessage, const QString& ADatabaseName, const QString& ATableName,
                   const QString& AUniqueKey, const QString& AComputerName,
                   const QString& AUserName, const QString& AProgramName,
                   const QDateTime& ATimeLocked);

    const QString& DatabaseName() const { return FHolder.DatabaseName; }
    const QString& TableName() const { return FHolder.TableName; }
    const QString& UniqueKey() const { return FHolder.UniqueKey; }
    const QString& ComputerName() const { return FHolder.ComputerName; }
    const QString& UserName() const { return FHolder.UserName; }
    const QString& ProgramName() const { return FHolder.ProgramName; }
    const QDateTime& TimeLocked() const { return FHolder.TimeLocked; }

private:
    TVqLockHolder FHolder;
};

// Pessimistic row locks shared by every program that edits the site. A lock names one row
// (database, table, UniqueKey); taking it is an atomic test-and-set that fails while anyone
// else holds it, and a lock never outlives the process that holds it. Locks are taken on a
// session where no data transaction runs, so a transaction that fails or rolls back neither
// undoes nor blocks them. One store serves every connection of a process to the same site.
class TVqRecordLockStore {
public:
    static std::shared_ptr<TVqRecordLockStore> ForSite(const QString& AConnectString,
                                                       const TVqConnectionParams& AParams,
                                                       const QString& ADatabaseName);
    virtual ~TVqRecordLockStore();
    TVqRecordLockStore(const TVqRecordLockStore&) = delete;
    TVqRecordLockStore& operator=(const TVqRecordLockStore&) = delete;

    // Locks the row and returns the lock's name; raises EVqDBLockError when it is held, by
    // another program or by another dataset of this one.
    QString Acquire(const QString& ATableName, const QString& AUniqueKey);
    // Gives the lock back; errors are ignored (a lost session has given it back already).
    void Release(const QString& ALockName) noexcept;

protected:
    TVqRecordLockStore(const QString& ASessionConnectString, const QString& ADatabaseName);
    // The store's own session, opened on first use.
    TVqSQLDatabase& Session();
    // Takes the lock and records the holder; false when someone else holds it.
    virtual bool TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) = 0;
    virtual void DoRelease(const QString& ALockName) = 0;
    // Readies a session the store has just opened.
    virtual void SessionOpened(TVqSQLDatabase&) {}
    // Gives back every lock still held (each store does so when it is freed).
    void ReleaseAll() noexcept;
    // Whether this process holds the lock now.
    bool Holds(const QString& ALockName) const { return FHeld.contains(ALockName); }

private:
    std::optional<TVqLockHolder> ReadHolder(const QString& ALockName);
    [[noreturn]] void RaiseHeld(const QString& ALockName, const QString& ATableName,
                                const QString& AUniqueKey);

    QString FDatabaseName;
    std::unique_ptr<TVqSQLDatabase> FSession;
    QSet<QString> FHeld;
};

// PostgreSQL: a session-level advisory lock on a 64-bit hash of the name is the test-and-set
// and ends with the session; the RecordLocks row only tells others who holds it. The session
// may be the one the process's data connections share: those never run a transaction on it
// (a transaction takes a session of its own), and no other statement of theirs touches
// advisory locks.
class TVqPgLockStore final : public TVqRecordLockStore {
public:
    // AConnectString reaches the site's database.
    TVqPgLockStore(const QString& AConnectString, const QString& ADatabaseName);
    ~TVqPgLockStore() override;

protected:
    bool TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) override;
    void DoRelease(const QString& ALockName) override;

private:
    void Unlock(const QString& ALockName);
};

// SQLite: the RecordLocks row is the lock. It lives in a small file beside the site database
// so that taking or giving back a lock never waits for a data transaction. A row whose
// process no longer runs on this host is taken over.
class TVqSqliteLockStore final : public TVqRecordLockStore {
public:
    // ASiteFile is the site's database file; the lock file is made beside it on first use.
    TVqSqliteLockStore(const QString& ASiteFile, const QString& ADatabaseName);
    ~TVqSqliteLockStore() override;

protected:
    bool TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) override;
    void DoRelease(const QString& ALockName) override;
    // A new lock file gets its table.
    void SessionOpened(TVqSQLDatabase& ASession) override;
};
