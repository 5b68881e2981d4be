#pragma once

#include "VqSqlTokenizer.h"

#include <QStringList>
#include <functional>

// What the key-first rewrite needs to know of a table.
struct TVqTableKey {
    QString Key;         // its key when that is one column; empty for a table of another key,
                         // or none known
    QStringList Columns; // the columns a sort may name
    // The columns that lead an index: rows in their order are read from it without a sort.
    QStringList OrderedColumns;
};

// Finds a table by name, without regard to letter case.
using TVqTableKeyLookup = std::function<TVqTableKey(const QString& ATable)>;

// SELECT TOP n <columns> FROM <table> [hint] WHERE <condition> ORDER BY <keys>, on a table for
// which ATableKeys gives a one-column key and keys that are plain columns of it, becomes
//   SELECT <columns> FROM <table> [hint] WHERE <key> IN (SELECT TOP n <key> FROM <table> [hint]
//   WHERE <condition> ORDER BY <keys>) ORDER BY <keys>
// The inner query finds the rows from an index that carries the sort keys and reads the table
// only for the n rows returned, where the plain form reads every matching row (and works out
// every computed column) before it sorts. Given AWalkCondition (the engine's condition of a walk
// in index order, "%1" standing for the search's), and where the first sort key is one of the
// table's ordered columns and neither n nor the condition holds a parameter or a query, the
// inner query takes the page form (see the source), whose cost follows n rather than the number
// of matches when matches are many. Any other statement comes back unchanged.
QList<TVqSqlToken> KeyFirstTop(const QList<TVqSqlToken>& ATokens,
                               const TVqTableKeyLookup& ATableKeys,
                               const QString& AWalkCondition = {});
