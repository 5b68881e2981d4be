/*
 * Turns a TOffenseReport into a TVqReport made of bands. These are a title, a copy stamp as page
 * header on copies, detail bands (the narrative, then the property rows), a summary with the
 * total, and a page footer. TLayout holds the report and the printable width and builds each band,
 * placing every element in millimetres from the band's top. OffenseReportLayout reads the width
 * from the report's page setup before any band is built, so all bands fit it. The property table's
 * columns take fixed shares of that width.
 */
#include "utOffenseReportLayout.h"

#include "VqFormat.h"

#include <QLocale>
#include <iterator>

namespace {
using TKind = TVqReportElement::TKind;

// Millimetres.
constexpr qreal LogoSize = 19;
// Used between the logo and the title texts and above each section.
constexpr qreal SectionGap = 5;
// Inset of each cell's text from its column edges and from a row's top and bottom.
constexpr qreal CellPadding = 1;

struct TColumn {
    const char* Title;
    // The six shares add up to 1.00 (0.27+0.17+0.14+0.16+0.13+0.13), so the table spans the full
    // width.
    qreal Share; // of the page width
    Qt::Alignment Alignment;
};

// Longer texts wrap within their cell.
const TColumn PropertyColumns[] = {
    {"Description", 0.27, Qt::AlignLeft}, {"Serial #", 0.17, Qt::AlignLeft},
    {"OAN", 0.14, Qt::AlignLeft},         {"Brand", 0.16, Qt::AlignLeft},
    {"Model #", 0.13, Qt::AlignLeft},     {"Value", 0.13, Qt::AlignRight}};

QFont Font(qreal APoints, bool ABold = false) {
    return ReportFont(QStringLiteral("DejaVu Sans"), APoints, ABold);
}

QString Money(double AValue) {
    // Built once; 1234.5 formats as "$1,234.50".
    static const QLocale Dollars(QLocale::English, QLocale::UnitedStates);
    return Dollars.toCurrencyString(AValue);
}

QString DateText(const QDateTime& AValue) {
    // A null date from the database prints as blank.
    return AValue.isValid() ? DateToStr(AValue.date()) : QString();
}

// The lay-out of one report on one page width.
class TLayout {
public:
    TLayout(const TOffenseReport& AReport, qreal AWidth) : FReport(AReport), FWidth(AWidth) {}

    TVqReportBand Title() const;
    TVqReportBand Narrative() const;
    QList<TVqReportBand> Property() const;
    TVqReportBand Total() const;
    TVqReportBand CopyStamp() const;
    TVqReportBand Footer(const TOffenseReportPrint& APrint) const;

private:
    // A section's title over a rule, ATop below the band's top; where the section goes on.
    qreal Heading(TVqReportBand& ABand, const QString& ATitle, qreal ATop) const;
    qreal ColumnLeft(int AColumn) const;
    // One cell per column, ATop below the band's top; the texts are column headings or memos.
    void Cells(TVqReportBand& ABand, const QStringList& ATexts, qreal ATop, bool AHeading) const;

