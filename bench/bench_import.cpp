// The import engine on many records (PAWN_BENCH_IMPORT_RECORDS, 20,000 unless set), on SQLite
// and (when PAWN_TEST_PG_HOST names a server) on PostgreSQL: the first pass staging a file, the
// second pass making a customer, a ticket and an item of each staged record, one transaction
// per record, and as yardstick a bare loop inserting a ticket and an item per record, one
// transaction each, with prepared QSqlQuery statements on the same driver. Each reports
// records per second of wall-clock time, and how far the process's memory grew at the peak of
// a pass (peak_MB).
#include "PawnImportFormat.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "dmKDVRecImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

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

// A figure of this process from /proc/self/status, in kB ("VmRSS", "VmHWM").
qint64 StatusKb(const QByteArray& AName) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AName + ':'))
            return line.mid(AName.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// How much the process's memory grows at its peak while AWork runs, in MB: the peak is reset
// first (Linux keeps it per process), so the figure is the pass's own.
double PeakGrowthMb(const std::function<void()>& AWork) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 before = StatusKb("VmRSS");
    AWork();
    return double(StatusKb("VmHWM") - before) / 1024.0;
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
    engine.xsMBINO = fmt::Shop;
    engine.xsFormatFK = fmt::Configure(site->Db());
    for (auto _ : AState) {
        site->Exec("DELETE FROM PawnImportStaging");
        auto file = fmt::File(1, n);
        QElapsedTimer timer;
        timer.start();
        AState.counters["peak_MB"] = PeakGrowthMb([&] {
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
    engine.xsMBINO = fmt::Shop;
    engine.xsFormatFK = fmt::Configure(site->Db());
    int first = 1;
    for (auto _ : AState) {
        auto file = fmt::File(first, n);
        first += n;
        engine.ProcessImportFile(*file);
        QElapsedTimer timer;
        timer.start();
        AState.counters["peak_MB"] = PeakGrowthMb([&] { engine.ProcessPendingImports(); });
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
