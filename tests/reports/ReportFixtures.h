#pragma once

#include "VqReport.h"

#include <QStringList>

// A report whose one detail band holds a memo of ALines numbered paragraphs, under a title and
// over a summary, with a page footer that numbers the pages.
inline TVqReport MemoReport(int ALines, TVqPaperSize APaper = TVqPaperSize::Letter) {
    TVqReport report;
    report.PageSetup.Paper = APaper;
    report.DocumentTitle = QStringLiteral("Memo");
    report.TitleBand = {
        {{TVqReportElement::TKind::Text, QRectF(0, 0, 150, 8), QStringLiteral("MEMO REPORT")}}, 10};
    QStringList paragraphs;
    for (int i = 1; i <= ALines; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1 of the narrative, long enough to wrap onto "
                                         "a second line within the memo's width.")
                              .arg(i));
    TVqReportBand detail;
    detail.Elements = {
        {TVqReportElement::TKind::Text, QRectF(0, 0, 40, 6), QStringLiteral("NARRATIVE")},
        {TVqReportElement::TKind::Memo, QRectF(45, 0, 120, 6), paragraphs.join(QLatin1Char('\n'))}};
    report.Details = {detail};
    report.Summary = {{{TVqReportElement::TKind::Rule, QRectF(0, 2, 190, 0)},
                       {TVqReportElement::TKind::Text, QRectF(0, 4, 150, 8),
                        QStringLiteral("END OF MEMO REPORT")}},
                      12};
    report.PageFooter = {{{TVqReportElement::TKind::Text, QRectF(0, 2, 190, 6),
                           QStringLiteral("Page [Page] of [Pages]"), QFont(), Qt::AlignRight}},
                         8};
    return report;
}
