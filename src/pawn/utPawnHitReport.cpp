#include "utPawnHitReport.h"

#include "VqFormat.h"

namespace {
using TKind = TVqReportElement::TKind;

QFont arial(qreal APoints, bool ABold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(APoints);
    font.setBold(ABold);
    return font;
}

TVqReportElement text(const QRectF& ARect, const QString& AText, const QFont& AFont,
                      Qt::Alignment AAlignment = Qt::AlignLeft | Qt::AlignTop) {
    return {TKind::Text, ARect, AText, AFont, AAlignment};
}

TVqReportElement memo(const QRectF& ARect, const QString& AText) {
    return {TKind::Memo, ARect, AText, arial(10)};
}

TVqReportElement rule(qreal AWidth, qreal ATop) {
    return {TKind::Rule, QRectF(0, ATop, AWidth, 0)};
}
} // namespace

QString HitPrintedByLine(const QString& AUserPanel, const QDateTime& AAt) {
    return QStringLiteral("Printed By: ") + AUserPanel + QStringLiteral(" Printed on: ") +
           DateToStr(AAt.date()) + QLatin1Char(' ') + AAt.time().toString(QStringLiteral("hh:mm"));
}

TVqReport PawnHitReport(const TPawnHitPrint& AHit, const QString& AAgencyName,
                        const QString& APrintedBy) {
    TVqReport report;
    report.PageSetup.Paper = TVqPaperSize::Letter;
    report.DocumentTitle = QStringLiteral("Pawn Hit Printout");
    const qreal width = report.PageSetup.PrintableMm().width();
    report.TitleBand = {
        {text(QRectF(0, 0, width, 7), AAgencyName, arial(14, true)), rule(width, 8)}, 10};
    report.PageHeader = {
        {text(QRectF(0, 0, width, 6), QStringLiteral("Pawn Hit Printout"), arial(12, true)),
         rule(width, 7),
         text(QRectF(0, 8, width, 5), APrintedBy, arial(10), Qt::AlignRight | Qt::AlignTop)},
        15};
    // The text grows below the description, so it is a band of its own.
    const qreal label = 18;
    report.Details = {
        {{text(QRectF(0, 0, label, 5), QStringLiteral("DATE:"), arial(10, true)),
          text(QRectF(label, 0, width - label, 5),
               DateToStr(AHit.Date) + QLatin1Char(' ') + AHit.Time, arial(10)),
          text(QRectF(0, 7, label, 5), QStringLiteral("DESC:"), arial(10, true)),
          memo(QRectF(label, 7, width - label, 5), AHit.Description)},
         13},
        {{rule(width, 1), memo(QRectF(0, 3, width, 5), AHit.HitText)}, 9},
        {{rule(width, 1),
          text(QRectF(0, 3, width, 5), QStringLiteral("End of Pawn Hit Report"), arial(10, true))},
         9}};
    return report;
}
