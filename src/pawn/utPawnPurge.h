#pragma once

#include <QString>

class TdtmPawn;

// The purge of old gun records on the purge list of the pawn data module
// (qryPurgablePawnRecord): retaining an item for good, and wiping the details of every eligible
// item with a line in the pawn event log. Both respect the record locks of the items; database
// and lock errors are raised and leave everything as it was.
class TPawnPurge {
public:
    explicit TPawnPurge(TdtmPawn& APawn);

    // What the log row says of a purge.
    static const QString PurgeEventType;
    static const QString PurgeEventMessage;
    // What a purged item's description becomes.
    static const QString PurgedDescription;

    // Reads the list again (opening it the first time).
    void Refresh();
    bool IsEmpty() const;
    // The key of the listed item in front; empty when the list is empty.
    QString CurrentKey() const;
    // Exempts the item AUniqueKey from purging for good (it leaves the list when read again).
    void Retain(const QString& AUniqueKey);
    // Wipes the identifying details of every item eligible now and logs it as done by AUser, in
    // one transaction. The items are locked first: when one is held, nothing is purged.
    void Purge(const QString& AUser);

private:
    TdtmPawn& FPawn;
};
