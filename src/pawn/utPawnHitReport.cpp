/*
 * Builds one hit's printout as a TVqReport, together with the printed-by text that goes in its
 * page header. Every item is laid out against the printable width, and every text is set in Arial.
 */
#include "utPawnHitReport.h"

#include "VqFormat.h"

namespace {
QFont arial(qreal APoints, bool ABold = false) {
    return ReportFont(QStringLiteral("Arial"), APoints, ABold);
}
} // namespace

QString HitPrintedByLine(const QString& AUserPanel, const QDateTime& AAt) {
    // Only hours and minutes of the time are printed; the date goes through DateToStr.
    return QStringLiteral("Printed By: ") + AUserPanel + QStringLiteral(" Printed on: ") +
           DateToStr(AAt.date()) + QLatin1Char(' ') + AAt.time().toString(QStringLiteral("hh:mm"));
}

TVqReport PawnHitReport(const TPawnHitPrint& AHit, const QString& AAgencyName,
                        const QString& APrintedBy) {
    TVqReport report;
    report.PageSetup.Paper = TVqPaperSize::Letter;
    report.DocumentTitle = QStringLiteral("Pawn Hit Printout");
    // Read after the paper is set, because the printable area depends on the paper size.
    const qreal width = report.PageSetup.PrintableMm().width();
    report.TitleBand = {
        {ReportText(QRectF(0, 0, width, 7), AAgencyName, arial(14, true)), ReportRule(8, width)},
        10};
    report.PageHeader = {
        {ReportText(QRectF(0, 0, width, 6), QStringLiteral("Pawn Hit Printout"), arial(12, true)),
         ReportRule(7, width),
         ReportText(QRectF(0, 8, width, 5), APrintedBy, arial(10), Qt::AlignRight | Qt::AlignTop)},
        15};
    // The text grows below the description, so it is a band of its own.
    const qreal label = 18;
    // The first band holds an 18-wide label column, with the values in the remaining width - 18.
    // The second and third bands each open with a rule at 1, with the text below it at 3.
    report.Details = {
        {{ReportText(QRectF(0, 0, label, 5), QStringLiteral("DATE:"), arial(10, true)),
          ReportText(QRectF(label, 0, width - label, 5),
                     DateToStr(AHit.Date) + QLatin1Char(' ') + AHit.Time, arial(10)),
          ReportText(QRectF(0, 7, label, 5), QStringLiteral("DESC:"), arial(10, true)),
          ReportMemo(QRectF(label, 7, width - label, 5), AHit.Description, arial(10))},
         13},
        {{ReportRule(1, width), ReportMemo(QRectF(0, 3, width, 5), AHit.HitText, arial(10))}, 9},
        {{ReportRule(1, width),
          ReportText(QRectF(0, 3, width, 5), QStringLiteral("End of Pawn Hit Report"),
                     arial(10, true))},
         9}};
    return report;
}
