#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class TVqSQLDatabase;

// The bytes of a large column of one table (an attachment's file), written and read in chunks
// in linear time and constant memory, never whole: SQLite through incremental blob I/O on a
// zero-filled value of the final size, PostgreSQL through large objects whose id the column
// keeps (TVqEngineTraits::MakeBlobStream). A size column beside it holds the byte count, so that
// lists show sizes without touching the bytes. Rows are found by their UniqueKey, bound. Work
// runs in the connection's transaction, or in one of its own.
class TVqBlobStream {
public:
    // Hands out the next chunk of bytes to write, at most AMax long.
    using TSource = std::function<QByteArray(qint64 AMax)>;
    // Takes the next chunk of bytes read.
    using TSink = std::function<void(const QByteArray& AChunk)>;

    // The large column AColumn of ATable, its byte count in ASizeColumn; a name that is not a
    // plain SQL name raises EVqError.
    TVqBlobStream(TVqSQLDatabase& ADatabase, const QString& ATable, const QString& AColumn,
                  const QString& ASizeColumn);
    virtual ~TVqBlobStream() = default;
    // The bytes kept in the row AKey (0 when none); nothing when there is no such row.
    virtual std::optional<qint64> Size(const QString& AKey) = 0;
    // Replaces the bytes of the row AKey by ASize bytes taken from ASource in chunks of at most
    // AChunkSize; false when there is no such row. A source that ends early raises EVqError.
    virtual bool Write(const QString& AKey, qint64 ASize, qint64 AChunkSize,
                       const TSource& ASource) = 0;
    // Hands the bytes of the row AKey to ASink in chunks of at most AChunkSize, in order; false
    // when there is no such row.
    virtual bool Read(const QString& AKey, qint64 AChunkSize, const TSink& ASink) = 0;
    // The most bytes one value can hold.
    virtual qint64 MaxSize() = 0;

protected:
    TVqSQLDatabase& FDatabase;
    QString FTable;
    QString FColumn;
    QString FSizeColumn;
};

// SQLite: the value is made of the final size filled with zeros in one statement, then written
// in place through the library's blob handle.
class TVqSqliteBlobStream final : public TVqBlobStream {
public:
    using TVqBlobStream::TVqBlobStream;
    std::optional<qint64> Size(const QString& AKey) override;
    bool Write(const QString& AKey, qint64 ASize, qint64 AChunkSize,
               const TSource& ASource) override;
    bool Read(const QString& AKey, qint64 AChunkSize, const TSink& ASink) override;
    qint64 MaxSize() override;
};

// PostgreSQL: the column holds the id of a large object; a new object is written for new bytes
// and the table's trigger unlinks the one it replaces, as it does when the row goes.
class TVqPgBlobStream final : public TVqBlobStream {
public:
    using TVqBlobStream::TVqBlobStream;
    std::optional<qint64> Size(const QString& AKey) override;
    bool Write(const QString& AKey, qint64 ASize, qint64 AChunkSize,
               const TSource& ASource) override;
    bool Read(const QString& AKey, qint64 AChunkSize, const TSink& ASink) override;
    qint64 MaxSize() override;
};
