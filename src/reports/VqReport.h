#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

// A report as bands of elements on Letter or A4 pages, laid out page by page and painted on any
// device: the screen, a printer, a PDF file, a page image. Positions and sizes are millimetres,
// fonts points. No widgets: report libraries and the command line use it too.

enum class TVqPaperSize { Letter, A4 };

struct TVqReportPageSetup {
    TVqPaperSize Paper = TVqPaperSize::Letter;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF MarginsMm{12.7, 12.7, 12.7, 12.7};

    // The paper as it lies, and the part of it inside the margins.
    QSizeF PaperMm() const;
    QRectF PrintableMm() const;
    QPageLayout Layout() const;
};

// One thing a band prints, placed within the band (x from the left margin, y from the band's
// top). A memo keeps its width and grows downward line by line to hold its text, continuing on
// the next page where the page ends; nothing of it is ever cut off. In text and memos "[Page]"
// and "[Pages]" stand for the page's number and the number of pages.
struct TVqReportElement {
    enum class TKind { Text, Memo, Rule, Image };
    TKind Kind = TKind::Text;
    QRectF RectMm;
    QString Text = {};
    QFont Font = QFont(QStringLiteral("Sans Serif"), 10);
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    QImage Image = {};
    qreal LineWidthMm = 0.3;
};

// The elements most bands are made of. ReportFont is a family at a size, sans serif where the
// family is missing.
QFont ReportFont(const QString& AFamily, qreal APoints, bool ABold = false);
TVqReportElement ReportText(const QRectF& ARect, const QString& AText, const QFont& AFont,
                            Qt::Alignment AAlignment = Qt::AlignLeft | Qt::AlignTop);
TVqReportElement ReportMemo(const QRectF& ARect, const QString& AText, const QFont& AFont,
                            Qt::Alignment AAlignment = Qt::AlignLeft);
// A horizontal line ATop below the band's top, AWidth long.
TVqReportElement ReportRule(qreal ATop, qreal AWidth, qreal ALineWidthMm = 0.3);

// A strip across the page, at least HeightMm high (more where a memo grows).
struct TVqReportBand {
    QList<TVqReportElement> Elements;
    qreal HeightMm = 0;
};

// The title band opens the first page; the page header and footer are on every page; the
// detail bands follow in order; the summary closes the report.
struct TVqReport {
    TVqReportPageSetup PageSetup;
    QString DocumentTitle;
    TVqReportBand TitleBand;
    TVqReportBand PageHeader;
    QList<TVqReportBand> Details;
    TVqReportBand Summary;
    TVqReportBand PageFooter;
};

// An element where a page shows it (millimetres from the paper's top left corner); for a memo
// the lines of its text on this page.
struct TVqPlacedElement {
    TVqReportElement Element;
    QRectF RectMm;
    QStringList Lines = {};
};

struct TVqReportPage {
    QList<TVqPlacedElement> Elements;
};

// Lays a report out one page at a time, so a long report can be stopped between pages.
class TVqReportLayout {
public:
    explicit TVqReportLayout(const TVqReport& AReport);
    ~TVqReportLayout();

    // Lays out the next page; false when there was none left.
    bool NextPage();
    bool Done() const;
    // Lays out the remaining pages, asking AContinue (with the pages laid out so far) before
    // each; false when it answered false.
    bool LayOut(const std::function<bool(int APages)>& AContinue = {});
    const QList<TVqReportPage>& Pages() const { return FPages; }
    const TVqReportPageSetup& PageSetup() const { return FReport.PageSetup; }

private:
    struct TPending;
    TVqReport FReport;
    QList<TVqReportPage> FPages;
    std::unique_ptr<TPending> FPending;
};

// Paints APage (number APageNumber of APageCount, from 1) with APainter, whose device shows the
// whole paper of ASetup in ATarget (device coordinates).
void PaintReportPage(QPainter& APainter, const QRectF& ATarget, const TVqReportPageSetup& ASetup,
                     const TVqReportPage& APage, int APageNumber, int APageCount);

// The page as a picture of ADpi dots per inch, 24-bit: one page in memory at a time.
QImage RenderReportPage(const TVqReportPageSetup& ASetup, const TVqReportPage& APage,
                        int APageNumber, int APageCount, int ADpi = 150);

// Paints pages AFrom to ATo (from 1, clamped; ATo 0 for the last) on a printer or PDF writer
// (its page layout is set from the report); AContinue is asked before each page. False when
// stopped or when there was no page to print (no job is started then).
bool PrintReport(const TVqReportLayout& ALayout, QPagedPaintDevice& ADevice,
                 const std::function<bool(int APage)>& AContinue = {}, int AFrom = 1, int ATo = 0);

// Raises EVqError naming APath when it cannot be written.
void EnsureWritable(const QString& APath);
// Lays out and writes the report as a PDF file; raises EVqError when it cannot be written.
void SaveReportToPdf(const TVqReport& AReport, const QString& APath);
