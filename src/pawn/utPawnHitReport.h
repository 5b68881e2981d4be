#pragma once

#include "VqReport.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// What a pawn hit's printout shows of the hit.
struct TPawnHitPrint {
    QDate Date;
    QString Time;
    QString Description;
    QString HitText;
};

// "Printed By: <user panel> Printed on: <date> <hh:mm>", the user panel reading
// "Username: [USER]".
QString HitPrintedByLine(const QString& AUserPanel, const QDateTime& AAt);

// The "Pawn Hit Printout" of one hit on Letter paper: the agency over a rule, the heading with
// the printed-by line on every page, the hit's date and time, its description and its text
// (both growing with what they hold), "End of Pawn Hit Report".
TVqReport PawnHitReport(const TPawnHitPrint& AHit, const QString& AAgencyName,
                        const QString& APrintedBy);
