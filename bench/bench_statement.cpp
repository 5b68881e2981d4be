// What the data layer does to a search statement before the engine sees it: the dialect
// rewrite and the parameter markers (PrepareSqlText), for the ticket list's property search
// on each engine. Every new search pays this once, on top of the engine's own preparation.
#include "VqSchema.h"
#include "VqSqlDialect.h"
#include "VqSqlStatement.h"

#include <benchmark/benchmark.h>

namespace {
const QString SearchStatement = QStringLiteral(
    "SELECT TOP 1000  PAWNTICKNO, BORSKBID, BBUSINESS, CONTROLNO, TRANSDATE, TRANSTIME, "
    "TRANSTYPE, ORSKID, LNAME, FNAME, MNAME, TITLE, DOB, RACE, SEX, ENTERD, ENTERT, ENTERBY, "
    "UNIQUEKEY,\n(SELECT MIN(HITSTATUS) FROM PAWN_HIT (readuncommitted) WHERE "
    "PAWN_HIT.PAWNREPNO = PAWN_FRM.PAWNTICKNO) - 108001 AS STATUS_INDEX\nFROM PAWN_FRM "
    "(readuncommitted)\nWHERE\n((/*PAWN_PRP*/PAWNTICKNO = ANY (SELECT PAWNTICKNO FROM PAWN_PRP "
    "WHERE ((SERNO LIKE :serial)))))\nORDER BY PAWNTICKNO, TRANSDATE, TRANSTIME, UNIQUEKEY");

void BM_PrepareSqlText(benchmark::State& AState, TVqEngine AEngine) {
    // The site's table keys, as a connection's dialect has them.
    const TVqSqlDialect dialect(
        AEngine, [](const QString& ATable) { return TVqSchema::Current().TableKey(ATable); });
    for (auto _ : AState)
        benchmark::DoNotOptimize(PrepareSqlText(dialect, SearchStatement));
}
} // namespace

BENCHMARK_CAPTURE(BM_PrepareSqlText, sqlite, TVqEngine::SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PrepareSqlText, postgres, TVqEngine::PostgreSQL)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
