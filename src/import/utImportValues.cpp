#include "utImportValues.h"

#include "ImportErrors.h"
#include "VqDBLib.h"
#include "VqSqlClauses.h"
#include "VqSqlText.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
// The earliest date the databases the import feeds have always taken.
const QDate EarliestDate(1753, 1, 1);

// h:mm[:ss] with an optional AM or PM: captures hour, minute, second and the AM/PM mark.
const QString TimePattern =
    QStringLiteral(R"(([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?:\s*([AaPp][Mm]))?)");

QRegularExpression anchored(const QString& APattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(APattern));
}

// The time whose hour is capture AHour of AMatch, followed by minute, second and AM/PM mark
// (missing captures read as none); invalid when out of range.
QTime matchedTime(const QRegularExpressionMatch& AMatch, int AHour) {
    int hour = AMatch.captured(AHour).toInt();
    const int minute = AMatch.captured(AHour + 1).toInt();
    const int second = AMatch.captured(AHour + 2).toInt();
    const QString mark = AMatch.captured(AHour + 3).toUpper();
    if (!mark.isEmpty()) {
        // On a 12-hour clock 12 AM is midnight and 12 PM noon; there is no hour 0 or 13.
        if (hour < 1 || hour > 12)
            return QTime();
        hour = hour % 12 + (mark == u"PM" ? 12 : 0);
    }
    return QTime(hour, minute, second);
}

// Two-digit years: 00-30 are this century's, 31-99 the last one's.
int windowedYear(int ATwoDigits) {
    return ATwoDigits <= 30 ? 2000 + ATwoDigits : 1900 + ATwoDigits;
}

// A date and, when the text gives one, a time (invalid otherwise).
struct TReadMoment {
    QDate Date;
    QTime Time;
};

std::optional<TReadMoment> readMoment(const QString& AText) {
    static const QRegularExpression Iso = anchored(QStringLiteral(
        R"(([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?)"));
    static const QRegularExpression MonthFirst =
        anchored(QStringLiteral(R"(([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}|[0-9]{2})(?:\s+)") +
                 TimePattern + QStringLiteral(")?"));
    static const QRegularExpression Dbase =
        anchored(QStringLiteral(R"(([0-9]{4})([0-9]{2})([0-9]{2}))"));
    QDate date;
    QTime time;
    bool hasTime = false;
    if (const auto m = Iso.match(AText); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        hasTime = !m.captured(4).isEmpty();
        time = matchedTime(m, 4);
    } else if (const auto m = MonthFirst.match(AText); m.hasMatch()) {
        const QString year = m.captured(3);
        date = QDate(year.size() == 2 ? windowedYear(year.toInt()) : year.toInt(),
                     m.captured(1).toInt(), m.captured(2).toInt());
        hasTime = !m.captured(4).isEmpty();
        time = matchedTime(m, 4);
    } else if (const auto m = Dbase.match(AText); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    if (!date.isValid() || (hasTime && !time.isValid()))
        return std::nullopt;
    return TReadMoment{date, hasTime ? time : QTime()};
}

// A time of day written alone; invalid when AText is not one.
QTime readTimeAlone(const QString& AText) {
    static const QRegularExpression TimeAlone = anchored(TimePattern);
    const auto m = TimeAlone.match(AText);
    return m.hasMatch() ? matchedTime(m, 1) : QTime();
}
} // namespace

TImportDateKind ImportDateKind(const QString& AParamDataType) {
    const QString type = AParamDataType.trimmed();
    const auto is = [&](const char* AName) {
        return type.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
    };
    if (is("DATE"))
        return TImportDateKind::Date;
    if (is("DATETIME"))
        return TImportDateKind::DateTime;
    if (is("TIME"))
        return TImportDateKind::Time;
    return TImportDateKind::NotADate;
}

