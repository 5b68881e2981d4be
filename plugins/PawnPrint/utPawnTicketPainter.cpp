/*
 * Lays out a TPawnTicket on a printer, page by page. TPawnTicketPainter keeps the ticket and the
 * print details; SetUpPage fixes paper and margins, and Paint builds a TSheet for one pass. TSheet
 * turns point sizes into printer dots, formats the item rows once, and splits them over pages
 * before painting anything, so every footer can give the page count. Each page gets the full
 * header (first page) or a running one, the copy stamp when asked, the table heading, its rows and
 * the footer. Measuring and painting share the same height helpers, so page breaks match what is
 * drawn.
 */
#include "utPawnTicketPainter.h"

#include "VqFormat.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>

namespace {
// Given to QPageLayout in inches; FPage is the printable rectangle inside these margins, and the
// sheet's coordinates run across that rectangle.
constexpr qreal MarginInches = 0.5;
// Sizes in points, turned into device dots when painting.
constexpr qreal LogoSize = 54;
constexpr qreal Gap = 6;
constexpr qreal CellPadding = 2;
// The copy stamp sits in the top right corner; both headers leave its width plus a gap free
// whether or not the stamp is drawn.
constexpr qreal StampWidth = 84;
constexpr qreal StampHeight = 30;
// Header fields are laid out three to a row, so the Customer section's eight fields take three
// rows.
constexpr int FieldsPerRow = 3;
const QColor LabelColor(90, 90, 90);
const QColor HeadingShade(225, 225, 225);
const QColor StampColor(180, 0, 0);

struct TColumn {
    const char* Title;
    qreal Share; // of the page width
    Qt::Alignment Alignment;
};

// Shares of the page width; longer texts wrap within their cell.
const TColumn ItemColumns[] = {
    {"Article", 0.14, Qt::AlignLeft},  {"Description", 0.22, Qt::AlignLeft},
    {"Serial #", 0.17, Qt::AlignLeft}, {"Brand", 0.13, Qt::AlignLeft},
    {"Model #", 0.13, Qt::AlignLeft},  {"OAN", 0.11, Qt::AlignLeft},
    {"Value", 0.10, Qt::AlignRight}};
// The shares add up to 1.00, so the seven columns fill the page width exactly; a new column has to
// take its share from the others.
constexpr int ColumnCount = int(std::size(ItemColumns));

struct TField {
    const char* Label;
    QString Value;
};

struct TSection {
    const char* Title;
    QList<TField> Fields;
};

// An invalid or null date, such as a missing date of birth, prints as an empty field.
QString DateText(const QDateTime& AValue) {
    return AValue.isValid() ? DateToStr(AValue.date()) : QString();
}

// The cells follow the order of ItemColumns. The value is written as US dollars, 1234.5 as
// $1,234.50 for example, and an item without a value gets an empty cell.
QStringList Cells(const TPawnTicketItem& AItem) {
    static const QLocale Money(QLocale::English, QLocale::UnitedStates);
    return {AItem.Article,
            AItem.Description,
            AItem.SerialNumber,
            AItem.Brand,
            AItem.Model,
            AItem.OAN,
            AItem.Value ? Money.toCurrencyString(*AItem.Value) : QString()};
}

QStringList HeadingCells() {
    QStringList cells;
    for (const TColumn& column : ItemColumns)
        cells.append(QLatin1String(column.Title));
    return cells;
}

// The style hint lets a sans-serif face stand in where DejaVu Sans is not installed.
QFont Font(qreal APoints, bool ABold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(APoints);
    font.setBold(ABold);
    return font;
}

QTextOption Wrapping(Qt::Alignment AAlignment) {
    QTextOption option(AAlignment);
    // A word wider than its cell, such as a long serial number, is broken inside the word instead
    // of running into the next column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// One painting of a ticket on one printer: the layout in the printer's dots, the pages, and the
// painter that draws them.
class TSheet {
public:
    TSheet(QPrinter& APrinter, const TPawnTicket& ATicket, const TPawnTicketPrint& APrint);
    void Paint();

private:
    // FDotsPerPoint is the printer's resolution over 72. At 600 dots per inch one point is about
    // 8.33 dots, so the 54-point logo square is 450 dots wide.
    qreal Dots(qreal APoints) const { return APoints * FDotsPerPoint; }
    qreal LineHeight(const QFont& AFont) const;
    qreal TextHeight(const QString& AText, const QFont& AFont, qreal AWidth) const;
    qreal ColumnLeft(int AColumn) const;
    qreal ColumnWidth(int AColumn) const;
    qreal RowHeight(const QStringList& ACells, const QFont& AFont) const;
    QList<TSection> Sections() const;
    qreal SectionHeight(const TSection& ASection) const;
    // Where the items table starts: below the full header on the first page, below the
    // running header on the others.
    qreal TableTop(bool AFirstPage) const;
    qreal TableBottom() const;
    // The item rows of each page.
    QList<QList<int>> Pages() const;

    void PaintFirstPageHeader();
    void PaintRunningHeader();
    void PaintCopyStamp();
    qreal PaintSection(const TSection& ASection, qreal ATop);
    qreal PaintRow(const QStringList& ACells, const QFont& AFont, qreal ATop, bool AHeading);
    void PaintFooter(int APage, int APageCount);
    // A line across the page, AWidth points thick.
    void Rule(qreal ATop, const QColor& AColor = Qt::black, qreal AWidth = 0.75);

    QPrinter& FPrinter;
    const TPawnTicket& FTicket;
    const TPawnTicketPrint& FPrint;
    qreal FDotsPerPoint;
    QSizeF FPage;
    QFont FTitleFont, FSubtitleFont, FSectionFont, FLabelFont, FValueFont, FCellFont, FHeadingFont,
        FFooterFont, FStampFont;
    // The formatted cells of each item in the ticket's item order; Pages and Paint refer to them
    // by index.
    QList<QStringList> FRows;
    // Declared last, so it is built after the fields it paints with. Constructing it starts
    // painting on the printer, and destroying it with the sheet ends the job.
    QPainter FPainter;
};

// The page is taken in device pixels, the same dots that Dots returns, so measured and painted
// lengths agree.
TSheet::TSheet(QPrinter& APrinter, const TPawnTicket& ATicket, const TPawnTicketPrint& APrint)
    : FPrinter(APrinter), FTicket(ATicket), FPrint(APrint),
      FDotsPerPoint(APrinter.resolution() / 72.0),
      FPage(APrinter.pageRect(QPrinter::DevicePixel).size()), FTitleFont(Font(14, true)),
      FSubtitleFont(Font(12)), FSectionFont(Font(10, true)), FLabelFont(Font(7)),
      FValueFont(Font(10)), FCellFont(Font(8)), FHeadingFont(Font(8, true)), FFooterFont(Font(8)),
      FStampFont(Font(22, true)), FPainter(&APrinter) {
    for (const TPawnTicketItem& item : FTicket.Items)
        FRows.append(Cells(item));
}

qreal TSheet::LineHeight(const QFont& AFont) const {
    // Measured with the printer as the device, so the spacing is in printer dots, not screen
    // pixels.
    return QFontMetricsF(AFont, &FPrinter).lineSpacing();
}

// Lays AText out in lines AWidth wide with the same wrap mode the cells are painted with, and adds
// up the line heights. An empty text still counts one line, so every row keeps a minimum height.
qreal TSheet::TextHeight(const QString& AText, const QFont& AFont, qreal AWidth) const {
    QTextLayout layout(AText, AFont, &FPrinter);
    layout.setTextOption(Wrapping(Qt::AlignLeft));
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(AWidth);
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, LineHeight(AFont));
}

qreal TSheet::ColumnLeft(int AColumn) const {
    // A column starts where the shares before it end: the third column, Serial #, starts at 0.14 +
    // 0.22 = 0.36 of the page width.
    qreal share = 0;
    for (int c = 0; c < AColumn; ++c)
        share += ItemColumns[c].Share;
    return share * FPage.width();
}

qreal TSheet::ColumnWidth(int AColumn) const {
    return ItemColumns[AColumn].Share * FPage.width();
}

qreal TSheet::RowHeight(const QStringList& ACells, const QFont& AFont) const {
    // The tallest wrapped cell decides the row's height. Cells are measured within the padding on
    // both sides, as PaintRow draws them, and padding is added above and below.
    qreal height = 0;
    for (int c = 0; c < ColumnCount; ++c)
        height = std::max(
            height, TextHeight(ACells.value(c), AFont, ColumnWidth(c) - 2 * Dots(CellPadding)));
    return height + 2 * Dots(CellPadding);
}

// Built afresh on each call; TableTop and PaintFirstPageHeader must see the same sections in the
// same order, or the table starts elsewhere than measured.
QList<TSection> TSheet::Sections() const {
    const TPawnTicket& t = FTicket;
    return {{"Ticket",
             {{"Pawn Tracking #", t.PawnNumber},
              {"Ticket Control #", t.ShopTicketNumber},
              {"Type", t.Type},
              {"Date", DateText(t.Date)},
              {"Time", t.Time}}},
            {"Pawn Shop", {{"MBI Number", t.ShopMBINumber}, {"Pawn Shop", t.ShopName}}},
            {"Customer",
             {{"MNI Number", t.CustomerMNINumber},
              {"Last Name", t.LastName},
              {"First Name", t.FirstName},
              {"Middle Name", t.MiddleName},
              {"Title", t.Title},
              {"Date of Birth", DateText(t.DateOfBirth)},
              {"Race", t.Race},
              {"Sex", t.Sex}}}};
}

qreal TSheet::SectionHeight(const TSection& ASection) const {
    // Rounds up: the Ticket section's five fields give two rows, the Pawn Shop section's two give
    // one. The sum must stay in step with what PaintSection draws, since TableTop relies on it.
    const int rows = (int(ASection.Fields.size()) + FieldsPerRow - 1) / FieldsPerRow;
    return LineHeight(FSectionFont) + Dots(2) +
           rows * (LineHeight(FLabelFont) + LineHeight(FValueFont) + Dots(3)) + Dots(Gap);
}

qreal TSheet::TableTop(bool AFirstPage) const {
    // On later pages the table starts below the running header's line or the copy stamp, whichever
    // is taller, plus a gap.
    if (!AFirstPage)
        return std::max(LineHeight(FSectionFont), Dots(StampHeight)) + Dots(Gap);
    // Mirrors PaintFirstPageHeader: the logo band with a gap above and below the rule, the
    // sections, then the item count line with two points under it.
    qreal top = Dots(LogoSize) + 2 * Dots(Gap);
    for (const TSection& section : Sections())
        top += SectionHeight(section);
    return top + LineHeight(FSectionFont) + Dots(2);
}

qreal TSheet::TableBottom() const {
    // Rows must end above the footer's text and the gap that holds its rule.
    return FPage.height() - LineHeight(FFooterFont) - Dots(Gap);
}

QList<QList<int>> TSheet::Pages() const {
    // Starts with one page, so a ticket without items still prints a page with the table heading.
    QList<QList<int>> pages(1);
    const qreal heading = RowHeight(HeadingCells(), FHeadingFont);
    qreal top = TableTop(true) + heading;
    for (int row = 0; row < FRows.size(); ++row) {
        const qreal height = RowHeight(FRows[row], FCellFont);
        // A row that would cross the bottom starts a new page, unless the current page is still
        // empty. A row taller than a whole page is placed alone instead of opening empty pages
        // without end.
        if (top + height > TableBottom() && !pages.last().isEmpty()) {
            pages.append(QList<int>());
            top = TableTop(false) + heading;
        }
        pages.last().append(row);
        top += height;
    }
    return pages;
}

void TSheet::Paint() {
    const QList<QList<int>> pages = Pages();
    for (int page = 0; page < pages.size(); ++page) {
        // Every page after the first begins with newPage; the first uses the page the painter
        // opened.
        if (page > 0)
            FPrinter.newPage();
        if (page == 0)
            PaintFirstPageHeader();
        else
            PaintRunningHeader();
        if (FPrint.IsCopy)
            PaintCopyStamp();
        qreal top = PaintRow(HeadingCells(), FHeadingFont, TableTop(page == 0), true);
        for (const int row : pages[page])
            top = PaintRow(FRows[row], FCellFont, top, false);
        PaintFooter(page + 1, int(pages.size()));
    }
}

void TSheet::PaintFirstPageHeader() {
    qreal textLeft = 0;
    if (!FTicket.AgencyLogo.isNull()) {
        // Fits the logo into the 54-point square, keeping its proportions: a 200 by 100 image is
        // drawn 54 by 27 points.
        const QSizeF logo = QSizeF(FTicket.AgencyLogo.size())
                                .scaled(Dots(LogoSize), Dots(LogoSize), Qt::KeepAspectRatio);
        FPainter.drawImage(QRectF(QPointF(0, 0), logo), FTicket.AgencyLogo);
        // Without a logo the agency name starts at the left edge.
        textLeft = Dots(LogoSize + Gap * 2);
    }
    const qreal textWidth = FPage.width() - textLeft - Dots(StampWidth + Gap);
    FPainter.setPen(Qt::black);
    FPainter.setFont(FTitleFont);
    FPainter.drawText(QRectF(textLeft, 0, textWidth, LineHeight(FTitleFont)),
                      Qt::AlignLeft | Qt::AlignVCenter, FTicket.AgencyName);
    FPainter.setFont(FSubtitleFont);
    FPainter.drawText(
        QRectF(textLeft, LineHeight(FTitleFont), textWidth, LineHeight(FSubtitleFont)),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pawn Ticket"));
    // The rule and the gap below it put the sections at the height TableTop counts for the first
    // page.
    qreal top = Dots(LogoSize + Gap);
    Rule(top);
    top += Dots(Gap);
    for (const TSection& section : Sections())
        top = PaintSection(section, top);
    FPainter.setFont(FSectionFont);
    // Counts all the items of the ticket, not only those on this page.
    FPainter.drawText(QRectF(0, top, FPage.width(), LineHeight(FSectionFont)), Qt::AlignLeft,
                      QStringLiteral("Property Items: %1").arg(FTicket.Items.size()));
}

void TSheet::PaintRunningHeader() {
    FPainter.setPen(Qt::black);
    FPainter.setFont(FSectionFont);
    FPainter.drawText(
        QRectF(0, 0, FPage.width() - Dots(StampWidth + Gap), LineHeight(FSectionFont)),
        Qt::AlignLeft,
        QStringLiteral("%1 - Pawn Ticket %2 (continued)")
            .arg(FTicket.AgencyName, FTicket.PawnNumber));
}

void TSheet::PaintCopyStamp() {
    const QRectF stamp(FPage.width() - Dots(StampWidth), 0, Dots(StampWidth), Dots(StampHeight));
    // Saves and restores the painter so the red pen and the large font do not carry into the
    // table.
    FPainter.save();
    FPainter.setPen(QPen(StampColor, Dots(1.5)));
    FPainter.setFont(FStampFont);
    FPainter.drawRoundedRect(stamp, Dots(4), Dots(4));
    FPainter.drawText(stamp, Qt::AlignCenter, QStringLiteral("COPY"));
    FPainter.restore();
}

qreal TSheet::PaintSection(const TSection& ASection, qreal ATop) {
    FPainter.setPen(Qt::black);
    FPainter.setFont(FSectionFont);
    FPainter.drawText(QRectF(0, ATop, FPage.width(), LineHeight(FSectionFont)), Qt::AlignLeft,
                      QLatin1String(ASection.Title));
    qreal top = ATop + LineHeight(FSectionFont);
    Rule(top);
    top += Dots(2);
    // Field f sits in column f % 3 of row f / 3; the fifth field, Time at index 4, lands in the
    // second column of the second row.
    const qreal cellWidth = FPage.width() / FieldsPerRow;
    const qreal rowHeight = LineHeight(FLabelFont) + LineHeight(FValueFont) + Dots(3);
    for (int f = 0; f < ASection.Fields.size(); ++f) {
        const TField& field = ASection.Fields[f];
        const QPointF at((f % FieldsPerRow) * cellWidth, top + (f / FieldsPerRow) * rowHeight);
        FPainter.setPen(LabelColor);
        FPainter.setFont(FLabelFont);
        FPainter.drawText(QRectF(at, QSizeF(cellWidth, LineHeight(FLabelFont))), Qt::AlignLeft,
                          QLatin1String(field.Label));
        FPainter.setPen(Qt::black);
        FPainter.setFont(FValueFont);
        // Values are kept a gap narrower than their cell so a long value stops short of the next
        // field; labels use the full cell.
        FPainter.drawText(QRectF(at + QPointF(0, LineHeight(FLabelFont)),
                                 QSizeF(cellWidth - Dots(Gap), LineHeight(FValueFont))),
                          Qt::AlignLeft, field.Value);
    }
    // Returns the measured height, not what was drawn, so the next section starts where TableTop
    // expects.
    return ATop + SectionHeight(ASection);
}

qreal TSheet::PaintRow(const QStringList& ACells, const QFont& AFont, qreal ATop, bool AHeading) {
    const qreal height = RowHeight(ACells, AFont);
    // The shading is filled before the text so it lies behind the heading.
    if (AHeading)
        FPainter.fillRect(QRectF(0, ATop, FPage.width(), height), HeadingShade);
    FPainter.setPen(Qt::black);
    FPainter.setFont(AFont);
    const qreal padding = Dots(CellPadding);
    for (int c = 0; c < ColumnCount; ++c)
        FPainter.drawText(QRectF(ColumnLeft(c) + padding, ATop + padding,
                                 ColumnWidth(c) - 2 * padding, height - 2 * padding),
                          ACells.value(c), Wrapping(ItemColumns[c].Alignment));
    Rule(ATop + height, LabelColor, 0.5);
    return ATop + height;
}

void TSheet::Rule(qreal ATop, const QColor& AColor, qreal AWidth) {
    FPainter.save();
    FPainter.setPen(QPen(AColor, Dots(AWidth)));
    FPainter.drawLine(QPointF(0, ATop), QPointF(FPage.width(), ATop));
    FPainter.restore();
}

void TSheet::PaintFooter(int APage, int APageCount) {
    const qreal top = FPage.height() - LineHeight(FFooterFont);
    // The footer rule sits two points above the text, inside the gap TableBottom keeps free.
    Rule(top - Dots(2));
    FPainter.setPen(Qt::black);
    FPainter.setFont(FFooterFont);
    const QRectF line(0, top, FPage.width(), LineHeight(FFooterFont));
    // The same user and time go on every page, taken from the print details rather than the clock.
    FPainter.drawText(
        line, Qt::AlignLeft,
        QStringLiteral("Printed by %1 on %2")
            .arg(FPrint.UserName, DateText(FPrint.PrintedAt) + u' ' +
                                      FPrint.PrintedAt.toString(QStringLiteral("hh:mm"))));
    FPainter.drawText(line, Qt::AlignRight,
                      QStringLiteral("Page %1 of %2").arg(APage).arg(APageCount));
}
} // namespace

// Keeps a reference to the ticket, which must outlive the painter, and its own copy of the print
// details.
TPawnTicketPainter::TPawnTicketPainter(const TPawnTicket& ATicket, const TPawnTicketPrint& APrint)
    : FTicket(ATicket), FPrint(APrint) {}

// Meant to be called on the printer before Paint, since TSheet measures the page from the
// printer's page rectangle.
void TPawnTicketPainter::SetUpPage(QPrinter& APrinter) {
    APrinter.setPageLayout(QPageLayout(
        QPageSize(QPageSize::Letter), QPageLayout::Portrait,
        QMarginsF(MarginInches, MarginInches, MarginInches, MarginInches), QPageLayout::Inch));
}

void TPawnTicketPainter::Paint(QPrinter& APrinter) const {
    // A fresh sheet per call, so repeated previews start from the same state; painting ends when
    // the temporary sheet is destroyed at the end of the statement.
    TSheet(APrinter, FTicket, FPrint).Paint();
}
