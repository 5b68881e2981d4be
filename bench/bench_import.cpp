// The import engine on many records (PAWN_BENCH_IMPORT_RECORDS, 20,000 unless set), on SQLite
// and (when PAWN_TEST_PG_HOST names a server) on PostgreSQL: the first pass staging a file, the
// second pass making a customer, a ticket and an item of each staged record, one transaction
// per record, and as yardstick a bare loop inserting a ticket and an item per record, one
// transaction each, with prepared QSqlQuery statements on the same driver. Each reports
// records per second of wall-clock time, and how far the heap grew at the peak of a pass
// (heap_MB), with the engine's staging list closed.
//
// The whole path (BM_AdminImportFile): a Leads Online text file and a PawnMaster dBASE table of
// PAWN_BENCH_IMPORT_FILE_RECORDS records (100,000 unless set), and each at a tenth of that
// size, through pawn-admin import: records per second of each pass as pawn-admin reports them,
// and pawn-admin's peak memory (peak_MB).
#include "PawnImportFormat.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "dmKDVRecImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <shapefil.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Points AEngine at the import format configured on ASite. Its staging list is closed, as an
// importer without a window has it: the list a window shows holds every staged row.
void PrepareEngine(TdtmKDVRecImport& AEngine, TSeededSite& ASite) {
    AEngine.PendingImports.Close();
    AEngine.xsMBINO = fmt::Shop;
    AEngine.xsFormatFK = fmt::Configure(ASite.Db());
}

