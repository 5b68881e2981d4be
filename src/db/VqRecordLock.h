#pragma once

#include "VqErrors.h"
#include "VqSqlDialect.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class TVqSQLDatabase;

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
// else holds it, and a lock never outlives the process (or server session) that holds it.
class TVqRecordLockStore {
public:
    static std::unique_ptr<TVqRecordLockStore> Create(TVqSQLDatabase& ADatabase);
    virtual ~TVqRecordLockStore();

    // Locks the row and returns the lock's name; raises EVqDBLockError when it is held.
    QString Acquire(const QString& ATableName, const QString& AUniqueKey);
    // Gives the lock back; errors are ignored (a lost session has given it back already).
    void Release(const QString& ALockName) noexcept;
    // Gives back every lock taken through this store (the connection is closing).
    void ReleaseAll() noexcept;

    // The table that records holders (kept in the site database on PostgreSQL).
    static QString TableDDL(TVqEngine AEngine);

protected:
    explicit TVqRecordLockStore(TVqSQLDatabase& ADatabase) : FDatabase(ADatabase) {}
    // Takes the lock and records the holder; false when someone else holds it.
    virtual bool TryAcquire(const QString& ALockName, const TVqLockHolder& AHolder) = 0;
    virtual std::optional<TVqLockHolder> ReadHolder(const QString& ALockName) = 0;
    virtual void DoRelease(const QString& ALockName) = 0;

    TVqSQLDatabase& FDatabase;

private:
    QSet<QString> FHeld;

    [[noreturn]] void RaiseHeld(const QString& ALockName, const QString& ATableName,
                                const QString& AUniqueKey);
};
