#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportFixtures.h"
#include "ScriptedPrompts.h"
#include "ShortcutClashes.h"
#include "VqRedactionLib.h"
#include "fmReportPreview.h"
#include "fraReportPreviewer.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The previewer in its window, on a memo report of several pages.
class Previewer : public ::testing::Test {
protected:
    Previewer() {
        Window.resize(900, 700);
        Window.show();
        Frame = Window.fraReportPreviewer;
        Frame->SetReport(MemoReport(150));
        Pages = int(Frame->Layout()->Pages().size());
    }
    QLineEdit* Box(const char* AName) { return Frame->findChild<QLineEdit*>(AName); }
    void Type(const char* ABox, const QString& AText) {
        QLineEdit* box = Box(ABox);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, AText);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QLabel* PageImage() const { return Frame->findChild<QLabel*>("RedactionPageImage"); }
    void Drag(const QPoint& AFrom, const QPoint& ATo) {
        QTest::mousePress(PageImage(), Qt::LeftButton, {}, AFrom);
        QTest::mouseMove(PageImage(), ATo);
        QTest::mouseRelease(PageImage(), Qt::LeftButton, {}, ATo);
    }
    // How many of the dots in ARect of APicture are dark.
    static int Dark(const QImage& APicture, const QRect& ARect) {
        int dark = 0;
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                dark += qGray(APicture.pixel(x, y)) < 128;
        return dark;
    }

    TScriptedPrompts Prompts;
    TfrmReportPreview Window;
    TfraReportPreviewer* Frame = nullptr;
    int Pages = 0;
};

TEST_F(Previewer, ZoomAndPageCommands) {
    EXPECT_EQ(Window.windowTitle(), "Report Preview");
    ASSERT_GE(Pages, 4);
    EXPECT_TRUE(Frame->actZoomWhole->isChecked());
    EXPECT_TRUE(Frame->actClose->isVisible());
    // A typed zoom releases the three zoom buttons; one of them presses its own again.
    Type("edtZoomPercentage", "250");
    EXPECT_EQ(Frame->ZoomPercentage(), 250);
    EXPECT_EQ(Box("edtZoomPercentage")->text(), "250 %");
    for (QAction* a : {Frame->actZoomWhole, Frame->actZoomWidth, Frame->actZoom100Percent})
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    // Letters are not taken; nothing typed reads as 100.
    Type("edtZoomPercentage", "abc");
    EXPECT_EQ(Frame->ZoomPercentage(), 100);
    Frame->actZoomWidth->trigger();
    EXPECT_TRUE(Frame->actZoomWidth->isChecked());
    EXPECT_GT(Frame->ZoomPercentage(), 0);

    // A page beyond the last shows the last; the commands move from there.
    Type("edtPageNumber", "999");
    EXPECT_EQ(Frame->PageNumber(), Pages);
    EXPECT_EQ(Box("edtPageNumber")->text(), QString::number(Pages));
    Frame->actFirstPage->trigger();
    EXPECT_EQ(Frame->PageNumber(), 1);
    Frame->actPriorPage->trigger();
    EXPECT_EQ(Frame->PageNumber(), 1);
    Frame->actNextPage->trigger();
    EXPECT_EQ(Frame->PageNumber(), 2);
    EXPECT_EQ(Frame->findChild<QLabel*>("pnlStatusBar")->text(),
              QString("Page 2 of %1").arg(Pages));
    Frame->actLastPage->trigger();
    EXPECT_EQ(Frame->PageNumber(), Pages);
    EXPECT_EQ(Frame->PopupMenu()->actions().size(), 2);
    EXPECT_EQ(ShortcutClashes::Clashes(&Window), QStringList());
}

// Rectangles are drawn with the left button in both directions, end at the page's edge, belong
// to their page, go with a click, and go altogether when redaction is switched off.
TEST_F(Previewer, RedactionRectangles) {
    Frame->actRedact->trigger();
    ASSERT_TRUE(Frame->RedactionEnabled());
    TVqRedactor* redactor = Frame->Redactor();
    EXPECT_EQ(redactor->PageCount(), Pages);
    EXPECT_FALSE(Frame->actZoomWhole->isEnabled());
    EXPECT_EQ(Box("edtZoomPercentage")->text(), "100 %");
    const QSize page = PageImage()->size();

    Drag({50, 50}, {50, 50});     // a click
    Drag({50, 50}, {300, 50});    // flat
    Drag({300, 300}, {100, 200}); // up and to the left
    Drag({page.width() - 40, 400}, {page.width() + 500, 450});
    EXPECT_EQ(redactor->Rectangles(0),
              QList<QRect>({QRect(QPoint(100, 200), QPoint(300, 300)),
                            QRect(QPoint(page.width() - 40, 400), QPoint(page.width() - 1, 450))}));

    Frame->actNextPage->trigger();
    EXPECT_EQ(Frame->PageNumber(), 2);
    Drag({10, 10}, {60, 60});
    EXPECT_EQ(redactor->Rectangles(1).size(), 1);
    auto shapes = [&] { return Frame->findChildren<TVqRedactionShape*>(); };
    const auto visible = [&] {
        int n = 0;
        for (TVqRedactionShape* shape : shapes())
            n += shape->isVisible();
        return n;
    };
    EXPECT_EQ(visible(), 1);
    Frame->actFirstPage->trigger();
    EXPECT_EQ(visible(), 2);
    // A click on a rectangle removes it.
    TVqRedactionShape* first = nullptr;
    for (TVqRedactionShape* shape : shapes())
        if (shape->isVisible() && shape->geometry().topLeft() == QPoint(100, 200))
            first = shape;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toolTip(), "Click to remove rectangle");
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(redactor->Rectangles(0).size(), 1);

    Frame->actRedact->trigger();
    Frame->actRedact->trigger();
    EXPECT_TRUE(redactor->Rectangles(0).isEmpty());
    EXPECT_TRUE(redactor->Rectangles(1).isEmpty());
}