void BM_ImportFirstPass(benchmark::State& AState, TVqEngine AEngine) {
    auto site = MakeSite(AEngine, AState);
    if (!site)
        return;
    const int n = Records();
    TdtmKDVRecImport engine;
    PrepareEngine(engine, *site);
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
    PrepareEngine(engine, *site);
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

// --- The whole path: a shop's file through pawn-admin import -------------------------------

// Records of the files (PAWN_BENCH_IMPORT_FILE_RECORDS, 100,000 unless set); each is also
// imported at a tenth of its size, so that memory can be compared.
int FileRecords() {
    const int n = qEnvironmentVariableIntValue("PAWN_BENCH_IMPORT_FILE_RECORDS");
    return n > 0 ? n : 100000;
}

// The value of the package's column AColumn in record ANo.
QString FileValue(const QString& AColumn, int ANo) {
    const QString column = AColumn.toLower();
    const QDate day = QDate(2026, 1, 1).addDays(ANo % 300);
    if (column == u"store_id")
        return QStringLiteral("S-1");
    if (column == u"ticket_no" || column == u"ticketno")
        return fmt::Control(ANo);
    if (column == u"transaction_date")
        return day.toString(QStringLiteral("M/d/yyyy")) + QStringLiteral(" 10:30:00 AM");
    if (column == u"trandate")
        return day.toString(QStringLiteral("yyyyMMdd"));
    if (column == u"trantime")
        return QStringLiteral("10:30");
    if (column == u"last_name" || column == u"lastname")
        return fmt::LastName(ANo);
    if (column == u"first_name" || column == u"firstname")
        return QStringLiteral("PAT");
    if (column == u"brand")
        return QStringLiteral("ACME");
    if (column == u"serial_no" || column == u"serialno")
        return QStringLiteral("SN") + QString::number(ANo);
    return QString();
}

// Writes the package's file of ARecords records into AFolder; its path.
QString WriteFile(TVqSQLDatabase& ADb, const QString& APackage, const QString& AFolder,
                  int ARecords) {
    QStringList columns;
    for (const QVariantList& row :
         ADb.RunPrepared(QStringLiteral("SELECT e.ImportFieldName FROM ImpCfgElement e JOIN "
                                        "ImpCfgFormat f ON f.UniqueKey = e.FKFormat WHERE "
                                        "f.ExportingDescription = :p ORDER BY e.ImportFieldName"),
                         {APackage})
             .Rows)
        columns.append(row[0].toString());
    const bool dbf = APackage == u"PawnMaster";
    const QString path =
        QStringLiteral("%1/%2-%3.%4")
            .arg(AFolder, dbf ? QStringLiteral("pawnmaster") : QStringLiteral("leadsonline"))
            .arg(ARecords)
            .arg(dbf ? QStringLiteral("dbf") : QStringLiteral("txt"));
    if (!dbf) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write((columns.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
        for (int no = 1; no <= ARecords; ++no) {
            QStringList values;
            for (const QString& column : columns)
                values.append(FileValue(column, no));
            file.write((values.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
        }
        return path;
    }
    DBFHandle table = DBFCreate(QFile::encodeName(path).constData());
    for (const QString& column : columns)
        DBFAddField(table, column.toLatin1().constData(), FTString, 20, 0);
    for (int no = 1; no <= ARecords; ++no)
        for (int c = 0; c < columns.size(); ++c)
            DBFWriteStringAttribute(table, no - 1, c,
                                    FileValue(columns[c], no).toLatin1().constData());
    DBFClose(table);
    return path;
}

// Runs pawn-admin with AArguments; its output, and its peak memory in MB.
QString RunAdmin(const QStringList& AArguments, double& APeakMb) {
    QList<QByteArray> arguments{QByteArray(PAWN_ADMIN_PATH)};
    for (const QString& argument : AArguments)
        arguments.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    QByteArray output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    ::close(pipe[0]);
    if (spawned != 0)
        return QString();
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    APeakMb = double(usage.ru_maxrss) / 1024.0;
    return QString::fromUtf8(output);
}

void BM_AdminImportFile(benchmark::State& AState, TVqEngine AEngine, const char* APackage) {
    auto site = MakeSite(AEngine, AState);
    if (!site)
        return;
    const int n = AState.range(0) == 0 ? FileRecords() / 10 : FileRecords();
    const QString package = QLatin1String(APackage);
    site->Db().ExecSQL(QStringLiteral("INSERT INTO IMPCFGBUSINESS (UNIQUEKEY, MBINO, BUSINESSNAME, "
                                      "FKFormat, StoreId) SELECT 'BENCHSHOP', :m, 'Test Pawn', "
                                      "UniqueKey, 'S-1' FROM ImpCfgFormat WHERE "
                                      "ExportingDescription = :p"),
                       {fmt::Shop, package});
    const QString file = WriteFile(site->Db(), package, site->Dir(), n);
    // pawn-admin has sessions of its own; this process's would hold the SQLite file's locks.
    TVqSQLDatabase::ReleaseIdleSessions(0);
    for (auto _ : AState) {
        double peakMb = 0;
        const QString output = RunAdmin({QStringLiteral("import"), QStringLiteral("--config"),
                                         site->ConfigFile(), QStringLiteral("--format"), package,
                                         QStringLiteral("--shop"), fmt::Shop, file},
                                        peakMb);
        static const QRegularExpression figures(QStringLiteral(
            "(\\d+) imported, .*\\n.*staged in .* \\((\\d+) records/s\\), imported in "
            ".* \\((\\d+) records/s\\)"));
        const QRegularExpressionMatch found = figures.match(output);
        if (!found.hasMatch() || found.captured(1).toInt() != n) {
            AState.SkipWithError(output.right(500).toStdString().c_str());
            return;
        }
        const double staging = found.captured(2).toDouble();
        const double importing = found.captured(3).toDouble();
        AState.SetIterationTime(n / staging + n / importing);
        AState.counters["stage_rec/s"] = staging;
        AState.counters["import_rec/s"] = importing;
        AState.counters["peak_MB"] = peakMb;
    }
    AState.counters["records"] = n;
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

// A tenth of the file's records (0), then all of them (1).
#define FILE_BENCH(engine, value, name, package)                                                   \
    BENCHMARK_CAPTURE(BM_AdminImportFile, engine##_##name, value, package)                         \
        ->Arg(0)                                                                                   \
        ->Arg(1)                                                                                   \
        ->Iterations(1)                                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kSecond)

FILE_BENCH(sqlite, TVqEngine::SQLite, leadsonline, "Leads Online");
FILE_BENCH(sqlite, TVqEngine::SQLite, pawnmaster, "PawnMaster");
FILE_BENCH(postgres, TVqEngine::PostgreSQL, leadsonline, "Leads Online");
FILE_BENCH(postgres, TVqEngine::PostgreSQL, pawnmaster, "PawnMaster");
} // namespace

int main(int argc, char** argv) {
    FixProcessTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