QVariant ImportDateValue(const QString& AValue, TImportDateKind AKind) {
    if (AKind == TImportDateKind::NotADate)
        return AValue;
    const QString text = AValue.trimmed();
    const std::optional<TReadMoment> moment = readMoment(text);
    if (!moment) {
        if (AKind == TImportDateKind::Time)
            if (const QTime time = readTimeAlone(text); time.isValid())
                return time;
        throw EImportException(QStringLiteral("'%1' is not a date in a form the import reads "
                                              "(yyyy-mm-dd, m/d/yyyy or m/d/yy, each with an "
                                              "optional time, or yyyymmdd)")
                                   .arg(AValue));
    }
    if (moment->Date < EarliestDate)
        throw EImportException(
            QStringLiteral(
                "%1 is an unsupported date. Valid range is 01/01/1753 through 12/31/9999")
                .arg(AValue));
    const QTime time = moment->Time.isValid() ? moment->Time : QTime(0, 0);
    switch (AKind) {
    case TImportDateKind::Date:
        return QDateTime(moment->Date, QTime(0, 0));
    case TImportDateKind::Time:
        return time;
    default:
        return QDateTime(moment->Date, time);
    }
}

QString ImportTimeOfDay(const QString& AValue) {
    const QString text = AValue.trimmed();
    QTime time = readTimeAlone(text);
    if (!time.isValid())
        if (const std::optional<TReadMoment> moment = readMoment(text))
            time = moment->Time;
    if (!time.isValid())
        throw EImportException(
            QStringLiteral("'%1' holds no time of day in a form the import reads").arg(AValue));
    return time.toString(QStringLiteral("hh:mm"));
}

TStreetAddress SplitStreetAddress(const QString& AValue) {
    // A house number and a direction each end with one white-space character, which is not
    // part of them. (An optional word-boundary test after the blank, always met, is left out:
    // PCRE refuses a quantified assertion.)
    static const QRegularExpression Number(QStringLiteral(R"(^\b\d{1,}\s)"));
    static const QRegularExpression Direction(QStringLiteral(R"(^\b(NE|NW|SE|SW|N|S|E|W)\s)"));
    TStreetAddress address;
    QString rest = AValue;
    if (const auto m = Number.match(rest); m.hasMatch()) {
        address.Number = m.captured().chopped(1);
        rest = rest.mid(m.capturedEnd());
    }
    if (const auto m = Direction.match(rest); m.hasMatch()) {
        address.Direction = m.captured().chopped(1);
        rest = rest.mid(m.capturedEnd());
    }
    address.Street = rest;
    return address;
}

QString StateCodeCandidate(const QString& AValue) {
    if (AValue.size() <= 2)
        return AValue;
    return AValue[2] == u' ' ? AValue.left(2) : QString();
}

QString KnownStateCode(TVqSQLDatabase& ADatabase, const QString& AValue) {
    const QString code = StateCodeCandidate(AValue);
    if (code.size() != 2)
        return code;
    const QVariant rows = QueryScalar(
        ADatabase, QStringLiteral("SELECT COUNT(*) FROM CfgState WHERE Code = :code"), {code});
    return rows.toInt() == 1 ? code : QString();
}

QString ImportSqlName(const QString& AName, const QString& AKind) {
    static const QRegularExpression Identifier = anchored(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    const QString name = AName.trimmed();
    const QString bare = BareTableName(name);
    // The bare name must be the whole last part: the tokens of "X.1T" end in the word T.
    const bool isLastPart =
        name == bare || name.endsWith(u'.' + bare) || name.endsWith(u'[' + bare + u']');
    if (!IsValidSqlName(name) || !isLastPart || !Identifier.match(bare).hasMatch())
        throw EImportException(QStringLiteral("The import configuration gives '%1' as a %2 "
                                              "name; a %2 name is made of letters, digits and _ "
                                              "and does not start with a digit")
                                   .arg(AName, AKind));
    return bare;
}

std::optional<QString> ApplySpecialProcessing(TVqSQLDatabase& ADatabase, const QString& ATag,
                                              const QString& AValue) {
    if (ATag == HouseNumberTag)
        return SplitStreetAddress(AValue).Number;
    if (ATag == StreetDirectionTag)
        return SplitStreetAddress(AValue).Direction;
    if (ATag == StreetNameTag)
        return SplitStreetAddress(AValue).Street;
    if (ATag == StateCodeTag)
        return KnownStateCode(ADatabase, AValue);
    if (ATag == TimeOnlyTag)
        return ImportTimeOfDay(AValue);
    return std::nullopt;
}
