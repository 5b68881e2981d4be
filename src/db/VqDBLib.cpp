/*
 * Runs one-off queries and keeps a process-wide list of open queries, each left in edit state on
 * one row and tagged with that row's UniqueKey. LockRecord opens a query on the single row, calls
 * Edit on it and stores it; UnlockRecord cancels that query's edit and drops its entry.
 * LockRecordsWhere goes through the matching keys one by one and, if anything throws, unlocks them
 * in reverse order before rethrowing.
 */
#include "VqDBLib.h"

#include "VqMSAccess.h"
#include "VqSQLDatabase.h"
#include "VqSqlText.h"

#include <memory>
#include <vector>

namespace {
struct RegistryEntry {
    QString UniqueKey;
    std::unique_ptr<TVqMSQuery> DataSet;
};

// The function-local static is built on the first call, so it exists whenever any lock function
// first runs.
std::vector<RegistryEntry>& registry() {
    static std::vector<RegistryEntry> entries;
    return entries;
}

std::unique_ptr<TVqMSQuery> selectKeys(TVqSQLDatabase& ADatabase, const QString& ATableName,
                                       const QString& AWhere, const QVariantList& AParams) {
    CheckSqlName(ATableName);
    std::unique_ptr<TVqMSQuery> q(ADatabase.CreateDataSet(nullptr));
    // The table name goes through CheckSqlName before it is pasted in; AWhere is pasted as given,
    // and its parameters are bound by position.
    q->SetSQLText(QStringLiteral("SELECT UniqueKey FROM %1 WHERE %2").arg(ATableName, AWhere));
    // Binding stops at the shorter of the two lists, so extra values are ignored and parameters
    // beyond AParams are not set by this loop.
    for (int i = 0; i < AParams.size() && i < q->Params().Count(); ++i)
        q->Params()[i].SetValue(AParams[i]);
    q->Open();
    return q;
}
} // namespace

QVariant QueryScalar(TVqSQLDatabase& ADatabase, const QString& ASql, const QVariantList& AParams) {
    std::unique_ptr<TVqMSQuery> q(ADatabase.CreateDataSet(nullptr));
    q->SetReadOnly(true);
    q->SetSQLText(ASql);
    for (int i = 0; i < AParams.size() && i < q->Params().Count(); ++i)
        q->Params()[i].SetValue(AParams[i]);
    q->Open();
    // A statement that returns no columns or no rows gives an invalid QVariant instead of
    // throwing.
    if (q->FieldCount() == 0 || q->IsEmpty())
        return QVariant();
    return q->Fields(0)->Value();
}

bool LockRecord(TVqSQLDatabase& ADatabase, const QString& ATableName, const QString& AUniqueKey) {
    auto q =
        selectKeys(ADatabase, ATableName, QStringLiteral("UniqueKey = :UniqueKey"), {AUniqueKey});
    if (q->IsEmpty())
        return false;
    // The query stays in edit state for as long as its entry is in the registry.
    q->Edit();
    registry().push_back({AUniqueKey, std::move(q)});
    return true;
}

bool UnlockRecord(TVqSQLDatabase&, const QString&, const QString& AUniqueKey) {
    auto& entries = registry();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Only the first matching entry is removed, so a key locked twice needs two calls.
        if (it->UniqueKey.compare(AUniqueKey, Qt::CaseInsensitive) != 0)
            continue;
        it->DataSet->Cancel();
        entries.erase(it);
        return true;
    }
    return false;
}

QStringList LockRecordsWhere(TVqSQLDatabase& ADatabase, const QString& ATableName,
                             const QString& AWhere) {
    auto q = selectKeys(ADatabase, ATableName, AWhere, {});
    QStringList locked;
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            const QString key = q->Fields(0)->AsString();
            // A key is appended only after its LockRecord call returns, so on an exception the
            // list holds just the keys handled before the throw.
            LockRecord(ADatabase, ATableName, key);
            locked.append(key);
        }
    } catch (...) {
        // Keys are unlocked in the reverse of the order they were locked in.
        for (auto it = locked.crbegin(); it != locked.crend(); ++it)
            UnlockRecord(ADatabase, ATableName, *it);
        throw;
    }
    return locked;
}

void UnlockAllRecords() {
    // Destroys every stored query together with its entry in one step.
    registry().clear();
}
