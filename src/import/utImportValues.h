#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class TVqSQLDatabase;

// Conversions of the text values of an import file into stored-procedure parameter values.
// Data faults raise EImportException (ImportErrors.h), which the import reports against the
// record.

// --- Dates ---

// How a parameter's configured data type ("DATE", "DATETIME", "TIME", in any letter case) has
// its value converted; any other type takes the file text as it is.
enum class TImportDateKind { NotADate, Date, DateTime, Time };
TImportDateKind ImportDateKind(const QString& AParamDataType);

// A date (and time) written in one of the fixed forms that export files use, whatever the
// workstation's settings:
//   yyyy-MM-dd, yyyy-MM-ddThh:mm[:ss], yyyy-MM-dd hh:mm[:ss]
//   M/d/yyyy and M/d/yy, each optionally followed by h:mm[:ss] and AM or PM (any letter case)
//   yyyyMMdd (dBASE dates)
// Blanks around the text are ignored. A two-digit year yy is read as 1931-2030 (00-30 become
// 2000-2030); four-digit years are taken as written.
// DateTime: the date and time (QDateTime); Date: the date at midnight (QDateTime); Time: the
// time of day (QTime), for which a time alone ("22:30", "10:30 PM") is also read; NotADate: the
// text itself.
// Raises EImportException for text in none of these forms and for a date before 1 January 1753
// ("<text> is an unsupported date. Valid range is 01/01/1753 through 12/31/9999").
QVariant ImportDateValue(const QString& AValue, TImportDateKind AKind);

// The time of day of a date and time or of a time alone (in the forms above), as "hh:mm" in 24
// hours: "1/2/2015 10:30:00 PM" and "10:30 PM" give "22:30". Raises EImportException when the
// value holds no time.
QString ImportTimeOfDay(const QString& AValue);

// --- Street addresses ---

// The parts of a street address: a leading house number (digits followed by one blank), then a
// direction (N, S, E, W, NE, NW, SE, SW followed by one blank, upper case), then the street.
// "123 N MAIN ST" gives 123, N, MAIN ST; "MAIN ST" gives only the street.
struct TStreetAddress {
    QString Number;
    QString Direction;
    QString Street;
};
TStreetAddress SplitStreetAddress(const QString& AValue);

// --- State codes ---

// The two-letter state code at the start of a licence or identification value: a value of up to
// two characters is the code itself; a longer one gives its first two characters when the third
// is a blank ("TX 12345" gives TX), else nothing.
QString StateCodeCandidate(const QString& AValue);

// The candidate of AValue; a two-character one only when CfgState has exactly one row with that
// code, else empty.
QString KnownStateCode(TVqSQLDatabase& ADatabase, const QString& AValue);

// --- Names from the configuration ---

// A table or column name that the import configuration gives for a code look-up, reduced to its
// last part ("CFG.dbo.cfghair", "CFG..cfghair" and "[CFG].[dbo].[cfghair]" give cfghair), as
// the look-up's statement may carry it. The name must be an identifier ([A-Za-z_][A-Za-z0-9_]*),
// possibly after database and schema parts; raises EImportException naming AKind ("table",
// "column") and the name for anything else.
QString ImportSqlName(const QString& AName, const QString& AKind);

// --- Special processing ---

// The processing tags a parameter feed may carry (compared exactly, letter case included).
inline const QString HouseNumberTag = QStringLiteral("1Mbq{X|VX4ceGLhMm1dd9Q");
inline const QString StreetDirectionTag = QStringLiteral("23REJOUG118Osx8nK04srJ");
inline const QString StreetNameTag = QStringLiteral("0sM7{2Duz6GOm|FUrhJ94R");
inline const QString StateCodeTag = QStringLiteral("0XcVMIn|j6tBvBB8|FzfQy");
inline const QString TimeOnlyTag = QStringLiteral("LeadsOnlineParseTimeOnly");

// The value the processing named by ATag makes of AValue; none for an empty or unknown tag,
// which leaves the parameter as it is. The state code is checked on ADatabase.
std::optional<QString> ApplySpecialProcessing(TVqSQLDatabase& ADatabase, const QString& ATag,
                                              const QString& AValue);
