#pragma once

#include <QDateTime>
#include <QString>

// Process-wide date and time formats used wherever the program shows a date or time (the pawn
// module sets both time formats to "hh:mm" at start-up). Defaults come from the system locale.
class TVqFormatSettings {
public:
    static QString ShortDateFormat();
    static void SetShortDateFormat(const QString& AFormat);
    static QString ShortTimeFormat();
    static void SetShortTimeFormat(const QString& AFormat);
    static QString LongTimeFormat();
    static void SetLongTimeFormat(const QString& AFormat);
};

// Names the local time zone for the C library once at start-up. With TZ unset, glibc looks at
// /etc/localtime again on every local-time conversion (a file-system call per date read);
// naming the same file keeps the zone and avoids that.
void FixProcessTimeZone();

// Date and long time; the time is left out when it is midnight exactly.
QString DateTimeToStr(const QDateTime& AValue);
QString DateToStr(const QDate& AValue);

// ISO forms the program places in SQL and stores in SQLite text columns: "YYYY-MM-DD" for a
// date-only value (midnight), "YYYY-MM-DD HH:MM:SS" otherwise.
QString DateTimeToIso(const QDateTime& AValue);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" and the same with a "T"; invalid otherwise.
QDateTime IsoToDateTime(QStringView AText);

// Formats written in the program's date letters ("mm/dd/yyyy", "hh:nn"), where "m" is the month
// except right after an hour, where it is the minute, turned into Qt's letters.
QString ProgramToQtDateFormat(const QString& AFormat);

// Today at midnight, as the records keep a date without a time.
QDateTime TodayAtMidnight();
// The current time as the records keep it: "hh:mm".
QString CurrentHourMinute();

// A Boolean written as text: a number (true unless 0) or the words true and false in any letter
// case; raises EVqError "'x' is not a valid boolean value" for anything else.
bool StrToBool(const QString& AText);
