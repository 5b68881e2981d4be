#pragma once

#include "VqSQLDatabase.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

class TVqSqliteQuery;

// How one engine writes the rows of a bulk insert (TVqEngineTraits::MakeBulkWriter).
class TVqBulkWriter {
public:
    virtual ~TVqBulkWriter() = default;
    // Writes one row, or holds it for later; raises EDatabaseError when it cannot be written.
    virtual void Add(const QVariantList& ARow) = 0;
    // Writes the rows still held.
    virtual void Flush() = 0;
    // Rows added so far, written or still held.
    virtual qint64 Count() const = 0;
};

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
    void Flush() { FWriter->Flush(); }
    // Rows added so far, written or still held.
    qint64 Count() const { return FWriter->Count(); }

private:
    // The compiled SQLite statement belongs to the session it was compiled on.
    TVqSessionHold FHold;
    QString FTable;
    int FColumnCount;
    std::unique_ptr<TVqBulkWriter> FWriter;
};

// SQLite: one compiled INSERT, run per row straight through the library.
class TVqSqliteBulkWriter final : public TVqBulkWriter {
public:
    TVqSqliteBulkWriter(TVqSQLDatabase& ADatabase, const QString& ATable,
                        const QStringList& AColumns);
    ~TVqSqliteBulkWriter() override;

    void Add(const QVariantList& ARow) override;
    void Flush() override {}
    qint64 Count() const override { return FCount; }

private:
    TVqSQLDatabase& FDatabase;
    QString FTable;
    QStringList FColumns;
    std::unique_ptr<TVqSqliteQuery> FStatement; // compiled at the first row
    qint64 FCount = 0;
};

// PostgreSQL: the rows travel in COPY batches.
class TVqPgCopyWriter final : public TVqBulkWriter {
public:
    TVqPgCopyWriter(TVqSQLDatabase& ADatabase, const QString& ATable, const QStringList& AColumns);

    void Add(const QVariantList& ARow) override;
    void Flush() override;
    qint64 Count() const override { return FCount + FCopyRows; }

private:
    void CopyPending();

    TVqSQLDatabase& FDatabase;
    QString FTable;
    QStringList FColumns;
    QByteArray FCopyData; // rows in COPY text form
    int FCopyRows = 0;
    qint64 FCount = 0;
};