    const TOffenseReport& FReport;
    qreal FWidth;
};

TVqReportBand TLayout::Title() const {
    TVqReportBand band;
    qreal left = 0;
    // Without a logo the texts start at the left edge; with one they start at 19 + 5 = 24 mm.
    if (!FReport.AgencyLogo.isNull()) {
        TVqReportElement logo{TKind::Image, QRectF(0, 0, LogoSize, LogoSize)};
        logo.Image = FReport.AgencyLogo;
        band.Elements.append(logo);
        left = LogoSize + SectionGap;
    }
    band.Elements.append(
        ReportText(QRectF(left, 0, FWidth - left, 7), FReport.AgencyName, Font(14, true)));
    band.Elements.append(ReportText(QRectF(left, 7.5, FWidth - left, 6),
                                    QStringLiteral("Offense Report"), Font(12)));
    // The rule sits at 21 mm, just below the logo's height, whether or not a logo is drawn.
    band.Elements.append(ReportRule(LogoSize + 2, FWidth, 0.4));
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("Report #"), FReport.ReportNumber},
        {QStringLiteral("Report Date"), DateText(FReport.ReportDate)},
        {QStringLiteral("Report Time"), FReport.ReportTime},
        {QStringLiteral("Occurred Date"), DateText(FReport.OccurDate)},
        {QStringLiteral("Occurred Time"), FReport.OccurTime}};
    // There are five equal cells: on a 190 mm width each is 38 mm, with 37 mm left for text after
    // padding.
    const qreal cell = FWidth / fields.size();
    // The fields start at 23 mm, and the band ends at 32 mm, below the 3.5 mm caption and the 5 mm
    // value.
    const qreal top = LogoSize + 4;
    for (int f = 0; f < fields.size(); ++f) {
        band.Elements.append(
            ReportText(QRectF(f * cell, top, cell - CellPadding, 3.5), fields[f].first, Font(7)));
        band.Elements.append(ReportText(QRectF(f * cell, top + 3.5, cell - CellPadding, 5),
                                        fields[f].second, Font(10, f == 0)));
    }
    band.HeightMm = top + 9;
    return band;
}

qreal TLayout::Heading(TVqReportBand& ABand, const QString& ATitle, qreal ATop) const {
    ABand.Elements.append(ReportText(QRectF(0, ATop, FWidth, 5), ATitle, Font(10, true)));
    ABand.Elements.append(ReportRule(ATop + 5.5, FWidth));
    // The title is 5 mm high with its rule at 5.5 mm, and content follows at 7 mm, so a heading at
    // 5 mm hands back 12.
    return ATop + 7;
}

TVqReportBand TLayout::Narrative() const {
    TVqReportBand band;
    const qreal top = Heading(band, QStringLiteral("Narrative"), SectionGap);
    band.Elements.append(ReportMemo(QRectF(0, top, FWidth, 5), FReport.Narrative, Font(10)));
    band.HeightMm = top + 5;
    return band;
}

qreal TLayout::ColumnLeft(int AColumn) const {
    qreal share = 0;
    // Column 2, for example, starts at (0.27 + 0.17) × width = 0.44 × width.
    for (int c = 0; c < AColumn; ++c)
        share += PropertyColumns[c].Share;
    return share * FWidth;
}

void TLayout::Cells(TVqReportBand& ABand, const QStringList& ATexts, qreal ATop,
                    bool AHeading) const {
    for (int c = 0; c < int(std::size(PropertyColumns)); ++c) {
        const TColumn& column = PropertyColumns[c];
        const QRectF cell(ColumnLeft(c) + CellPadding, ATop,
                          column.Share * FWidth - 2 * CellPadding, 3.5);
        // Headings are single-line text aligned to the top; values are memos. A missing text gives
        // an empty cell.
        ABand.Elements.append(
            AHeading
                ? ReportText(cell, ATexts.value(c), Font(8, true), column.Alignment | Qt::AlignTop)
                : ReportMemo(cell, ATexts.value(c), Font(8), column.Alignment));
    }
}

