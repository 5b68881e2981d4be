/*
 * Builds and runs the SQL for one index. It has a search query assembled from the description's
 * listed columns and filled search boxes, and a single-entry query keyed by number. Both queries
 * share one connection bound to the description's program. A new entry is appended to the entry
 * query and, when posted, draws its number from a master configuration counter.
 */
#include "dmIndex.h"

#include "VqField.h"
#include "VqUniqueID.h"
#include "dmMastCfg.h"

namespace {
// Quotes a table or column name in square brackets: LNAME becomes [LNAME].
QString bracketed(const char* AName) {
    return QLatin1Char('[') + QLatin1String(AName) + QLatin1Char(']');
}

// A number of the counter AType from the program's master configuration, or from one of
// our own when the calling program has none.
QString nextNumber(const QString& AType) {
    // Uses the calling program's configuration module when there is one; otherwise a temporary one
    // is built for just this draw.
    if (TdtmMastCfg* configuration = dtmMastCfg())
        return configuration->GetNextNumber(AType, QString());
    TdtmMastCfg configuration;
    return configuration.GetNextNumber(AType, QString());
}
} // namespace

TdtmIndex::TdtmIndex(const TIndexDescription& ADescription, QObject* AParent)
    : QObject(AParent), FDescription(ADescription) {
    setObjectName(QStringLiteral("dtmIndex"));
    BindConnection(dbIndex, "dbIndex", ADescription.Program, VqConfigInfo);
    qryFind.setObjectName(QStringLiteral("qryFind"));
    qryFind.SetConnection(&dbIndex);
    qryEntry.setObjectName(QStringLiteral("qryEntry"));
    qryEntry.SetConnection(&dbIndex);
    qryEntry.SetSQLText(
        QStringLiteral("SELECT * FROM %1\nWHERE %2 = :Number")
            .arg(bracketed(ADescription.Program), bracketed(ADescription.NumberColumn)));
    // Every row appended to qryEntry gets its unique key from NewRowUniqueKey.
    qryEntry.SetAfterInsert(NewRowUniqueKey);
    for (const TIndexField& field : ADescription.Fields) {
        // The found list's fields are declared here with their labels, one for each field of the
        // description.
        TVqField* found = qryFind.DeclareField(QLatin1String(field.Column));
        found->SetDisplayLabel(QLatin1String(field.Label));
    }
}

bool TdtmIndex::Find(const QHash<QString, QVariant>& AValues, bool ASoundex) {
    QStringList columns;
    for (const TIndexField& field : FDescription.Fields)
        if (field.Listed)
            columns.append(bracketed(field.Column));
    QStringList conditions;
    QHash<QString, QVariant> values;
    for (const TIndexCriterion& criterion : FDescription.Criteria) {
        const QString column = QLatin1String(criterion.Column);
        const QVariant value = AValues.value(column);
        // An empty box adds no condition, so only filled boxes narrow the search.
        if (value.isNull())
            continue;
        const QString parameter = QLatin1Char(':') + column;
        if (criterion.Match == TIndexMatch::Day) {
            conditions.append(bracketed(criterion.Column) + QStringLiteral(" = ") + parameter);
            values.insert(column, value);
        } else if (ASoundex && criterion.Match == TIndexMatch::Name) {
            conditions.append(QStringLiteral("SOUNDEX(%1) = SOUNDEX(%2)")
                                  .arg(bracketed(criterion.Column), parameter));
            values.insert(column, value);
        } else {
            conditions.append(bracketed(criterion.Column) + QStringLiteral(" LIKE ") + parameter);
            // Text matches from its start: "SMI" is bound as "SMI%". Prefix criteria always take
            // this path, even with soundex on.
            values.insert(column, value.toString() + QLatin1Char('%'));
        }
    }
    // With nothing to search for, qryFind is left as it was and the caller gets false.
    if (conditions.isEmpty())
        return false;
    qryFind.Close();
    // With MaxFound at 200 this reads SELECT TOP 200 with the listed columns, FROM the bracketed
    // table (readuncommitted), WHERE the conditions joined by AND, ordered as the description
    // says.
    qryFind.SetSQLText(QStringLiteral("SELECT TOP %1 %2\nFROM %3 (readuncommitted)\nWHERE %4\n"
                                      "ORDER BY %5")
                           .arg(MaxFound)
                           .arg(columns.join(QStringLiteral(", ")), bracketed(FDescription.Program),
                                conditions.join(QStringLiteral(" AND ")),
                                QLatin1String(FDescription.OrderBy)));
    // Each parameter is named after its column, so :LNAME carries the LNAME box's value.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        qryFind.ParamByName(it.key()).SetValue(it.value());
    qryFind.Open();
    return true;
}

bool TdtmIndex::OpenEntry(const QString& ANumber) {
    qryEntry.Close();
    qryEntry.ParamByName(QStringLiteral("Number")).SetValue(ANumber);
    qryEntry.Open();
    return !qryEntry.IsEmpty();
}

void TdtmIndex::NewEntry() {
    // Opens qryEntry with an empty number so the dataset is active before the new row is appended.
    OpenEntry(QString());
    qryEntry.Append();
}

QString TdtmIndex::PostEntry() {
    TVqField* number = qryEntry.FieldByName(QLatin1String(FDescription.NumberColumn));
    // Only a new row that still has no number draws one; a corrected entry keeps its own.
    if (qryEntry.State() == TDataSetState::dsInsert && number->IsNull()) {
        const QString drawn = nextNumber(QLatin1String(FDescription.NumberType));
        // This sentinel means no number was given: nothing is posted and the row stays in insert.
        if (drawn == TdtmMastCfg::NoNextNumber)
            return QString();
        number->SetValue(drawn);
    }
    qryEntry.Post();
    return number->AsString().trimmed();
}
