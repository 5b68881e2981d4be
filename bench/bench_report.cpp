// Printing a redacted report: pages per second, and how far the heap grows at its peak
// (heap_MB) while the pictures of 20 and of 200 pages go to a PDF printer. Each page is made,
// printed and dropped in turn, so the figure should not grow with the pages.
#include "ReportFixtures.h"
#include "VqRedactionLib.h"

#include <QApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
qint64 HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void BM_RedactedPrint(benchmark::State& AState) {
    const int wanted = int(AState.range(0));
    // About 36 paragraphs of two lines fill a Letter page of the memo report.
    TVqReportLayout layout(MemoReport(wanted * 36));
    layout.LayOut();
    QWidget area;
    TVqRedactor redactor(&area);
    redactor.SetReport(&layout);
    redactor.LoadPages();
    redactor.AddRectangle({100, 100}, {600, 300});
    QTemporaryDir dir;
    double peakMb = 0;
    for (auto _ : AState) {
        QPdfWriter writer(dir.filePath("redacted.pdf"));
        writer.setResolution(TVqRedactor::Dpi);
        const qint64 before = HeapInUse();
        qint64 peak = before;
        redactor.OnPrintProgress = [&](unsigned, unsigned) {
            peak = std::max(peak, HeapInUse());
            return true;
        };
        if (!redactor.Print(writer))
            AState.SkipWithError("the print stopped");
        peakMb = std::max(peakMb, double(peak - before) / (1024.0 * 1024.0));
    }
    AState.counters["pages"] = redactor.PageCount();
    AState.counters["heap_MB"] = peakMb;
    AState.counters["pages/s"] = benchmark::Counter(double(redactor.PageCount()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RedactedPrint)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