// The heading travels with the first item, so that it never ends a page alone; a rule above
// each further item keeps the rows apart however far their cells wrap.
QList<TVqReportBand> TLayout::Property() const {
    TVqReportBand first;
    const qreal top = Heading(first, QStringLiteral("Property"), SectionGap);
    // With no items the section is one band holding a message, and Total returns an empty band.
    if (FReport.Property.isEmpty()) {
        first.Elements.append(ReportText(QRectF(0, top, FWidth, 5),
                                         QStringLiteral("No property is listed for this report."),
                                         Font(10)));
        first.HeightMm = top + 5;
        return {first};
    }
    QStringList headings;
    for (const TColumn& column : PropertyColumns)
        headings.append(QLatin1String(column.Title));
    Cells(first, headings, top, true);
    // The rule lies under the headings at 4 mm; the first row's cells start at 5 mm.
    first.Elements.append(ReportRule(top + 4, FWidth, 0.2));
    QList<TVqReportBand> bands;
    for (const TOffenseProperty& item : FReport.Property) {
        // Only the first item's band starts as a copy of the heading band.
        TVqReportBand row = bands.isEmpty() ? first : TVqReportBand();
        // Later rows start CellPadding below their separator rule at 0.
        const qreal rowTop = bands.isEmpty() ? top + 5 : CellPadding;
        if (!bands.isEmpty())
            row.Elements.append(ReportRule(0, FWidth, 0.1));
        Cells(row,
              {item.Description, item.SerialNumber, item.OAN, item.Brand, item.Model,
               item.Value ? Money(*item.Value) : QString()},
              rowTop, false);
        // The first row ends at 12 + 5 + 3.5 + 1 = 21.5 mm; each later row is 1 + 3.5 + 1 = 5.5 mm
        // high.
        row.HeightMm = rowTop + 3.5 + CellPadding;
        bands.append(row);
    }
    return bands;
}

TVqReportBand TLayout::Total() const {
    if (FReport.Property.isEmpty())
        return {};
    double total = 0;
    for (const TOffenseProperty& item : FReport.Property)
        total += item.Value.value_or(0);
    const QFont font = Font(8, true);
    return {{ReportRule(0.5, FWidth, 0.3),
             ReportText(QRectF(CellPadding, 1.5, FWidth / 2, 4),
                        QStringLiteral("Items: %1").arg(FReport.Property.size()), font),
             ReportText(QRectF(FWidth / 2, 1.5, FWidth / 2 - CellPadding, 4),
                        QStringLiteral("Total value: %1").arg(Money(total)), font,
                        Qt::AlignRight | Qt::AlignTop)},
            6};
}

TVqReportBand TLayout::CopyStamp() const {
    return {{ReportText(QRectF(0, 0, FWidth, 8), QStringLiteral("COPY"), Font(16, true),
                        Qt::AlignRight | Qt::AlignVCenter)},
            9};
}

TVqReportBand TLayout::Footer(const TOffenseReportPrint& APrint) const {
    const QFont font = Font(8);
    const QString printed =
        QStringLiteral("Printed by %1 on %2")
            .arg(APrint.UserName, DateText(APrint.PrintedAt) + u' ' +
                                      APrint.PrintedAt.toString(QStringLiteral("hh:mm")));
    return {
        {ReportRule(1, FWidth),
         ReportText(QRectF(0, 2, FWidth * 0.7, 4),
                    QStringLiteral("Offense Report %1").arg(FReport.ReportNumber), font),
         ReportText(QRectF(FWidth * 0.7, 2, FWidth * 0.3, 4),
                    QStringLiteral("Page [Page] of [Pages]"), font, Qt::AlignRight | Qt::AlignTop),
         ReportText(QRectF(0, 6, FWidth, 4), printed, font)},
        10};
}
} // namespace

TVqReport OffenseReportLayout(const TOffenseReport& AReport, const TOffenseReportPrint& APrint) {
    TVqReport report;
    report.DocumentTitle = QStringLiteral("Offense Report %1").arg(AReport.ReportNumber);
    // TLayout keeps a reference to AReport, so it is only used within this call.
    const TLayout layout(AReport, report.PageSetup.PrintableMm().width());
    report.TitleBand = layout.Title();
    if (APrint.IsCopy)
        report.PageHeader = layout.CopyStamp();
    // The narrative band comes first, followed by every property band in order.
    report.Details = QList<TVqReportBand>{layout.Narrative()} + layout.Property();
    report.Summary = layout.Total();
    report.PageFooter = layout.Footer(APrint);
    return report;
}
