#pragma once

#include "VqConfigInfo.h"
#include "VqIndexDescription.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"

#include <QHash>
#include <QObject>

// The data of one index for a link library: its connection through the site's configuration,
// the entries a search found, and the one entry shown, corrected or added.
class TdtmIndex : public QObject {
    Q_OBJECT
public:
    // The found list stops at this many entries.
    static constexpr int MaxFound = 200;

    explicit TdtmIndex(const TIndexDescription& ADescription, QObject* AParent = nullptr);

    const TIndexDescription& Description() const { return FDescription; }

    // Finds the entries whose columns match the values of the search boxes (by column; null
    // values are left out): text from its start, names by sound with ASoundex instead, dates
    // by the day. False when there is no value to search for.
    bool Find(const QHash<QString, QVariant>& AValues, bool ASoundex);
    // Opens the entry numbered ANumber; false when the index has none.
    bool OpenEntry(const QString& ANumber);
    // Starts a new entry with a new UniqueKey.
    void NewEntry();
    // Posts the entry; a new one draws its number first. Returns the entry's number, or empty
    // when no number could be drawn (the entry stays as it is).
    QString PostEntry();

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbIndex;
    TVqMSQuery qryFind;
    TVqMSQuery qryEntry; // one entry by its number (:Number)

private:
    const TIndexDescription& FDescription;
};
