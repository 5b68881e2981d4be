/*
 * Moves the bytes of one large column between the database and caller-supplied chunk callbacks,
 * with one class per engine. Both engines follow the same order: find the row by its UniqueKey,
 * open an engine handle (a SQLite blob handle on the row's rowid, or a PostgreSQL large-object
 * descriptor), then loop, passing chunks of at most the requested size through it. TInTransaction
 * wraps every write and every PostgreSQL read, and a session hold keeps one connection for as long
 * as a handle is open. The helper classes close their handles in their destructors, so a thrown
 * error still releases them.
 */
#include "VqBlobStream.h"

#include "VqErrors.h"
#include "VqPgQuery.h"
#include "VqSQLDatabase.h"
#include "VqSqlText.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <libpq/libpq-fs.h>
#include <optional>
#include <sqlite3.h>

namespace {
// The work of one call in the connection's transaction, or in one of its own when there is
// none: the chunks of one value are written whole or not at all, and a large object is only
// reachable inside a transaction.
class TInTransaction {
public:
    // Opens a transaction of its own only when the caller has none, so an outer transaction keeps
    // control of its commit and this object never commits it.
    explicit TInTransaction(TVqSQLDatabase& ADatabase) {
        if (!ADatabase.InTransaction())
            FOwn.emplace(ADatabase);
    }
    void Commit() {
        if (FOwn)
            FOwn->Commit();
    }

private:
    // Set only when this object began the transaction; empty means the caller's transaction is in
    // use.
    std::optional<TVqTransaction> FOwn;
};

// Takes the next chunk from ASource, refusing one that is empty or too long: the value would
// not get the size made for it.
QByteArray nextChunk(const TVqBlobStream::TSource& ASource, qint64 AMax) {
    QByteArray chunk = ASource(AMax);
    // An empty chunk would leave the write loops' byte count unchanged and loop forever, and a
    // longer one would run past the size already given to the value; both end the write with an
    // error.
    if (chunk.isEmpty() || chunk.size() > AMax)
        throw EVqError(QStringLiteral("The file ended before all of its bytes were stored."));
    return chunk;
}

// --- SQLite

// The page cache of a large write, in KiB.
constexpr int WriteCacheKiB = 4096;

sqlite3* sqliteHandle(TVqSQLDatabase& ADatabase) {
    const QVariant handle = ADatabase.Handle().driver()->handle();
    // Qt's SQLite driver hands out its handle as a QVariant holding sqlite3*, so the type name
    // shows whether the connection is SQLite before the pointer is taken out of the variant.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(QStringLiteral("The connection is not a SQLite connection."));
    return *static_cast<sqlite3* const*>(handle.constData());
}

EDatabaseError sqliteError(sqlite3* AHandle, const QString& ATable) {
    return EDatabaseError(ATable + QStringLiteral(": ") +
                          QString::fromUtf8(sqlite3_errmsg(AHandle)));
}

// An open blob handle, closed when it goes.
class TSqliteBlob {
public:
    // The blob is opened in the "main" schema by rowid; AWrite picks read-write or read-only
    // access, and a failure raises with SQLite's own message for the connection.
    TSqliteBlob(sqlite3* AHandle, const QString& ATable, const QString& AColumn, qint64 ARowId,
                bool AWrite)
        : FHandle(AHandle), FTable(ATable) {
        if (sqlite3_blob_open(AHandle, "main", ATable.toUtf8().constData(),
                              AColumn.toUtf8().constData(), ARowId, AWrite ? 1 : 0,
                              &FBlob) != SQLITE_OK)
            throw sqliteError(AHandle, ATable);
    }
    ~TSqliteBlob() { sqlite3_blob_close(FBlob); }
    TSqliteBlob(const TSqliteBlob&) = delete;
    TSqliteBlob& operator=(const TSqliteBlob&) = delete;

    // Writes in place at AOffset; a blob handle cannot change the value's size, which is why Write
    // first makes a zero-filled value of the full size.
    void Write(const QByteArray& AChunk, qint64 AOffset) {
        if (sqlite3_blob_write(FBlob, AChunk.constData(), int(AChunk.size()), int(AOffset)) !=
            SQLITE_OK)
            throw sqliteError(FHandle, FTable);
    }
    void Read(QByteArray& AChunk, qint64 AOffset) {
        if (sqlite3_blob_read(FBlob, AChunk.data(), int(AChunk.size()), int(AOffset)) != SQLITE_OK)
            throw sqliteError(FHandle, FTable);
    }

private:
    sqlite3* FHandle;
    QString FTable;
    sqlite3_blob* FBlob = nullptr;
};

// --- PostgreSQL

EDatabaseError pgError(PGconn* AConnection, const QString& ATable) {
    return EDatabaseError(ATable + QStringLiteral(": ") +
                          QString::fromUtf8(PQerrorMessage(AConnection)).trimmed());
}

// An open large object, closed when it goes.
class TPgLargeObject {
public:
    TPgLargeObject(PGconn* AConnection, Oid AObject, int AMode, const QString& ATable)
        : FConnection(AConnection), FTable(ATable) {
        // lo_open returns a negative descriptor on failure; only a descriptor that opened reaches
        // the destructor, since a throwing constructor skips it.
        FDescriptor = lo_open(AConnection, AObject, AMode);
        if (FDescriptor < 0)
            throw pgError(AConnection, ATable);
    }
    ~TPgLargeObject() { lo_close(FConnection, FDescriptor); }
    TPgLargeObject(const TPgLargeObject&) = delete;
    TPgLargeObject& operator=(const TPgLargeObject&) = delete;

