/*
 * Tests how file text becomes typed parameter values: dates and times read by data type, the time
 * of day alone, street addresses split into parts, state code candidates, and table and column
 * names of code look-ups. Each conversion is wrapped so it returns text, letting one table of
 * cases drive them all through a single loop. An EImportException is turned into "! " plus its
 * message, so errors and results are compared the same way. A second test checks which date kind
 * each data type name maps to.
 */
#include "ImportErrors.h"
#include "utImportValues.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values in failure output as quoted text.
void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {
// Tags each result by its type so that, for example, a QTime of 22:30:05 shows as "time 22:30:05"
// and cannot match plain text "22:30:05", which shows as "text 22:30:05".
QString shown(const QVariant& AValue) {
    // A QDateTime is shown without a tag; date-only results are expected in this form too, with
    // midnight as the time, as in "2015-01-02 00:00:00".
    if (AValue.typeId() == QMetaType::QDateTime)
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A QTime is shown to the second, so "10:30 PM" read as a time must give "time 22:30:00".
    if (AValue.typeId() == QMetaType::QTime)
        return QStringLiteral("time ") + AValue.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Any other type falls back to its text form, such as the unchanged file text returned for
    // types that are not dates.
    return QStringLiteral("text ") + AValue.toString();
}

// The conversions, each giving its result as text.
QString dateTime(const QString& AValue) {
    return shown(ImportDateValue(AValue, TImportDateKind::DateTime));
}
QString dateOnly(const QString& AValue) {
    return shown(ImportDateValue(AValue, TImportDateKind::Date));
}
QString timeOnly(const QString& AValue) {
    return shown(ImportDateValue(AValue, TImportDateKind::Time));
}
QString timeOfDay(const QString& AValue) {
    // The time of day is already text, so it is returned untagged and expected in the bare 24-hour
    // form "22:30".
    return ImportTimeOfDay(AValue);
}
QString address(const QString& AValue) {
    const TStreetAddress parts = SplitStreetAddress(AValue);
    // Parts are joined with bars so empty parts stay visible: "MAIN ST" gives "||MAIN ST" and ""
    // gives "||".
    return parts.Number + u'|' + parts.Direction + u'|' + parts.Street;
}
QString stateCode(const QString& AValue) {
    return StateCodeCandidate(AValue);
}
QString tableName(const QString& AValue) {
    // The second argument is the kind of name, and it appears in the error message; the last case
    // expects "as a column name" for a column.
    return ImportSqlName(AValue, QStringLiteral("table"));
}
QString columnName(const QString& AValue) {
    return ImportSqlName(AValue, QStringLiteral("column"));
}

// The %1 is replaced by the input in the loop, so the expected message names the refused date,
// such as 1752-12-31.
const char* const Unsupported =
    "! %1 is an unsupported date. Valid range is 01/01/1753 through 12/31/9999";

// Expected "!": an import error whose message names the value; "! text": an import error with
// that message (%1 standing for the value).
TEST(ImportValues, FileValuesBecomeParameterValues) {
    // Convert points at one of the wrappers above, so cases for every conversion share the same
    // table and loop.
    const struct {
        QString (*Convert)(const QString&);
        const char* Value;
        const char* Expected;
    } cases[] = {
        // The fixed date forms.
        {dateTime, "2015-01-02", "2015-01-02 00:00:00"},
        {dateTime, "2015-01-02T22:30", "2015-01-02 22:30:00"},
        {dateTime, "2015-01-02 22:30:15", "2015-01-02 22:30:15"},
        {dateTime, " 2015-01-02 ", "2015-01-02 00:00:00"},
        {dateTime, "1/2/2015", "2015-01-02 00:00:00"},
        {dateTime, "01/02/2015 22:30", "2015-01-02 22:30:00"},
        {dateTime, "1/2/2015 10:30:05 PM", "2015-01-02 22:30:05"},
        {dateTime, "1/2/2015 10:30 pm", "2015-01-02 22:30:00"},
        {dateTime, "1/2/2015 10:30AM", "2015-01-02 10:30:00"},
        {dateTime, "1/2/2015 12:05 AM", "2015-01-02 00:05:00"},
        {dateTime, "1/2/2015 12:05 PM", "2015-01-02 12:05:00"},
        {dateTime, "20150102", "2015-01-02 00:00:00"},
        // Two-digit years fall in 1931-2030; four-digit years stay.
        {dateTime, "1/2/00", "2000-01-02 00:00:00"},
        {dateTime, "1/2/30", "2030-01-02 00:00:00"},
        {dateTime, "1/2/31 8:15", "1931-01-02 08:15:00"},
        {dateTime, "12/31/99", "1999-12-31 00:00:00"},
        {dateTime, "1/2/2045", "2045-01-02 00:00:00"},
        {dateTime, "2045-02-28", "2045-02-28 00:00:00"},
        // The earliest date.
        {dateTime, "1753-01-01", "1753-01-01 00:00:00"},
        {dateTime, "1752-12-31", Unsupported},
        {dateTime, "12/31/1752 11:59 PM", Unsupported},
        {dateTime, "17521231", Unsupported},
        {timeOnly, "1752-12-31 10:00", Unsupported},
        // Anything else is refused, whatever the workstation's settings would read.
        {dateTime, "02.01.2015", "!"},
        {dateTime, "Jan 2, 2015", "!"},
        {dateTime, "2015-1-2", "!"},
        {dateTime, "1/2/215", "!"},
        {dateTime, "2015-02-30", "!"},
        {dateTime, "13/2/2015", "!"},
        {dateTime, "1/2/2015 24:00", "!"},
        {dateTime, "2015-01-02 25:00", "!"},
        {dateTime, "2015-01-02T22:30Z", "!"},
        {dateTime, "1/2/2015 13:00 PM", "!"},
        {dateTime, "1/2/2015 0:30 AM", "!"},
        {dateTime, "1/2/2015 10:30 XM", "!"},
        {dateTime, "1/2/2015 10:30:5", "!"},
        {dateTime, "22:30", "!"},
        {dateTime, "2015-01-02 x", "!"},
        // By data type.
        {dateOnly, "1/2/2015 10:30 PM", "2015-01-02 00:00:00"},
        {dateOnly, "1/2/45", "1945-01-02 00:00:00"},
        {timeOnly, "1/2/2015 10:30:05 PM", "time 22:30:05"},
        {timeOnly, "2015-01-02", "time 00:00:00"},
        {timeOnly, "10:30 PM", "time 22:30:00"},
        {timeOnly, "noon", "!"},
        // The time of day alone, in 24 hours.
        {timeOfDay, "1/2/2015 10:30:00 PM", "22:30"},
        {timeOfDay, "1/2/2015 10:30:00 AM", "10:30"},
        {timeOfDay, "2015-01-02T07:05:59", "07:05"},
        {timeOfDay, "10:30 PM", "22:30"},
        {timeOfDay, "22:30", "22:30"},
        {timeOfDay, "12:15 AM", "00:15"},
        {timeOfDay, "12:15 PM", "12:15"},
        {timeOfDay, "1/2/2015", "!"},
        {timeOfDay, "20150102", "!"},
        {timeOfDay, "10:30 XM", "!"},
        {timeOfDay, "lunch", "!"},
        // Street addresses: number | direction | street.
        {address, "123 N MAIN ST", "123|N|MAIN ST"},
        {address, "4500 NE 12TH AVE", "4500|NE|12TH AVE"},
        {address, "MAIN ST", "||MAIN ST"},
        {address, "N MAIN ST", "|N|MAIN ST"},
        {address, "77 NORTH RD", "77||NORTH RD"},
        {address, "123 n main", "123||n main"},
        {address, "123A MAIN", "||123A MAIN"},
        {address, "12  MAIN ST", "12|| MAIN ST"},
        {address, "123", "||123"},
        {address, "", "||"},
        // State code candidates.
        {stateCode, "TX 12345", "TX"},
        {stateCode, "TX12345", ""},
        {stateCode, "TEXAS", ""},
        {stateCode, "TX", "TX"},
        {stateCode, "T", "T"},
        // Table and column names of code look-ups.
        {tableName, "cfghair", "cfghair"},
        {tableName, "CFG.dbo.CfgPropertyType", "CfgPropertyType"},
        {tableName, "ARREST.DBO.CFGARRTYPE", "CFGARRTYPE"},
        {tableName, "Cfg..cfghair", "cfghair"},
        {tableName, "dbo.cfghair", "cfghair"},
        {tableName, "[CFG].[dbo].[cfghair]", "cfghair"},
        {tableName, " _hair2 ", "_hair2"},
        {columnName, "code", "code"},
        {tableName, "", "!"},
        {tableName, "cfg hair", "!"},
        {tableName, "cfghair; DROP TABLE CfgState", "!"},
        {tableName, "cfghair--", "!"},
        {tableName, "cfg'hair", "!"},
        {tableName, "\"cfghair\"", "!"},
        {tableName, "[cfg hair]", "!"},
        {tableName, "1cfg", "!"},
        {tableName, "CFG.dbo.1T", "!"},
        {tableName, "CFG.dbo.", "!"},
        {tableName, "cfgh\u00e4ir", "!"},
        {columnName, "code,descript",
         "! The import configuration gives '%1' as a column name; a column name is made of "
         "letters, digits and _ and does not start with a digit"},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.Value);
        QString result;
        try {
            result = c.Convert(value);
        } catch (const EImportException& e) {
            // Only import errors are caught here; any other exception escapes the loop and fails
            // the test.
            result = QStringLiteral("! ") + e.Message();
        }
        const QString expected = QString::fromUtf8(c.Expected);
        // A bare "!" only requires an import error whose message contains the input, for example
        // "02.01.2015"; any other expectation must match exactly, after %1 is replaced by the
        // input.
        if (expected == u"!")
            EXPECT_TRUE(result.startsWith(u"! ") && result.contains(value)) << c.Value;
        else
            EXPECT_EQ(result, expected.contains(u"%1") ? expected.arg(value) : expected) << c.Value;
    }
}

// Type names are matched regardless of letter case, but against the whole name, so "DATETIME2" and
// "" are not dates.
TEST(ImportValues, DateTypesAreNamedInAnyLetterCase) {
    const struct {
        const char* Type;
        TImportDateKind Kind;
    } cases[] = {
        {"DATE", TImportDateKind::Date},         {"date", TImportDateKind::Date},
        {"DateTime", TImportDateKind::DateTime}, {"TIME", TImportDateKind::Time},
        {"STRING", TImportDateKind::NotADate},   {"DATETIME2", TImportDateKind::NotADate},
        {"", TImportDateKind::NotADate},
    };
    // The type name is streamed with each failure so the failing case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(ImportDateKind(c.Type), c.Kind) << c.Type;
    // Other types take the file text as it is.
    EXPECT_EQ(ImportDateValue(QStringLiteral("1/2/31"), TImportDateKind::NotADate),
              QVariant(QStringLiteral("1/2/31")));
}
} // namespace
