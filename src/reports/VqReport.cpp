/*
 * Lays out a banded report into pages of placed elements and paints those pages onto images,
 * printers and PDF files. TVqReportLayout queues the title, detail and summary bands. NextPage
 * fills one page at a time between the page header and the page footer, and a band is split across
 * pages only through its memo lines. The state carried between pages lives in TPending. All
 * measuring is done in millimetres against a fixed high-resolution image. PaintReportPage maps
 * those millimetres onto any target rectangle, and RenderReportPage, PrintReport and
 * SaveReportToPdf each drive it.
 */
#include "VqReport.h"

#include "VqErrors.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>

namespace {
// Text is measured at this resolution whatever it is painted on, so that a report breaks its
// lines and pages the same on the screen, the printer and in a PDF file.
constexpr int MeasureDpi = 1200;
constexpr qreal MmPerInch = 25.4;

const QPaintDevice& measureDevice() {
    // Built once on first use and shared by every measurement. At 1200 dpi it holds 47244 dots per
    // metre.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB888);
        image.setDotsPerMeterX(qRound(MeasureDpi / MmPerInch * 1000));
        image.setDotsPerMeterY(qRound(MeasureDpi / MmPerInch * 1000));
        return image;
    }();
    return device;
}

// A report's fonts draw one glyph per letter: an "ff" or "fi" drawn as one ligature ("officer")
// would be missed by a search of the PDF and copied out of it as another character.
QFont unshaped(const QFont& AFont) {
    QFont font = AFont;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

qreal lineHeightMm(const QFont& AFont) {
    // Line spacing in 1200-dpi dots converted to millimetres: for example, 60 dots gives
    // 60*25.4/1200 = 1.27 mm.
    return QFontMetricsF(unshaped(AFont), &measureDevice()).lineSpacing() * MmPerInch / MeasureDpi;
}

// AText broken into the lines that fit AWidthMm; a line break in the text always breaks.
QStringList wrap(const QString& AText, const QFont& AFont, qreal AWidthMm) {
    QStringList lines;
    // The width is converted to measuring dots: 50 mm is about 2362 dots.
    const qreal width = AWidthMm / MmPerInch * MeasureDpi;
    // Each text line break starts a separate layout, so a break in the text always breaks the
    // line.
    for (const QString& paragraph : AText.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, unshaped(AFont), &measureDevice());
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString text = paragraph.mid(line.textStart(), line.textLength());
            // Trailing spaces and a carriage return left from CRLF text are dropped from each
            // wrapped line.
            while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            lines.append(text);
            any = true;
        }
        layout.endLayout();
        // When the layout gives no line, an empty one is added so the paragraph still takes one
        // line's height.
        if (!any)
            lines.append(QString());
    }
    return lines;
}

bool isEmpty(const TVqReportBand& ABand) {
    // A band counts as empty only with no elements and no height. Only the title and summary are
    // tested this way.
    return ABand.Elements.isEmpty() && ABand.HeightMm <= 0;
}

QString withPageNumbers(QString AText, int APage, int APages) {
    // For example, "Page [Page] of [Pages]" on page 2 of 5 becomes "Page 2 of 5".
    return AText.replace(QLatin1String("[Pages]"), QString::number(APages))
        .replace(QLatin1String("[Page]"), QString::number(APage));
}

// A band that is not split: every element at its place, memos with all their lines.
qreal placeWhole(const TVqReportBand& ABand, qreal ALeft, qreal ATop, TVqReportPage& APage) {
    qreal height = ABand.HeightMm;
    for (const TVqReportElement& element : ABand.Elements) {
        TVqPlacedElement placed{element, element.RectMm.translated(ALeft, ATop)};
        if (element.Kind == TVqReportElement::TKind::Memo) {
            placed.Lines = wrap(element.Text, element.Font, element.RectMm.width());
            // A memo grows to fit its lines but never shrinks below its designed height: 4 lines
            // of 4.5 mm give 18 mm against a designed 10 mm.
            placed.RectMm.setHeight(std::max(element.RectMm.height(),
                                             placed.Lines.size() * lineHeightMm(element.Font)));
        }
        // The band's height grows to the lowest element bottom, measured from ATop.
        height = std::max(height, placed.RectMm.bottom() - ATop);
        APage.Elements.append(placed);
    }
    return height;
}