    // The large object keeps its own position, so each write or read continues where the last one
    // ended; any short count is treated as a failure.
    void Write(const QByteArray& AChunk) {
        if (lo_write(FConnection, FDescriptor, AChunk.constData(), size_t(AChunk.size())) !=
            int(AChunk.size()))
            throw pgError(FConnection, FTable);
    }
    void Read(QByteArray& AChunk) {
        if (lo_read(FConnection, FDescriptor, AChunk.data(), size_t(AChunk.size())) !=
            int(AChunk.size()))
            throw pgError(FConnection, FTable);
    }

private:
    PGconn* FConnection;
    QString FTable;
    int FDescriptor = -1;
};
} // namespace

TVqBlobStream::TVqBlobStream(TVqSQLDatabase& ADatabase, const QString& ATable,
                             const QString& AColumn, const QString& ASizeColumn)
    : FDatabase(ADatabase), FTable(ATable), FColumn(AColumn), FSizeColumn(ASizeColumn) {
    // Table and column names are pasted into the SQL text rather than bound, so each one is
    // checked once here.
    for (const QString& name : {ATable, AColumn, ASizeColumn})
        CheckSqlName(name);
}

// Measures the stored value itself with LENGTH; a NULL value counts as 0, and a missing row gives
// nullopt.
std::optional<qint64> TVqSqliteBlobStream::Size(const QString& AKey) {
    const TVqRows rows = FDatabase.RunPrepared(
        QStringLiteral("SELECT IFNULL(LENGTH(%1), 0) FROM %2 WHERE UniqueKey = :k")
            .arg(FColumn, FTable),
        {AKey});
    if (rows.Rows.isEmpty())
        return std::nullopt;
    return rows.Rows[0][0].toLongLong();
}

bool TVqSqliteBlobStream::Write(const QString& AKey, qint64 ASize, qint64 AChunkSize,
                                const TSource& ASource) {
    // Begins a transaction only when none is open; the zero-filled value and all its chunks are
    // then committed together at the end.
    TInTransaction transaction(FDatabase);
    // The blob handle belongs to the session that made the value.
    const TVqSessionHold hold(FDatabase);
    // The pages of a large value would fill the session's big page cache before they went
    // to the log; a small one for the write keeps memory flat.
    const QVariant cacheSize =
        FDatabase.RunPrepared(QStringLiteral("PRAGMA cache_size")).Rows[0][0];
    // SQLite reads a negative cache_size as KiB, so this asks for 4096 KiB; the guard below puts
    // back the old value, read just before.
    FDatabase.ExecNative(QStringLiteral("PRAGMA cache_size=-%1").arg(WriteCacheKiB));
    // The guard runs on every way out, including returns of false and thrown errors; an error
    // while restoring is swallowed so it cannot replace the error already on its way out.
    const auto restore = qScopeGuard([&] {
        // Only speed is lost if the session keeps the small cache.
        try {
            FDatabase.ExecNative(
                QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize.toLongLong()));
        } catch (const EDatabaseError&) {
        }
    });
    // Sets the value to ASize zero bytes and the size column to ASize in one statement, so the
    // blob handle can then overwrite the bytes in place.
    const TVqRows made = FDatabase.RunPrepared(
        QStringLiteral("UPDATE %1 SET %2 = zeroblob(:n), %3 = :n WHERE UniqueKey = :k")
            .arg(FTable, FColumn, FSizeColumn),
        {ASize, ASize, AKey});
    // No row with AKey: the commit is skipped and false is returned.
    if (made.RowsAffected != 1)
        return false;
    if (ASize > 0) {
        // The blob handle addresses rows by rowid, not by UniqueKey, so the row's rowid is looked
        // up first.
        const TVqRows row = FDatabase.RunPrepared(
            QStringLiteral("SELECT rowid FROM %1 WHERE UniqueKey = :k").arg(FTable), {AKey});
        TSqliteBlob blob(sqliteHandle(FDatabase), FTable, FColumn, row.Rows[0][0].toLongLong(),
                         true);
        // Offsets follow the bytes already written: with ASize 10 and AChunkSize 4, chunks go to
        // offsets 0, 4 and 8, and the last one asks for at most 2 bytes.
        for (qint64 done = 0; done < ASize;) {
            const QByteArray chunk = nextChunk(ASource, std::min(AChunkSize, ASize - done));
            blob.Write(chunk, done);
            done += chunk.size();
        }
    }
    transaction.Commit();
    return true;
}

