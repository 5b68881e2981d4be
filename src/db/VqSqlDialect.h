#pragma once

#include "VqEngineTraits.h"
#include "VqKeyFirstTop.h"

#include <QString>

// Rewrites the SQL Server forms that the program's statements are written in for the engine of
// a connection, just before a statement is prepared:
//   SELECT TOP n / TOP (n)         -> LIMIT n at the end of that SELECT (a UNION, EXCEPT or
//                                     INTERSECT member becomes a derived table "vq_topN")
//   [Name]                         -> PostgreSQL "name"
//   X.dbo.T, X..T, dbo.T           -> T (the parts must be written without blanks between)
//   (NOLOCK), WITH (NOLOCK), ...   -> removed (table hints after a table name or alias)
//   ISNULL(a, b)                   -> IFNULL / COALESCE
//   GetDate()                      -> the local date-time of the engine
//   = ANY (subquery)               -> SQLite IN (subquery)
//   a [NOT] LIKE b [ESCAPE e]      -> PostgreSQL upper(a) COLLATE "C" [NOT] LIKE upper(b)
//                                     [ESCAPE upper(e)], for a and b each a string, parameter,
//                                     name, call or parenthesised expression
// Given a look-up of table keys (the connection's dialect looks in the site's schema), a first
// page of rows in order, SELECT TOP n ... FROM T WHERE c ORDER BY k, on a table that the look-up
// gives a one-column key and k made of its plain columns, first becomes
//   SELECT ... FROM T WHERE key IN (SELECT TOP n key FROM T WHERE c ORDER BY k) ORDER BY k
// so the rows are found from an index that carries the sort keys and only n of them are read
// (KeyFirstTop). Without a look-up that step is left out.
// Which rewrites an engine needs, and the names it gets, its traits say (TVqEngineTraits).
// It works on tokens, so string literals, quoted names, comments and :parameters are never
// changed. Forms that are not rewritten (TOP ... PERCENT, TOP ... WITH TIES) are passed on as
// written and the database reports them.
class TVqSqlDialect {
public:
    explicit TVqSqlDialect(TVqEngine AEngine, TVqTableKeyLookup ATableKeys = {})
        : FTraits(&EngineTraits(AEngine)), FTableKeys(std::move(ATableKeys)) {}
    TVqEngine Engine() const { return FTraits->Engine(); }
    const TVqEngineTraits& Traits() const { return *FTraits; }
    QString Rewrite(const QString& ASql) const;

private:
    const TVqEngineTraits* FTraits;
    TVqTableKeyLookup FTableKeys;
};
