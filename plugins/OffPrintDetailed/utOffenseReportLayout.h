#pragma once

#include "VqReport.h"
#include "utOffenseReport.h"

#include <QDateTime>
#include <QString>

// Who printed a report, when, and whether as a copy: the same on every page.
struct TOffenseReportPrint {
    QString UserName;
    bool IsCopy = false;
    QDateTime PrintedAt;
};

// The offense report on Letter paper: the agency with its logo, the report number with the
// report and occurrence dates and times, the narrative, which flows on over as many pages as it
// needs, and the property in a table with its total value. Every page names the report, who
// printed it and when, its number of the whole and, on a copy, says so.
TVqReport OffenseReportLayout(const TOffenseReport& AReport, const TOffenseReportPrint& APrint);
