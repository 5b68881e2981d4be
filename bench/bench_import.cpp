// The import engine on many records (PAWN_BENCH_IMPORT_RECORDS, 20,000 unless set), on SQLite
// and (when PAWN_TEST_PG_HOST names a server) on PostgreSQL: the first pass staging a file, the
// second pass making a customer, a ticket and an item of each staged record, one transaction
// per record, and as yardstick a bare loop inserting a ticket and an item per record, one
// transaction each, with prepared QSqlQuery statements on the same driver. Each reports
// records per second of wall-clock time, and how far the heap grew at the peak of a pass
// (heap_MB). The engine's staging list (PendingImports) is closed, as an importer without a
// window has it: the list a window shows holds every staged row.
#include "PawnImportFormat.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "dmKDVRecImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>

namespace {
namespace fmt = pawn_import_format;

int Records() {
    const int n = qEnvironmentVariableIntValue("PAWN_BENCH_IMPORT_RECORDS");
    return n > 0 ? n : 20000;
}

// A seeded site of AEngine with the import format. A seeded site takes its engine from the
// test setting and names its configuration file for the whole process, so one lives at a time.
std::unique_ptr<TSeededSite> MakeSite(TVqEngine AEngine, benchmark::State& AState) {
    if (AEngine == TVqEngine::PostgreSQL && qEnvironmentVariableIsEmpty("PAWN_TEST_PG_HOST")) {
        AState.SkipWithError("PAWN_TEST_PG_HOST not set");
        return nullptr;
    }
    qputenv("PAWN_TEST_ENGINE", AEngine == TVqEngine::SQLite ? "sqlite" : "postgres");
    return std::make_unique<TSeededSite>();
}

// The heap in use now, in bytes: small blocks and blocks mapped on their own, less what SQLite
// holds (its page cache, which fills up to its set size as the engine reads more pages, on a
// larger site more of them).
qint64 HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd) - sqlite3_memory_used();
}

// How far the heap in use grows at its peak while AWork runs a pass of AEngine, in MB: sampled
// at each record the engine reports.
double PeakHeapGrowthMb(TdtmKDVRecImport& AEngine, const std::function<void()>& AWork) {
    const qint64 before = HeapInUse();
    qint64 peak = before;
    AEngine.SetOnProgress([&](TdtmKDVRecImport&) { peak = std::max(peak, HeapInUse()); });
    AWork();
    AEngine.SetOnProgress(nullptr);
    peak = std::max(peak, HeapInUse());
    return double(peak - before) / (1024.0 * 1024.0);
}

// After the iterations, each of ARecords records.
void Report(benchmark::State& AState, int ARecords) {
    AState.counters["records"] = ARecords;
    AState.counters["records/s"] = benchmark::Counter(
        double(ARecords) * double(AState.iterations()), benchmark::Counter::kIsRate);
}

void BM_ImportFirstPass(benchmark::State& AState, TVqEngine AEngine) {
    auto site = MakeSite(AEngine, AState);
    if (!site)
        return;
    const int n = Records();
    TdtmKDVRecImport engine;
    engine.PendingImports.Close();
    engine.xsMBINO = fmt::Shop;
    engine.xsFormatFK = fmt::Configure(site->Db());
    for (auto _ : AState) {
        site->Exec("DELETE FROM PawnImportStaging");
        auto file = fmt::File(1, n);
        QElapsedTimer timer;
        timer.start();
        AState.counters["heap_MB"] = PeakHeapGrowthMb(engine, [&] {
            if (!engine.ProcessImportFile(*file))
                AState.SkipWithError("the file was not staged");
        });
        AState.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    Report(AState, n);
}

void BM_ImportSecondPass(benchmark::State& AState, TVqEngine AEngine) {
    auto site = MakeSite(AEngine, AState);
    if (!site)
        return;
    const int n = Records();
    TdtmKDVRecImport engine;
    engine.PendingImports.Close();
    engine.xsMBINO = fmt::Shop;
    engine.xsFormatFK = fmt::Configure(site->Db());
    int first = 1;
    for (auto _ : AState) {
        auto file = fmt::File(first, n);
        first += n;
        engine.ProcessImportFile(*file);
        QElapsedTimer timer;
        timer.start();
        AState.counters["heap_MB"] =
            PeakHeapGrowthMb(engine, [&] { engine.ProcessPendingImports(); });
        const qint64 elapsed = timer.nsecsElapsed();
        if (QueryScalar(site->Db(), "SELECT COUNT(*) FROM PawnImportStaging").toInt() != 0)
            AState.SkipWithError("records stayed staged");
        AState.SetIterationTime(double(elapsed) / 1e9);
    }
    Report(AState, n);
}

std::string failure(const QSqlQuery& ATicket, const QSqlQuery& AItem) {
    return (ATicket.lastError().text() + u' ' + AItem.lastError().text()).toStdString();
}

void BM_BareTicketInsert(benchmark::State& AState, TVqEngine AEngine) {
    auto site = MakeSite(AEngine, AState);
    if (!site)
        return;
    const int n = Records();
    QSqlDatabase db = site->Db().Handle();
    QSqlQuery ticket(db), item(db);
    if (!ticket.prepare("INSERT INTO PAWN_FRM (PAWNTICKNO, BORSKBID, BBUSINESS, CONTROLNO, "
                        "TRANSDATE, ORSKID, LNAME, FNAME, ENTERD, ENTERT, ENTERBY, UNIQUEKEY) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") ||
        !item.prepare("INSERT INTO PAWN_PRP (PAWNTICKNO, TRANSDATE, BRAND, HOLDFLAG, UNIQUEKEY) "
                      "VALUES (?, ?, ?, 0, ?)")) {
        AState.SkipWithError(failure(ticket, item).c_str());
        return;
    }
    int first = 1;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        for (int no = first; no < first + n; ++no) {
            const QString number = QStringLiteral("BENCH%1").arg(no, 10, 10, QLatin1Char('0'));
            const QDateTime day(QDate(2026, 1, 1).addDays(no % 300), QTime(0, 0));
            db.transaction();
            for (const QVariant& value :
                 QVariantList{number, fmt::Shop, "Test Pawn", fmt::Control(no), day, "MNI",
                              fmt::LastName(no), "PAT", day, "09:00", "IMPORT", NewUniqueKey()})
                ticket.addBindValue(value);
            for (const QVariant& value : QVariantList{number, day, "ACME", NewUniqueKey()})
                item.addBindValue(value);
            if (!ticket.exec() || !item.exec() || !db.commit()) {
                AState.SkipWithError(failure(ticket, item).c_str());
                return;
            }
        }
        const qint64 elapsed = timer.nsecsElapsed();
        first += n;
        AState.SetIterationTime(double(elapsed) / 1e9);
    }
    Report(AState, n);
}

#define IMPORT_BENCH(function, engine, value)                                                      \
    BENCHMARK_CAPTURE(function, engine, value)                                                     \
        ->Iterations(1)                                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)

IMPORT_BENCH(BM_ImportFirstPass, sqlite, TVqEngine::SQLite);
IMPORT_BENCH(BM_ImportSecondPass, sqlite, TVqEngine::SQLite);
IMPORT_BENCH(BM_BareTicketInsert, sqlite, TVqEngine::SQLite);
IMPORT_BENCH(BM_ImportFirstPass, postgres, TVqEngine::PostgreSQL);
IMPORT_BENCH(BM_ImportSecondPass, postgres, TVqEngine::PostgreSQL);
IMPORT_BENCH(BM_BareTicketInsert, postgres, TVqEngine::PostgreSQL);
} // namespace

int main(int argc, char** argv) {
    FixProcessTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
