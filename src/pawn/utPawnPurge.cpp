#include "utPawnPurge.h"

#include "VqDBLib.h"
#include "VqField.h"
#include "VqFormat.h"
#include "dmPawn.h"

#include <QScopeGuard>

namespace {
const QString ItemTable = QStringLiteral("PAWN_PRP");
// Keys bound per statement: well within what either engine takes.
constexpr int KeysPerStatement = 500;
} // namespace

const QString TPawnPurge::PurgeEventType = QStringLiteral("Success: gun record purging.");
const QString TPawnPurge::PurgeEventMessage =
    QStringLiteral("Transactions involving guns that were not designated for retention were "
                   "purged from the system.");
const QString TPawnPurge::PurgedDescription = QStringLiteral("Details purged, see paper record");

TPawnPurge::TPawnPurge(TdtmPawn& APawn) : FPawn(APawn) {}

void TPawnPurge::Refresh() {
    FPawn.qryPurgablePawnRecord.OpenOrRefresh();
}

bool TPawnPurge::IsEmpty() const {
    return !FPawn.qryPurgablePawnRecord.Active() || FPawn.qryPurgablePawnRecord.IsEmpty();
}

QString TPawnPurge::CurrentKey() const {
    if (IsEmpty())
        return {};
    return FPawn.qryPurgablePawnRecord.FieldByName(QStringLiteral("UniqueKey"))->AsString();
}

void TPawnPurge::Retain(const QString& AUniqueKey) {
    if (AUniqueKey.isEmpty())
        return;
    TVqSQLDatabase& db = FPawn.dbPawn;
    // An item open in the property editor would get its details back when saved there.
    const bool locked = LockRecord(db, ItemTable, AUniqueKey);
    const auto unlock = qScopeGuard([&] {
        if (locked)
            UnlockRecord(db, ItemTable, AUniqueKey);
    });
    db.ExecSQL(QStringLiteral("UPDATE Pawn_PRP SET HoldFlag = 1 WHERE UniqueKey = :UniqueKey"),
               {AUniqueKey});
}

void TPawnPurge::Purge(const QString& AUser) {
    TVqSQLDatabase& db = FPawn.dbPawn;
    const QString eligible =
        QStringLiteral("UniqueKey IN (SELECT UniqueKey FROM vwvq_PurgablePawnRecords)");
    // Every eligible item is locked, or none (then the lock error says who holds one).
    const QStringList keys = LockRecordsWhere(db, ItemTable, eligible);
    const auto unlock = qScopeGuard([&] {
        for (const QString& key : keys)
            UnlockRecord(db, ItemTable, key);
    });
    TVqTransaction transaction(db);
    // Only the items locked above: one that became eligible since may be open elsewhere, and
    // waits for the next purge.
    for (qsizetype from = 0; from < keys.size(); from += KeysPerStatement) {
        const QStringList chunk = keys.mid(from, KeysPerStatement);
        QStringList marks;
        QVariantList values{PurgedDescription};
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            marks.append(QStringLiteral(":k%1").arg(i));
            values.append(chunk[i]);
        }
        db.ExecSQL(QStringLiteral("UPDATE PAWN_PRP SET Descript = :Descript, Holdflag = 1, "
                                  "serno = '', oan = '', modelno = '', brand = '', value = 0.00, "
                                  "price = 0.00, ncictype = '', nciccode = '', valrecover = 0 "
                                  "WHERE %1 AND UniqueKey IN (%2)")
                       .arg(eligible, marks.join(QStringLiteral(", "))),
                   values);
    }
    // The time column holds "hh:mm", so the time is given as that.
    db.ExecSQL(QStringLiteral("INSERT INTO ErrorPwn ([Date], [time], [user], errortype, "
                              "errormess, uniquekey) values(CFG.dbo.JustTheDate(GetDate()), "
                              ":sTime, :sUser, :sEType, :sEMess, "
                              "VQADMIN.dbo.fnvq_GetUniqueID(NEWID()))"),
               {CurrentHourMinute(), AUser, PurgeEventType, PurgeEventMessage});
    transaction.Commit();
}
