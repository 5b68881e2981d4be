#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TVqSQLDatabase;

// The first column of the first row of a statement (null when there is no row); values are
// bound to the statement's parameters in order.
QVariant QueryScalar(TVqSQLDatabase& ADatabase, const QString& ASql,
                     const QVariantList& AParams = {});

// Process-wide registry of rows held locked in bulk (for example while a ticket and its items
// are deleted). Keys are compared without regard to case.

// Locks the row of ATableName with that UniqueKey and keeps it locked until UnlockRecord or
// program exit. False when there is no such row; raises EVqDBLockError when it is held.
bool LockRecord(TVqSQLDatabase& ADatabase, const QString& ATableName, const QString& AUniqueKey);
// Gives back the first registry lock with that key; false when there is none.
bool UnlockRecord(TVqSQLDatabase& ADatabase, const QString& ATableName, const QString& AUniqueKey);
// Locks every row that meets the condition, or none of them: when one cannot be locked, those
// locked before it are given back and the error is raised again. Returns the keys locked.
QStringList LockRecordsWhere(TVqSQLDatabase& ADatabase, const QString& ATableName,
                             const QString& AWhere);
// Gives back every registry lock (program exit).
void UnlockAllRecords();
