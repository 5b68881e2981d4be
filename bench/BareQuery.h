#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

// Runs an engine statement with a bare forward-only QSqlQuery and reads every value of every
// row, as the benchmarks' yardstick; the number of rows, or -1 when the statement failed.
inline int RunBareQuery(const QSqlDatabase& ASession, const QString& ASql) {
    QSqlQuery q(ASession);
    q.setForwardOnly(true);
    if (!q.exec(ASql))
        return -1;
    const int n = q.record().count();
    int rows = 0;
    while (q.next()) {
        ++rows;
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(q.value(i));
    }
    return rows;
}
