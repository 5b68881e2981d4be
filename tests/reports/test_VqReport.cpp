#include "PdfText.h"
#include "ReportFixtures.h"
#include "VqErrors.h"
#include "VqReport.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Every memo line placed, in page order.
QStringList MemoLines(const TVqReportLayout& ALayout) {
    QStringList lines;
    for (const TVqReportPage& page : ALayout.Pages())
        for (const TVqPlacedElement& placed : page.Elements)
            lines += placed.Lines;
    return lines;
}

// A memo longer than three pages flows on, line after line, each line once, never below the
// footer; the title opens the first page, the summary closes the last, every page is numbered.
TEST(Report, AMemoLongerThanThreePagesFlowsOntoFurtherPages) {
    const TVqReport report = MemoReport(150);
    TVqReportLayout layout(report);
    ASSERT_TRUE(layout.LayOut());
    const QList<TVqReportPage>& pages = layout.Pages();
    ASSERT_GE(pages.size(), 4);
    const QStringList lines = MemoLines(layout);
    EXPECT_EQ(lines.filter("Paragraph ").size(), 150);
    EXPECT_TRUE(lines.first().startsWith("Paragraph 1 of"));
    EXPECT_TRUE(lines.filter("Paragraph ").last().startsWith("Paragraph 150 of"));
    EXPECT_EQ(lines.join(' ').simplified().split(' ').size(),
              report.Details[0].Elements[1].Text.simplified().split(' ').size());
    const QRectF body = report.PageSetup.PrintableMm();
    for (int p = 0; p < pages.size(); ++p) {
        for (const TVqPlacedElement& placed : pages[p].Elements) {
            if (placed.Element.Kind == TVqReportElement::TKind::Memo) {
                EXPECT_LE(placed.RectMm.bottom(), body.bottom() - 8 + 0.01) << "page " << p + 1;
            }
        }
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath("memo.pdf");
    SaveReportToPdf(report, pdf);
    const QStringList text = PdfPages(pdf);
    ASSERT_EQ(text.size(), pages.size());
    EXPECT_TRUE(text.first().contains("MEMO REPORT"));
    EXPECT_FALSE(text[1].contains("MEMO REPORT"));
    EXPECT_TRUE(text.last().contains("END OF MEMO REPORT"));
    for (int p = 0; p < text.size(); ++p)
        EXPECT_TRUE(text[p].contains(QString("Page %1 of %2").arg(p + 1).arg(text.size())))
            << "page " << p + 1;
    EXPECT_TRUE(Poppler("pdfinfo", {pdf}).contains("612 x 792 pts"));
}

// A4 sheets hold more lines; landscape fewer.
TEST(Report, PaperAndOrientationDecideHowMuchAPageHolds) {
    const auto pages = [](TVqPaperSize APaper, QPageLayout::Orientation AOrientation) {
        TVqReport report = MemoReport(150, APaper);
        report.PageSetup.Orientation = AOrientation;
        TVqReportLayout layout(report);
        layout.LayOut();
        return layout.Pages().size();
    };
    const qsizetype letter = pages(TVqPaperSize::Letter, QPageLayout::Portrait);
    EXPECT_LE(pages(TVqPaperSize::A4, QPageLayout::Portrait), letter);
    EXPECT_GT(pages(TVqPaperSize::Letter, QPageLayout::Landscape), letter);
    QTemporaryDir dir;
    SaveReportToPdf(MemoReport(3, TVqPaperSize::A4), dir.filePath("a4.pdf"));
    EXPECT_TRUE(Poppler("pdfinfo", {dir.filePath("a4.pdf")}).contains("(A4)"));
}

// Pages are made one at a time: laying out and printing stop where asked.
TEST(Report, LayingOutAndPrintingStopBetweenPages) {
    TVqReportLayout layout(MemoReport(150));
    EXPECT_FALSE(layout.LayOut([](int APages) { return APages < 2; }));
    EXPECT_EQ(layout.Pages().size(), 2);
    EXPECT_FALSE(layout.Done());
    ASSERT_TRUE(layout.LayOut());
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath("stopped.pdf"));
    QList<int> asked;
    EXPECT_FALSE(PrintReport(layout, writer, [&](int APage) {
        asked.append(APage);
        return APage < 3;
    }));
    EXPECT_EQ(asked, QList<int>({1, 2, 3}));
    // A report with nothing in it is one empty page.
    TVqReportLayout empty(TVqReport{});
    ASSERT_TRUE(empty.LayOut());
    EXPECT_EQ(empty.Pages().size(), 1);
    EXPECT_THROW(SaveReportToPdf(MemoReport(1), dir.filePath("no/such/folder/x.pdf")), EVqError);
}

// A page picture is 24-bit at the resolution asked for, with the text on it.
TEST(Report, APageRendersAsAPictureOfItsResolution) {
    TVqReportLayout layout(MemoReport(5));
    layout.LayOut();
    const QImage page = RenderReportPage(layout.PageSetup(), layout.Pages().first(), 1, 1, 150);
    EXPECT_EQ(page.size(), QSize(1275, 1650));
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    // The title sits inside the top margin's edge: 12.7 mm down, that is 75 dots.
    int dark = 0;
    for (int y = 70; y < 130; ++y)
        for (int x = 75; x < 600; ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
}
} // namespace
