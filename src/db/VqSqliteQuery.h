#pragma once

#include "VqRowQuery.h"

#include <QSqlDatabase>

struct sqlite3;
struct sqlite3_stmt;

// Runs a statement that returns rows on an SQLite session straight through the library: rows
// come out as values without the driver's per-row cache, and text is decoded from UTF-8 once.
// Dataset opens and bulk loads use it; everything else goes through Qt SQL.
class TVqSqliteQuery : public TVqRowQuery {
public:
    explicit TVqSqliteQuery(const QSqlDatabase& ASession);
    ~TVqSqliteQuery() override;

    // Compiles the engine's SQL with positional "?" placeholders.
    void Prepare(const QString& ASql) override;
    void Run(const QVariantList& AValues, QList<TVqColumnDef>& AColumns,
             QList<TVqRecord>& ARows) override;
    // Binds the values in order and runs a statement that returns no rows (bulk inserts).
    void Execute(const QVariantList& AValues);

private:
    [[noreturn]] void RaiseError() const;
    void Bind(const QVariantList& AValues);

    sqlite3* FHandle = nullptr;
    sqlite3_stmt* FStmt = nullptr;
};

// The column type, text width and variable-length flag that an SQLite declared type
// ("VARCHAR(20)", "TIMESTAMP") stands for: the same the PostgreSQL driver reports for the same
// declarations.
void DescribeSqliteColumn(const char* ADeclaredType, TVqColumnDef& AColumn);