qreal measureWhole(const TVqReportBand& ABand) {
    // Places into a throwaway page only to learn the height.
    TVqReportPage scratch;
    return placeWhole(ABand, 0, 0, scratch);
}
} // namespace

QFont ReportFont(const QString& AFamily, qreal APoints, bool ABold) {
    QFont font(AFamily);
    // The style hint picks a sans-serif font when the family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(APoints);
    font.setBold(ABold);
    return font;
}

TVqReportElement ReportText(const QRectF& ARect, const QString& AText, const QFont& AFont,
                            Qt::Alignment AAlignment) {
    return {TVqReportElement::TKind::Text, ARect, AText, AFont, AAlignment};
}

TVqReportElement ReportMemo(const QRectF& ARect, const QString& AText, const QFont& AFont,
                            Qt::Alignment AAlignment) {
    return {TVqReportElement::TKind::Memo, ARect, AText, AFont, AAlignment};
}

TVqReportElement ReportRule(qreal ATop, qreal AWidth, qreal ALineWidthMm) {
    // A zero-height rectangle at ATop, starting at left 0, which the painter draws as a horizontal
    // line because its width is not less than its height.
    TVqReportElement rule{TVqReportElement::TKind::Rule, QRectF(0, ATop, AWidth, 0)};
    rule.LineWidthMm = ALineWidthMm;
    return rule;
}

