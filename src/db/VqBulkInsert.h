#pragma once

#include "VqSQLDatabase.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

class TVqSqliteQuery;

// Writes many rows into one table fast, inside the caller's transaction: on SQLite one compiled
// statement run per row straight through the library; on PostgreSQL the rows travel in COPY
// batches. Rows added are written at the latest by Flush.
class TVqBulkInsert {
public:
    TVqBulkInsert(TVqSQLDatabase& ADatabase, const QString& ATable, const QStringList& AColumns);
    ~TVqBulkInsert();
    TVqBulkInsert(const TVqBulkInsert&) = delete;
    TVqBulkInsert& operator=(const TVqBulkInsert&) = delete;

    // One row, its values in column order; raises EDatabaseError when it cannot be written.
    void Add(const QVariantList& ARow);
    // Writes the rows still held.
    void Flush();
    // Rows added so far, written or still held.
    qint64 Count() const { return FCount + FCopyRows; }

private:
    void CopyPending();

    TVqSQLDatabase& FDatabase;
    // The compiled SQLite statement belongs to the session it was compiled on.
    TVqSessionHold FHold;
    QString FTable;
    QStringList FColumns;
    std::unique_ptr<TVqSqliteQuery> FSqlite;
    QByteArray FCopyData; // PostgreSQL rows in COPY text form
    int FCopyRows = 0;
    qint64 FCount = 0;
};
