// Adding and reading a 200 MB attachment on each engine (0 SQLite, 1 PostgreSQL): MiB/s and how
// far the heap grows at its peak (heap_MB), next to a bare loop that writes or reads the same
// 512,000-byte chunks straight through the engine's library. The store should keep at least 70%
// of the bare rate, and its heap should not grow with the file.
#include "TestSite.h"
#include "VqPgQuery.h"
#include "dmAttachments.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <libpq/libpq-fs.h>
#include <malloc.h>
#include <sqlite3.h>

namespace {
// 200 << 20 is 209,715,200 bytes, which is 200 MiB. Every benchmark moves exactly this many bytes,
// and Report divides it by 1024 * 1024 to credit 200 MiB to each iteration.
constexpr qint64 FileSize = 200LL << 20;
// The bare loops use the store's own chunk size so the two compare like for like. The last chunk
// is cut with std::min: at 512,000 bytes that is 409 full chunks and then one of 307,200 bytes.
constexpr qint64 Chunk = TdtmAttachments::ChunkSize;

// Only differences of this figure are used, so memory the process already held before a pass does
// not count toward heap_MB.
qint64 HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Argument 0 picks SQLite; any other value, here 1, picks PostgreSQL.
TVqEngine EngineOf(const benchmark::State& AState) {
    return AState.range(0) == 0 ? TVqEngine::SQLite : TVqEngine::PostgreSQL;
}

// A site with the attachment table, a 200 MB file of noise, and the store over them.
struct TFixture {
    // The schema comes first so the attachment table exists before the store is pointed at it. The
    // file is written here, in the constructor, so making it stays outside every timed loop.
    explicit TFixture(TVqEngine AEngine) : Site(AEngine) {
        Site.CreateSchema();
        File = Dir.filePath("big.bin");
        QFile file(File);
        file.open(QIODevice::WriteOnly);
        // A 1 MiB block is written 200 times, which gives exactly FileSize because FileSize is a
        // whole number of blocks.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 7919 % 251);
        for (qint64 left = FileSize; left > 0; left -= block.size())
            file.write(block);
        // Every record the fixture creates hangs off the foreign key value BENCH in
        // PawnAttachments.
        Store.SetConnection(&Site.Db());
        Store.SetTableName("PawnAttachments");
        Store.SetAttachedToFKeyFields("PawnTickNo");
        Store.SetAttachedToFKey("BENCH");
    }
    // The new record and its content are committed in one transaction. The key is returned so a
    // later read can find the record.
    QString Add(const TVqProgressEvent& AProgress) {
        TVqTransaction transaction(Site.Db());
        const QString key = Store.CreateAttachmentRecord();
        Store.LoadAttachmentFromFile(key, File, AProgress);
        transaction.Commit();
        return key;
    }

