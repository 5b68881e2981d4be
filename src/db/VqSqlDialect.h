#pragma once

#include <QString>

enum class TVqEngine { SQLite, PostgreSQL };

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
// A first page of rows in order, SELECT TOP n ... FROM T WHERE c ORDER BY k, on a table of the
// site with a one-column key and k made of its plain columns, first becomes
//   SELECT ... FROM T WHERE key IN (SELECT TOP n key FROM T WHERE c ORDER BY k) ORDER BY k
// so the rows are found from an index that carries the sort keys and only n of them are read.
// It works on tokens, so string literals, quoted names, comments and :parameters are never
// changed. Forms that are not rewritten (TOP ... PERCENT, TOP ... WITH TIES) are passed on as
// written and the database reports them.
class TVqSqlDialect {
public:
    explicit TVqSqlDialect(TVqEngine AEngine) : FEngine(AEngine) {}
    TVqEngine Engine() const { return FEngine; }
    QString Rewrite(const QString& ASql) const;

private:
    TVqEngine FEngine;
};