// Reads without a transaction of its own; the session hold keeps the blob handle on the connection
// that ran the lookup.
bool TVqSqliteBlobStream::Read(const QString& AKey, qint64 AChunkSize, const TSink& ASink) {
    const TVqSessionHold hold(FDatabase);
    const TVqRows row = FDatabase.RunPrepared(
        QStringLiteral("SELECT rowid, IFNULL(LENGTH(%1), 0) FROM %2 WHERE UniqueKey = :k")
            .arg(FColumn, FTable),
        {AKey});
    if (row.Rows.isEmpty())
        return false;
    const qint64 size = row.Rows[0][1].toLongLong();
    // An empty or NULL value passes nothing to ASink and opens no blob handle.
    if (size == 0)
        return true;
    TSqliteBlob blob(sqliteHandle(FDatabase), FTable, FColumn, row.Rows[0][0].toLongLong(), false);
    QByteArray chunk;
    // chunk is resized before each read to the bytes still due, so ASink gets 4, 4 and 2 bytes for
    // a 10-byte value read in chunks of 4; done then advances by the size just read.
    for (qint64 done = 0; done < size; done += chunk.size()) {
        chunk.resize(std::min(AChunkSize, size - done));
        blob.Read(chunk, done);
        ASink(chunk);
    }
    return true;
}

qint64 TVqSqliteBlobStream::MaxSize() {
    const TVqSessionHold hold(FDatabase);
    // A new value of -1 leaves the limit unchanged and only returns it.
    return sqlite3_limit(sqliteHandle(FDatabase), SQLITE_LIMIT_LENGTH, -1);
}

// Reads the size column, not the large object, so no object is opened.
std::optional<qint64> TVqPgBlobStream::Size(const QString& AKey) {
    const TVqRows rows =
        FDatabase.RunPrepared(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE UniqueKey = :k")
                                  .arg(FSizeColumn, FTable),
                              {AKey});
    if (rows.Rows.isEmpty())
        return std::nullopt;
    return rows.Rows[0][0].toLongLong();
}

bool TVqPgBlobStream::Write(const QString& AKey, qint64 ASize, qint64 AChunkSize,
                            const TSource& ASource) {
    TInTransaction transaction(FDatabase);
    const TVqSessionHold hold(FDatabase);
    PGconn* connection = PgConnection(FDatabase.Handle());
    // Each write makes a new large object; with ASize 0 one is still made and left empty.
    const Oid object = lo_creat(connection, INV_READ | INV_WRITE);
    if (object == InvalidOid)
        throw pgError(connection, FTable);
    {
        // The inner scope closes the descriptor before the row update.
        TPgLargeObject written(connection, object, INV_WRITE, FTable);
        for (qint64 done = 0; done < ASize;) {
            const QByteArray chunk = nextChunk(ASource, std::min(AChunkSize, ASize - done));
            written.Write(chunk);
            done += chunk.size();
        }
    }
    // The object id is bound as a 64-bit integer because Oid is an unsigned 32-bit value.
    const TVqRows set =
        FDatabase.RunPrepared(QStringLiteral("UPDATE %1 SET %2 = :o, %3 = :n WHERE UniqueKey = :k")
                                  .arg(FTable, FColumn, FSizeColumn),
                              {qlonglong(object), ASize, AKey});
    if (set.RowsAffected != 1) {
        // No row took the object: it goes, and nothing is left behind.
        lo_unlink(connection, object);
        // Committed rather than skipped, so that an unlink done in this object's own transaction
        // takes effect.
        transaction.Commit();
        return false;
    }
    transaction.Commit();
    return true;
}

bool TVqPgBlobStream::Read(const QString& AKey, qint64 AChunkSize, const TSink& ASink) {
    // Reads also need a transaction, because a large-object descriptor is only valid until its
    // transaction ends.
    TInTransaction transaction(FDatabase);
    const TVqSessionHold hold(FDatabase);
    const TVqRows row = FDatabase.RunPrepared(
        QStringLiteral("SELECT %1, COALESCE(%2, 0) FROM %3 WHERE UniqueKey = :k")
            .arg(FColumn, FSizeColumn, FTable),
        {AKey});
    if (row.Rows.isEmpty())
        return false;
    const qint64 size = row.Rows[0][1].toLongLong();
    // A NULL id or a size of 0 reads nothing and still returns true.
    if (size > 0 && !row.Rows[0][0].isNull()) {
        PGconn* connection = PgConnection(FDatabase.Handle());
        TPgLargeObject read(connection, Oid(row.Rows[0][0].toLongLong()), INV_READ, FTable);
        QByteArray chunk;
        // The same stepping as the SQLite read; lo_read continues from the object's own position,
        // so no offset is passed.
        for (qint64 done = 0; done < size; done += chunk.size()) {
            chunk.resize(std::min(AChunkSize, size - done));
            read.Read(chunk);
            ASink(chunk);
        }
    }
    transaction.Commit();
    return true;
}

// 4 shifted left by 40 is 4 × 2^40 = 4,398,046,511,104 bytes.
qint64 TVqPgBlobStream::MaxSize() {
    // A large object holds up to 4 TB.
    return 4LL << 40;
}