    TTestSite Site;
    QTemporaryDir Dir;
    QString File;
    TdtmAttachments Store;
};

// The rate counter is iteration-invariant, so the library multiplies 200 MiB by the iteration
// count and divides by the elapsed real time: 3 iterations in 6 s show 100 MiB/s.
void Report(benchmark::State& AState, double APeakMb) {
    AState.counters["heap_MB"] = APeakMb;
    AState.counters["MiB/s"] = benchmark::Counter(double(FileSize) / (1024.0 * 1024.0),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StoreAdd(benchmark::State& AState) {
    // Each iteration adds a fresh record, so the table gains one 200 MiB attachment per iteration.
    TFixture fixture(EngineOf(AState));
    double peakMb = 0;
    for (auto _ : AState) {
        const qint64 before = HeapInUse();
        qint64 peak = before;
        // The heap is sampled at each progress report. peakMb keeps the largest growth over all
        // iterations, measured from that iteration's starting level.
        fixture.Add([&](int, const QString&) { peak = std::max(peak, HeapInUse()); });
        peakMb = std::max(peakMb, double(peak - before) / (1024.0 * 1024.0));
    }
    Report(AState, peakMb);
}

void BM_StoreRead(benchmark::State& AState) {
    TFixture fixture(EngineOf(AState));
    // One attachment is stored untimed, with an empty progress callback. Every iteration reads
    // that same key back and overwrites out.bin.
    const QString key = fixture.Add({});
    const QString out = fixture.Dir.filePath("out.bin");
    double peakMb = 0;
    for (auto _ : AState) {
        const qint64 before = HeapInUse();
        qint64 peak = before;
        fixture.Store.SaveAttachmentToFile(
            key, out, [&](int, const QString&) { peak = std::max(peak, HeapInUse()); });
        peakMb = std::max(peakMb, double(peak - before) / (1024.0 * 1024.0));
    }
    Report(AState, peakMb);
}

// The same chunks straight through the engine's library, with no progress and no store: what
// the driver can do at best. Adding writes them from memory; reading writes them to a file the
// way the store's read does (beside the target, synced and put in its place).
void BM_BareAdd(benchmark::State& AState) {
    TFixture fixture(EngineOf(AState));
    TVqSQLDatabase& db = fixture.Site.Db();
    // The chunk is one buffer reused for every write, so the bare add costs no reading from disk.
    const QByteArray chunk(Chunk, 'x');
    for (auto _ : AState) {
        TVqTransaction transaction(db);
        const QString key = fixture.Store.CreateAttachmentRecord();
        if (db.Engine() == TVqEngine::SQLite) {
            // sqlite3_blob_write cannot change a blob's size, so the row first gets a zero-filled
            // blob of FileSize bytes, which the loop then fills in.
            db.ExecSQL("UPDATE PawnAttachments SET Attachment = zeroblob(:n) WHERE UniqueKey = :k",
                       {FileSize, key});
            // The incremental blob API finds a value by its rowid, so the row is looked up by its
            // key.
            const qint64 row = db.RunPrepared("SELECT rowid FROM PawnAttachments WHERE "
                                              "UniqueKey = :k",
                                              {key})
                                   .Rows[0][0]
                                   .toLongLong();
            const QVariant handle = db.Handle().driver()->handle();
            // The driver's handle is a QVariant holding a sqlite3 pointer; constData points at
            // that pointer, so it is dereferenced once.
            sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
            sqlite3_blob* blob = nullptr;
            // The flag 1 opens the blob for writing. Offsets are passed as int, which holds
            // because FileSize is below 2^31.
            sqlite3_blob_open(sqlite, "main", "PawnAttachments", "Attachment", row, 1, &blob);
            for (qint64 done = 0; done < FileSize; done += Chunk)
                sqlite3_blob_write(blob, chunk.constData(), int(std::min(Chunk, FileSize - done)),
                                   int(done));
            sqlite3_blob_close(blob);
        } else {
            PGconn* pg = PgConnection(db.Handle());
            // Large object descriptors in libpq are valid only inside a transaction, which is why
            // the surrounding TVqTransaction must be open before lo_open.
            const Oid object = lo_creat(pg, INV_READ | INV_WRITE);
            const int fd = lo_open(pg, object, INV_WRITE);
            for (qint64 done = 0; done < FileSize; done += Chunk)
                lo_write(pg, fd, chunk.constData(), size_t(std::min(Chunk, FileSize - done)));
            lo_close(pg, fd);
            // The column holds the new object's Oid, passed as qlonglong so the unsigned 32-bit id
            // keeps its value.
            db.ExecSQL("UPDATE PawnAttachments SET Attachment = :o WHERE UniqueKey = :k",
                       {qlonglong(object), key});
        }
        transaction.Commit();
    }
    // Bare loops do not sample the heap, so heap_MB is reported as 0.
    Report(AState, 0);
}

void BM_BareRead(benchmark::State& AState) {
    TFixture fixture(EngineOf(AState));
    TVqSQLDatabase& db = fixture.Site.Db();
    // The attachment is stored through the store, so the bare read meets the same stored form as
    // BM_StoreRead.
    const QString key = fixture.Add({});
    QByteArray chunk(Chunk, Qt::Uninitialized);
    for (auto _ : AState) {
        QSaveFile out(fixture.Dir.filePath("bare.bin"));
        out.open(QIODevice::WriteOnly);
        TVqTransaction transaction(db);
        // SQLite finds the value by its row; PostgreSQL keeps the object's id in the column.
        const bool sqliteSite = db.Engine() == TVqEngine::SQLite;
        // The single query returns the rowid on SQLite and the Oid on PostgreSQL; both are read as
        // a 64-bit integer.
        const qint64 row = db.RunPrepared(sqliteSite ? "SELECT rowid FROM PawnAttachments WHERE "
                                                       "UniqueKey = :k"
                                                     : "SELECT Attachment FROM PawnAttachments "
                                                       "WHERE UniqueKey = :k",
                                          {key})
                               .Rows[0][0]
                               .toLongLong();
        if (sqliteSite) {
            const QVariant handle = db.Handle().driver()->handle();
            sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
            sqlite3_blob* blob = nullptr;
            // The flag 0 opens the blob read-only.
            sqlite3_blob_open(sqlite, "main", "PawnAttachments", "Attachment", row, 0, &blob);
            for (qint64 done = 0; done < FileSize; done += Chunk) {
                const int count = int(std::min(Chunk, FileSize - done));
                sqlite3_blob_read(blob, chunk.data(), count, int(done));
                out.write(chunk.constData(), count);
            }
            sqlite3_blob_close(blob);
        } else {
            PGconn* pg = PgConnection(db.Handle());
            const int fd = lo_open(pg, Oid(row), INV_READ);
            for (qint64 done = 0; done < FileSize; done += Chunk) {
                const qint64 count = std::min(Chunk, FileSize - done);
                lo_read(pg, fd, chunk.data(), size_t(count));
                out.write(chunk.constData(), count);
            }
            lo_close(pg, fd);
        }
        transaction.Commit();
        // The saved file replaces bare.bin only once every chunk has been written, matching how
        // the store's read finishes.
        out.commit();
    }
    Report(AState, 0);
}

// Every run is fixed at 3 iterations and timed by wall clock, once for each engine argument.
BENCHMARK(BM_BareAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoreAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoreRead)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    // The application object exists before any benchmark runs, because Qt's SQL connections expect
    // a QCoreApplication.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