QSizeF TVqReportPageSetup::PaperMm() const {
    // Letter is 8.5x11 inches in millimetres. Landscape swaps the sides, so A4 becomes 297x210.
    const QSizeF portrait = Paper == TVqPaperSize::A4 ? QSizeF(210, 297) : QSizeF(215.9, 279.4);
    return Orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

QRectF TVqReportPageSetup::PrintableMm() const {
    // For example, A4 with 10 mm margins on every side gives a rectangle at 10,10 that is 190x277.
    return QRectF(QPointF(0, 0), PaperMm()) - MarginsMm;
}

QPageLayout TVqReportPageSetup::Layout() const {
    // The report places everything itself: the device gets the whole sheet.
    return QPageLayout(QPageSize(Paper == TVqPaperSize::A4 ? QPageSize::A4 : QPageSize::Letter),
                       Orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Where the layout stands between pages: the flowing band to place next and, for a band split
// across pages, the memo lines still to come.
struct TVqReportLayout::TPending {
    // The bands in print order: the title, each detail band, then the summary.
    QList<const TVqReportBand*> Flow;
    // Index into Flow of the band to place next.
    int Band = 0;
    // True while the band at Band has been placed only in part.
    bool Split = false;
    QList<QStringList> Remaining; // per element of a split band; memos only
};

TVqReportLayout::TVqReportLayout(const TVqReport& AReport)
    : FReport(AReport), FPending(std::make_unique<TPending>()) {
    // Empty title and summary bands are left out, while detail bands always join, even empty ones.
    if (!isEmpty(FReport.TitleBand))
        FPending->Flow.append(&FReport.TitleBand);
    for (const TVqReportBand& band : FReport.Details)
        FPending->Flow.append(&band);
    if (!isEmpty(FReport.Summary))
        FPending->Flow.append(&FReport.Summary);
}

TVqReportLayout::~TVqReportLayout() = default;

bool TVqReportLayout::Done() const {
    // A report without bands still has its one page.
    return FPending->Band >= FPending->Flow.size() && !FPages.isEmpty();
}

bool TVqReportLayout::NextPage() {
    if (Done())
        return false;
    TPending& p = *FPending;
    const QRectF body = FReport.PageSetup.PrintableMm();
    TVqReportPage page;
    // The header goes at the top of the printable area, and the flow starts right below it.
    qreal y = body.top() + placeWhole(FReport.PageHeader, body.left(), body.top(), page);
    // The footer's height is reserved at the bottom for each page.
    const qreal bottom = body.bottom() - measureWhole(FReport.PageFooter);
    // A 0.01 mm tolerance so that a band fitting exactly is not pushed over by rounding.
    constexpr qreal Slack = 0.01;
    bool placedAny = false;
    while (p.Band < p.Flow.size()) {
        const TVqReportBand& band = *p.Flow[p.Band];
        if (!p.Split) {
            // On a band's first part, each memo's lines are wrapped afresh. Other elements get an
            // empty list so the indexes match Elements.
            p.Remaining.clear();
            for (const TVqReportElement& element : band.Elements)
                p.Remaining.append(element.Kind == TVqReportElement::TKind::Memo
                                       ? wrap(element.Text, element.Font, element.RectMm.width())
                                       : QStringList());
        }
        const bool first = !p.Split;
        // What the rest of the band needs: its own height and elements on its first part,
        // then the memo lines still to come.
        qreal needed = first ? band.HeightMm : 0;
        bool memoLeft = false;
        // For example, on a first part with band height 20, a memo at top 5 with 10 lines of 4 mm
        // and designed height 12 needs max(20, 5+max(12,40)) = 45 mm.
        for (int i = 0; i < band.Elements.size(); ++i) {
            const TVqReportElement& element = band.Elements[i];
            if (element.Kind == TVqReportElement::TKind::Memo) {
                const qreal top = first ? element.RectMm.top() : 0;
                const qreal lines = p.Remaining[i].size() * lineHeightMm(element.Font);
                needed =
                    std::max(needed, top + std::max(first ? element.RectMm.height() : 0, lines));
                memoLeft = memoLeft || !p.Remaining[i].isEmpty();
            } else if (first) {
                needed = std::max(needed, element.RectMm.bottom());
            }
        }
        const qreal room = bottom - y;
        const bool fits = needed <= room + Slack;
        // A band that does not fit and has no memo lines left to split goes to the next page. On
        // an empty page it is placed anyway and overflows, so the layout always moves on.
        if (!fits && !memoLeft && placedAny)
            break;
        // The lines of each memo that this page takes.
        QList<int> take(band.Elements.size(), 0);
        bool anyLine = false;
        for (int i = 0; i < band.Elements.size(); ++i) {
            const TVqReportElement& element = band.Elements[i];
            if (element.Kind != TVqReportElement::TKind::Memo)
                continue;
            const qreal top = first ? element.RectMm.top() : 0;
            // When the band does not fit, each memo takes the lines that fit below its top: with
            // 30 mm of room, top 5 and 4 mm lines, that is int(25.01/4) = 6 lines.
            const int fit = fits ? int(p.Remaining[i].size())
                                 : int((room - top + Slack) / lineHeightMm(element.Font));
            take[i] = std::clamp(fit, 0, int(p.Remaining[i].size()));
            anyLine = anyLine || take[i] > 0;
        }
        // If not one line fits and the page already holds something, the band waits for the next
        // page.
        if (!fits && !anyLine && placedAny)
            break;
        if (!fits && !anyLine && memoLeft) {
            // Not one line fits even on an empty page: one goes anyway, so the report ends.
            for (int i = 0; i < take.size(); ++i)
                if (!p.Remaining[i].isEmpty()) {
                    take[i] = 1;
                    break;
                }
        }
        qreal used = first ? band.HeightMm : 0;
        for (int i = 0; i < band.Elements.size(); ++i) {
            const TVqReportElement& element = band.Elements[i];
            if (element.Kind != TVqReportElement::TKind::Memo) {
                if (first) {
                    // Elements other than memos appear only on the first part, at their designed
                    // offsets.
                    page.Elements.append({element, element.RectMm.translated(body.left(), y)});
                    used = std::max(used, element.RectMm.bottom());
                }
                continue;
            }
            const qreal top = first ? element.RectMm.top() : 0;
            const QStringList lines = p.Remaining[i].mid(0, take[i]);
            // The lines taken are removed, so the next part continues where this one stopped.
            p.Remaining[i] = p.Remaining[i].mid(take[i]);
            const qreal height = lines.size() * lineHeightMm(element.Font);
            // On later parts a memo with no lines on this page is left out. On the first part it
            // is placed even when empty.
            if (!lines.isEmpty() || first) {
                // The designed height is kept only when the whole band fits. A memo cut off on
                // this page is only as tall as the lines it shows.
                const qreal shown = std::max(first && fits ? element.RectMm.height() : 0, height);
                page.Elements.append({element,
                                      QRectF(body.left() + element.RectMm.left(), y + top,
                                             element.RectMm.width(), shown),
                                      lines});
                used = std::max(used, top + shown);
            }
        }
        y += used;
        placedAny = true;
        const bool rest = std::any_of(p.Remaining.begin(), p.Remaining.end(),
                                      [](const QStringList& ALines) { return !ALines.isEmpty(); });
        // The band is finished when it fitted or no lines remain. Otherwise it is marked split and
        // the page ends.
        if (fits || !rest) {
            ++p.Band;
            p.Split = false;
            continue;
        }
        p.Split = true;
        break;
    }
    // The footer is placed at the reserved bottom, whatever height the body used.
    placeWhole(FReport.PageFooter, body.left(), bottom, page);
    FPages.append(page);
    return true;
}

bool TVqReportLayout::LayOut(const std::function<bool(int APages)>& AContinue) {
    while (!Done()) {
        // Asked before each page with the number of pages made so far. A false stops the layout
        // and keeps those pages.
        if (AContinue && !AContinue(int(FPages.size())))
            return false;
        NextPage();
    }
    return true;
}

void PaintReportPage(QPainter& APainter, const QRectF& ATarget, const TVqReportPageSetup& ASetup,
                     const TVqReportPage& APage, int APageNumber, int APageCount) {
    // Device units per millimetre: a 1240-dot image of 210 mm paper gives about 5.905.
    const qreal perMm = ATarget.width() / ASetup.PaperMm().width();
    const qreal dpi = APainter.device()->logicalDpiY();
    const auto toDevice = [&](const QRectF& AMm) {
        return QRectF(ATarget.left() + AMm.left() * perMm, ATarget.top() + AMm.top() * perMm,
                      AMm.width() * perMm, AMm.height() * perMm);
    };
    // Fonts are sized for the device's resolution; the target may show the page smaller or
    // larger than life.
    const auto deviceFont = [&](const QFont& AFont) {
        QFont font = unshaped(AFont);
        // Point sizes are rescaled for the device. At 150 dpi with 5.905 dots per mm, a 10 pt font
        // stays about 10 pt, and on a target half as wide it becomes about 5 pt.
        font.setPointSizeF(AFont.pointSizeF() * MmPerInch * perMm / dpi);
        return font;
    };
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setRenderHint(QPainter::TextAntialiasing);
    for (const TVqPlacedElement& placed : APage.Elements) {
        const TVqReportElement& element = placed.Element;
        const QRectF rect = toDevice(placed.RectMm);
        switch (element.Kind) {
        case TVqReportElement::TKind::Text:
            APainter.setFont(deviceFont(element.Font));
            APainter.setPen(Qt::black);
            APainter.drawText(rect, int(element.Alignment) | Qt::TextSingleLine,
                              withPageNumbers(element.Text, APageNumber, APageCount));
            break;
        case TVqReportElement::TKind::Memo: {
            APainter.setFont(deviceFont(element.Font));
            APainter.setPen(Qt::black);
            // Memo lines are drawn one per line-height slot from the top, so only the element's
            // horizontal alignment is kept.
            const qreal line = lineHeightMm(element.Font) * perMm;
            for (int i = 0; i < placed.Lines.size(); ++i)
                APainter.drawText(QRectF(rect.left(), rect.top() + i * line, rect.width(), line),
                                  int(element.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop |
                                      Qt::TextSingleLine,
                                  withPageNumbers(placed.Lines[i], APageNumber, APageCount));
            break;
        }
        case TVqReportElement::TKind::Rule: {
            // The pen is at least one device unit wide, so a thin rule never vanishes.
            APainter.setPen(QPen(Qt::black, std::max(element.LineWidthMm * perMm, 1.0)));
            // The longer side of the rectangle decides whether the line is drawn across or down.
            if (rect.width() >= rect.height())
                APainter.drawLine(QPointF(rect.left(), rect.center().y()),
                                  QPointF(rect.right(), rect.center().y()));
            else
                APainter.drawLine(QPointF(rect.center().x(), rect.top()),
                                  QPointF(rect.center().x(), rect.bottom()));
            break;
        }
        case TVqReportElement::TKind::Image: {
            if (element.Image.isNull())
                break;
            // Scaled to fit, centred, its proportions kept.
            QSizeF size = element.Image.size();
            size.scale(rect.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), size);
            target.moveCenter(rect.center());
            APainter.drawImage(target, element.Image);
            break;
        }
        }
    }
    APainter.restore();
}

QImage RenderReportPage(const TVqReportPageSetup& ASetup, const TVqReportPage& APage,
                        int APageNumber, int APageCount, int ADpi) {
    const QSizeF paper = ASetup.PaperMm();
    // For example, A4 at 150 dpi gives a 1240x1754 image.
    QImage image(qRound(paper.width() / MmPerInch * ADpi),
                 qRound(paper.height() / MmPerInch * ADpi), QImage::Format_RGB888);
    // Setting dots per metre makes the image's logical dpi equal ADpi, which PaintReportPage uses
    // to size fonts.
    image.setDotsPerMeterX(qRound(ADpi / MmPerInch * 1000));
    image.setDotsPerMeterY(qRound(ADpi / MmPerInch * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, image.rect(), ASetup, APage, APageNumber, APageCount);
    return image;
}

bool PrintReport(const TVqReportLayout& ALayout, QPagedPaintDevice& ADevice,
                 const std::function<bool(int APage)>& AContinue, int AFrom, int ATo) {
    const QList<TVqReportPage>& pages = ALayout.Pages();
    // AFrom and ATo are one-based, and an ATo of 0 or less means the last page. A range of 3 to 2
    // prints nothing and returns false.
    const int from = std::max(AFrom, 1) - 1;
    const int to = ATo > 0 ? std::min(int(pages.size()), ATo) : int(pages.size());
    if (from >= to)
        return false;
    ADevice.setPageLayout(ALayout.PageSetup().Layout());
    QPainter painter(&ADevice);
    for (int i = from; i < to; ++i) {
        // AContinue gets the one-based number of the page about to print. A false stops the print.
        if (AContinue && !AContinue(i + 1))
            return false;
        if (i > from)
            ADevice.newPage();
        // Each page is painted over the whole sheet with its number and the page total for the
        // placeholders.
        PaintReportPage(painter, QRectF(0, 0, ADevice.width(), ADevice.height()),
                        ALayout.PageSetup(), pages[i], i + 1, int(pages.size()));
    }
    return true;
}

void EnsureWritable(const QString& APath) {
    QFile file(APath);
    // Opening for writing creates or empties the file. A failure throws EVqError with the system's
    // reason.
    if (!file.open(QIODevice::WriteOnly))
        throw EVqError(
            QStringLiteral("The file %1 cannot be written: %2").arg(APath, file.errorString()));
}

void SaveReportToPdf(const TVqReport& AReport, const QString& APath) {
    // Checked before the layout, so a path that cannot be written fails before any layout work is
    // done.
    EnsureWritable(APath);
    TVqReportLayout layout(AReport);
    layout.LayOut();
    QPdfWriter writer(APath);
    writer.setTitle(AReport.DocumentTitle);
    writer.setCreator(QStringLiteral("Pawn Transactions"));
    PrintReport(layout, writer);
}
