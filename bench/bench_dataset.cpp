// Opening a 1000-row, 20-column query into a dataset and walking it, against running the same
// statement with a bare QSqlQuery, on SQLite and (when PAWN_TEST_PG_HOST names a server) on
// PostgreSQL.
#include "BareQuery.h"
#include "TestSite.h"
#include "VqFormat.h"
#include "VqMSAccess.h"
#include "VqSqlText.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// The bare benchmark passes this text through the site's dialect Rewrite before running it, so the
// table hint never reaches the engine as written.
const char Statement[] = "SELECT * FROM BENCH (readuncommitted) ORDER BY UniqueKey";

// In columns 1 to 19, multiples of 5 are timestamps and other multiples of 3 are doubles; 15
// counts as a timestamp because 5 is tested first. With the key that gives 20 columns: 3 dates, 5
// numbers, 11 strings and the key.
std::unique_ptr<TTestSite> MakeSite(TVqEngine AEngine) {
    auto site = std::make_unique<TTestSite>(AEngine);
    QStringList columns{"UniqueKey VARCHAR(22) PRIMARY KEY"};
    for (int c = 1; c < 20; ++c)
        columns << (c % 5 == 0   ? QStringLiteral("D%1 TIMESTAMP").arg(c)
                    : c % 3 == 0 ? QStringLiteral("N%1 DOUBLE PRECISION").arg(c)
                                 : QStringLiteral("S%1 VARCHAR(30)").arg(c));
    site->Exec("CREATE TABLE BENCH (" + columns.join(", ") + ")");
    // All 1000 inserts share one transaction, which is committed once at the end.
    TVqTransaction t(site->Db());
    for (int r = 0; r < 1000; ++r) {
        // Keys are zero-padded to six digits, such as K000042, so the ORDER BY on UniqueKey
        // follows the row number.
        QStringList values{QStringLiteral("'K%1'").arg(r, 6, 10, QLatin1Char('0'))};
        for (int c = 1; c < 20; ++c)
            // Every date differs, as transaction and birth dates do.
            values << (c % 5 == 0   ? QuotedStr(QDateTime(QDate(2015, 1, 1).addDays(r + c),
                                                          QTime(10, r % 60))
                                                    .toString("yyyy-MM-dd HH:mm:ss"))
                       : c % 3 == 0 ? QString::number(r * 1.25)
                                    : QStringLiteral("'TEXT %1 %2'").arg(r).arg(c));
        site->Exec("INSERT INTO BENCH VALUES (" + values.join(", ") + ")");
    }
    t.Commit();
    return site;
}

// One site per engine, made on first use and freed before the application object.
std::unique_ptr<TTestSite> Sites[2];

TTestSite* Site(TVqEngine AEngine) {
    // Slot 0 holds the SQLite site and slot 1 the PostgreSQL one, so each engine's table is built
    // only once for both of its benchmarks.
    auto& site = Sites[AEngine == TVqEngine::SQLite ? 0 : 1];
    if (!site)
        site = MakeSite(AEngine);
    return site.get();
}

bool Available(TVqEngine AEngine, benchmark::State& AState) {
    // PostgreSQL runs are skipped rather than failed when no server is named.
    if (AEngine == TVqEngine::PostgreSQL && qEnvironmentVariableIsEmpty("PAWN_TEST_PG_HOST")) {
        AState.SkipWithError("PAWN_TEST_PG_HOST not set");
        return false;
    }
    return true;
}

void BM_DataSetOpenAndWalk(benchmark::State& AState, TVqEngine AEngine) {
    if (!Available(AEngine, AState))
        return;
    TVqSQLDatabase& db = Site(AEngine)->Db();
    TVqMSQuery q;
    q.SetConnection(&db);
    q.SetSQLText(Statement);
    for (auto _ : AState) {
        q.Close();
        q.Open();
        // Each row's fields are read through the dataset, so the walk costs what reading every
        // value does, not just moving the cursor.
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i)
                benchmark::DoNotOptimize(q.Fields(i)->Value());
    }
    // Items are 1000 rows times the iterations, which makes the two modes comparable per row.
    AState.SetItemsProcessed(AState.iterations() * q.RecordCount());
}

void BM_BareQuery(benchmark::State& AState, TVqEngine AEngine) {
    if (!Available(AEngine, AState))
        return;
    TVqSQLDatabase& db = Site(AEngine)->Db();
    // The statement is rewritten once, outside the loop, so only executing and reading it is
    // timed.
    const QString sql = db.Dialect().Rewrite(Statement);
    int rows = 0;
    for (auto _ : AState)
        rows = RunBareQuery(db.Handle(), sql);
    AState.SetItemsProcessed(AState.iterations() * rows);
}

BENCHMARK_CAPTURE(BM_DataSetOpenAndWalk, sqlite, TVqEngine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQuery, sqlite, TVqEngine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataSetOpenAndWalk, postgres, TVqEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQuery, postgres, TVqEngine::PostgreSQL)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    FixProcessTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& site : Sites)
        site.reset();
    return 0;
}
