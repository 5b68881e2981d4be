/*
 * Holds the process-wide date and time formats and converts values between QDate or QDateTime and
 * the program's display, ISO and Boolean text forms. The formats live in one function-local
 * static, created on first use from the system locale; the setters overwrite it, so later display
 * calls use the new format. Display text uses the C locale with these formats, while ISO text has
 * fixed positions.
 */
#include "VqFormat.h"

#include "VqErrors.h"

#include <QLocale>
#include <cmath>

namespace {
// Read from the system locale only once, when formats() is first called; later changes to the
// system locale are not seen.
struct Formats {
    QString shortDate = QLocale::system().dateFormat(QLocale::ShortFormat);
    QString shortTime = QLocale::system().timeFormat(QLocale::ShortFormat);
    QString longTime = QLocale::system().timeFormat(QLocale::LongFormat);
};

Formats& formats() {
    static Formats f;
    return f;
}

// Digits at [pos, pos+len) as a number, or -1.
int digits(QStringView s, int pos, int len) {
    if (pos + len > s.size())
        return -1;
    int v = 0;
    for (int i = pos; i < pos + len; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
} // namespace

QString TVqFormatSettings::ShortDateFormat() {
    return formats().shortDate;
}
void TVqFormatSettings::SetShortDateFormat(const QString& AFormat) {
    formats().shortDate = AFormat;
}
QString TVqFormatSettings::ShortTimeFormat() {
    return formats().shortTime;
}
void TVqFormatSettings::SetShortTimeFormat(const QString& AFormat) {
    formats().shortTime = AFormat;
}
QString TVqFormatSettings::LongTimeFormat() {
    return formats().longTime;
}
void TVqFormatSettings::SetLongTimeFormat(const QString& AFormat) {
    formats().longTime = AFormat;
}

void FixProcessTimeZone() {
    // A TZ the environment already sets is left as it is.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

QString DateToStr(const QDate& AValue) {
    return QLocale::c().toString(AValue, formats().shortDate);
}

// An invalid value gives empty text. A value at 14:30 gives the short date, a space and the long
// time; one at midnight gives only the date.
QString DateTimeToStr(const QDateTime& AValue) {
    if (!AValue.isValid())
        return QString();
    QString result = DateToStr(AValue.date());
    if (AValue.time() != QTime(0, 0))
        result += QLatin1Char(' ') + QLocale::c().toString(AValue.time(), formats().longTime);
    return result;
}

QString DateTimeToIso(const QDateTime& AValue) {
    if (AValue.time() == QTime(0, 0))
        return AValue.date().toString(Qt::ISODate);
    return AValue.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Fixed positions: year at 0, month at 5, day at 8, hour at 11, minute at 14, seconds at 17,
// milliseconds at 20. Seconds are read only when a ':' sits at 16, and milliseconds only after a
// '.' at 19; otherwise they stay 0.
QDateTime IsoToDateTime(QStringView AText) {
    const int y = digits(AText, 0, 4), mo = digits(AText, 5, 2), d = digits(AText, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || AText[4] != u'-' || AText[7] != u'-')
        return QDateTime();
    const QDate date(y, mo, d);
    if (AText.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (AText.size() < 16 || (AText[10] != u' ' && AText[10] != u'T') || AText[13] != u':')
        return QDateTime();
    const int h = digits(AText, 11, 2), mi = digits(AText, 14, 2);
    int sec = 0, ms = 0;
    if (AText.size() >= 19 && AText[16] == u':') {
        sec = digits(AText, 17, 2);
        if (AText.size() >= 23 && AText[19] == u'.')
            ms = digits(AText, 20, 3);
    }
    if (h < 0 || mi < 0 || sec < 0 || ms < 0)
        return QDateTime();
    return QDateTime(date, QTime(h, mi, sec, ms));
}

// Each run of one letter, in either case, is translated as a whole. "mm/dd/yyyy hh:mm" becomes
// "MM/dd/yyyy hh:mm": the first "mm" is the month, while the second follows an "hh" with only the
// non-letter ":" between them, so it stays minutes. "n" is always minutes.
QString ProgramToQtDateFormat(const QString& AFormat) {
    QString result;
    bool afterHour = false;
    for (int i = 0; i < AFormat.size();) {
        const QChar c = AFormat[i].toLower();
        int run = 1;
        while (i + run < AFormat.size() && AFormat[i + run].toLower() == c)
            ++run;
        if (c == u'm') {
            result += QString(run, afterHour ? u'm' : u'M');
        } else if (c == u'n') {
            result += QString(run, u'm');
        } else if (c == u'h' || c == u'd' || c == u'y' || c == u's') {
            result += QString(run, c);
        } else {
            result += AFormat.mid(i, run);
        }
        if (c.isLetter())
            afterHour = c == u'h';
        i += run;
    }
    return result;
}

// Numbers may have surrounding spaces, and "2" gives true while "0.0" gives false. Infinite or NaN
// readings fall through to the words, which must match exactly, with no spaces around them.
bool StrToBool(const QString& AText) {
    bool isNumber = false;
    const double number = AText.trimmed().toDouble(&isNumber);
    if (isNumber && std::isfinite(number))
        return number != 0;
    if (AText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (AText.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EVqError(QStringLiteral("'%1' is not a valid boolean value").arg(AText));
}

QDateTime TodayAtMidnight() {
    return QDateTime(QDate::currentDate(), QTime());
}

QString CurrentHourMinute() {
    return QTime::currentTime().toString(QStringLiteral("hh:mm"));
}