// What a rectangle covers is gone from what is printed or saved: the page goes as a picture
// with the hatching burned in. Without redaction the report goes as text.
TEST_F(Previewer, ARedactedReportLeavesNothingCoveredInItsOutput) {
    QTemporaryDir dir;
    Frame->SaveAsPdf(dir.filePath("plain.pdf"));
    EXPECT_TRUE(PdfPages(dir.filePath("plain.pdf")).first().contains("MEMO REPORT"));

    Frame->actRedact->trigger();
    // The title, 12.7 mm from the top and left: at 150 dots per inch from (75, 75).
    const QRect title(QPoint(70, 70), QPoint(500, 130));
    const QImage before = Frame->Redactor()->RedactedPage(0);
    Drag(title.topLeft(), title.bottomRight());
    const QImage after = Frame->Redactor()->RedactedPage(0);
    EXPECT_EQ(after.format(), QImage::Format_RGB888);
    // Hatched: about a tenth of the dots dark, spread over the whole rectangle.
    const int covered = Dark(after, title.adjusted(2, 2, -2, -2));
    EXPECT_GT(covered, title.width() * title.height() / 12);
    EXPECT_GT(Dark(after, QRect(title.right() - 60, title.top() + 2, 56, 50)), 150);
    EXPECT_NE(covered, Dark(before, title.adjusted(2, 2, -2, -2)));
    // The memo below is untouched.
    const QRect memo(0, 200, after.width(), 200);
    EXPECT_EQ(after.copy(memo), before.copy(memo));

    Frame->SaveAsPdf(dir.filePath("redacted.pdf"));
    const QStringList text = PdfPages(dir.filePath("redacted.pdf"));
    EXPECT_FALSE(text.join(' ').contains("MEMO REPORT"));
    EXPECT_TRUE(Poppler("pdfinfo", {dir.filePath("redacted.pdf")})
                    .contains(QString("Pages:           %1").arg(Pages)));
}

// Through a printer that writes PDF: the whole report, or in redaction mode a range of pages
// with progress of 100 units a page; a range that holds no page starts no job.
TEST_F(Previewer, PrintingGoesToThePrinterPageByPage) {
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("all.pdf"));
    EXPECT_TRUE(Frame->PrintOn(printer));
    EXPECT_EQ(PdfPages(dir.filePath("all.pdf")).size(), Pages);

    Frame->actRedact->trigger();
    QList<unsigned> progress;
    TVqRedactor* redactor = Frame->Redactor();
    const auto shown = redactor->OnPrintProgress;
    redactor->OnPrintProgress = [&](unsigned ADone, unsigned ATotal) {
        progress.append(ADone);
        EXPECT_EQ(ATotal, 200u);
        return shown(ADone, ATotal);
    };
    printer.setOutputFileName(dir.filePath("range.pdf"));
    EXPECT_TRUE(Frame->PrintOn(printer, 2, 3));
    EXPECT_EQ(progress, QList<unsigned>({0, 100, 100, 200}));
    EXPECT_TRUE(Poppler("pdfinfo", {dir.filePath("range.pdf")}).contains("Pages:           2"));
    EXPECT_TRUE(Frame->isEnabled());

    printer.setOutputFileName(dir.filePath("none.pdf"));
    EXPECT_FALSE(redactor->PrintRange(printer, 3, 1));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    EXPECT_FALSE(Frame->WasPrinted());
}

TEST_F(Previewer, WithoutAPrinterPrintSaysSo) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    Frame->actPrint->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"An installed printer was not detected.\n\rA printer "
                                           "must be installed to view or print reports."});
    EXPECT_FALSE(Frame->WasPrinted());
}
} // namespace

namespace {
TEST_F(Previewer, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    Frame->actRedact->trigger();
    Drag({70, 70}, {500, 130});
    Drag({280, 300}, {900, 420});
    const QImage page = Frame->Redactor()->RedactedPage(0);
    EXPECT_TRUE(
        page.scaledToWidth(765, Qt::SmoothTransformation).save(folder + "/redacted-page.png"));
}
} // namespace
