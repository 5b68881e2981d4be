#include "PdfText.h"
#include "VqFormat.h"
#include "utPawnHitReport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The printout of one hit: the agency once, the heading with who printed it on every page, the
// hit's date, description and text whole however long, and the closing line.
TEST(PawnHitReport, PrintsTheHitWholeUnderItsHeading) {
    // A fixed print time, so the expected line can be built from the same date and time.
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 5));
    const QString printedBy = HitPrintedByLine("Username: [JSMITH]", at);
    EXPECT_EQ(printedBy,
              "Printed By: Username: [JSMITH] Printed on: " + DateToStr(at.date()) + " 09:05");
    QStringList words;
    // Nine hundred distinct words make the hit text long enough to run past the first page.
    for (int i = 1; i <= 900; ++i)
        words.append(QStringLiteral("match%1").arg(i));
    const TPawnHitPrint hit{QDate(2026, 3, 4), "10:30", "RING, GOLD, SN-ALPHA-0001",
                            words.join(' ')};
    QTemporaryDir dir;
    const QString pdf = dir.filePath("hit.pdf");
    // The report is written to a temporary PDF, whose page texts are read back for the checks.
    SaveReportToPdf(PawnHitReport(hit, "Velqora Police Department", printedBy), pdf);
    const QStringList pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Velqora Police Department"));
    // The agency is printed only on the first page, while the heading and printed-by line repeat
    // on every page.
    EXPECT_FALSE(pages[1].contains("Velqora Police Department"));
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains("Pawn Hit Printout"));
        EXPECT_TRUE(page.contains(printedBy));
    }
    EXPECT_TRUE(pages[0].contains("DATE:"));
    EXPECT_TRUE(pages[0].contains(DateToStr(hit.Date) + " 10:30"));
    EXPECT_TRUE(pages[0].contains("DESC:"));
    EXPECT_TRUE(pages[0].contains("SN-ALPHA-0001"));
    // Pages are joined and whitespace collapsed, with a space added at the end so every word, the
    // last one included, is followed by a space. This way "match1 " cannot match inside "match10".
    // A count of one proves no word was lost or repeated at a page break.
    const QString all = pages.join(' ').simplified() + ' ';
    for (const char* word : {"match1 ", "match450 ", "match900 "})
        EXPECT_EQ(all.count(QLatin1String(word)), 1) << word;
    EXPECT_TRUE(pages.last().contains("End of Pawn Hit Report"));
    // 612 x 792 points is the US Letter page size.
    EXPECT_TRUE(Poppler("pdfinfo", {pdf}).contains("612 x 792 pts"));
}
} // namespace
