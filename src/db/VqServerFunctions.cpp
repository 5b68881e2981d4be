#include "VqServerFunctions.h"

#include "VqErrors.h"
#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqUniqueID.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QUuid>
#include <sqlite3.h>

namespace {

// Day zero of date-time values that carry only a time of day.
constexpr char TimeOnlyDay[] = "1899-12-30";

void resultText(sqlite3_context* AContext, const QByteArray& AText) {
    sqlite3_result_text(AContext, AText.constData(), int(AText.size()), SQLITE_TRANSIENT);
}

// The argument as text; false (and a NULL result) when it is NULL.
bool textArgument(sqlite3_context* AContext, sqlite3_value* AValue, QByteArray& AText) {
    if (sqlite3_value_type(AValue) == SQLITE_NULL) {
        sqlite3_result_null(AContext);
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
    AText = QByteArray(text, sqlite3_value_bytes(AValue));
    return true;
}

// Date and time of a stored date-time: 'YYYY-MM-DD', optionally followed by a blank or 'T' and
// 'HH:MM', ':SS' and a fraction (the fraction is dropped). False when the text is no date.
bool splitDateTime(const QByteArray& AText, QByteArray& ADate, QByteArray& ATime) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2})(:\d{2})?(?:\.\d*)?)?\s*$)"));
    const auto match = pattern.match(QString::fromLatin1(AText));
    if (!match.hasMatch())
        return false;
    ADate = match.captured(1).toLatin1();
    if (match.capturedLength(2) == 0)
        ATime = QByteArrayLiteral("00:00:00");
    else
        ATime = match.captured(2).toLatin1() +
                (match.capturedLength(3) ? match.captured(3).toLatin1() : QByteArrayLiteral(":00"));
    return true;
}

void newId(sqlite3_context* AContext, int, sqlite3_value**) {
    resultText(AContext, QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper());
}

void getUniqueId(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    QByteArray guid;
    if (textArgument(AContext, AArgs[0], guid))
        resultText(AContext, HexToBase64Key(HexDigitsOnly(QString::fromUtf8(guid))).toLatin1());
}

void justTheDate(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    QByteArray text, date, time;
    if (!textArgument(AContext, AArgs[0], text))
        return;
    if (splitDateTime(text, date, time))
        resultText(AContext, date);
    else
        sqlite3_result_null(AContext);
}

void justTheTime(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    QByteArray text, date, time;
    if (!textArgument(AContext, AArgs[0], text))
        return;
    if (splitDateTime(text, date, time))
        resultText(AContext, QByteArray(TimeOnlyDay) + ' ' + time);
    else
        sqlite3_result_null(AContext);
}

// The standard American Soundex code: the first letter, then the codes of the following
// consonants (B F P V 1; C G J K Q S X Z 2; D T 3; L 4; M N 5; R 6), a code repeated next to
// itself (or across H or W) written once, vowels and Y separating, padded to four. Characters
// other than the letters A to Z are passed over; text without such letters gives ''.
QByteArray americanSoundex(const QByteArray& AText) {
    //                                   ABCDEFGHIJKLMNOPQRSTUVWXYZ
    static constexpr char LetterCodes[] = "01230120022455012623010202";
    QByteArray result;
    char last = 0;
    for (char c : AText) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            continue;
        const char code = LetterCodes[c - 'A'];
        if (result.isEmpty()) {
            result += c;
            last = code;
        } else if (c == 'H' || c == 'W') {
            continue;
        } else if (code == '0') {
            last = '0';
        } else if (code != last) {
            result += code;
            last = code;
            if (result.size() == 4)
                break;
        }
    }
    if (result.isEmpty())
        return result;
    return result.leftJustified(4, '0');
}

void soundex(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    QByteArray text;
    if (textArgument(AContext, AArgs[0], text))
        resultText(AContext, americanSoundex(text));
}

// The juvenile age of a group ("General", "S", "V") from the shared settings; 18 when unset.
int juvenileAge(sqlite3* AHandle, const QByteArray& AGroup) {
    sqlite3_stmt* stmt = nullptr;
    int age = 18;
    if (sqlite3_prepare_v2(AHandle,
                           "SELECT VariableValue FROM SHAREDINI WHERE VariableGroup = "
                           "'JuvenileAges' AND VariableId = ?",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, AGroup.constData(), int(AGroup.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            bool ok = false;
            const int value =
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                    .trimmed()
                    .toInt(&ok);
            if (ok)
                age = value;
        }
    }
    sqlite3_finalize(stmt);
    return age;
}

// 1 when the person born on DOB is younger than the group's juvenile age on the reference
// date; 0 otherwise, and when either date is missing.
void isJuvenile(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    QByteArray dob, reference, group;
    const auto text = [](sqlite3_value* AValue) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
        return QByteArray(t ? t : "");
    };
    dob = text(AArgs[0]);
    reference = text(AArgs[1]);
    group = text(AArgs[3]);
    const QDateTime born = IsoToDateTime(QString::fromLatin1(dob));
    const QDateTime on = IsoToDateTime(QString::fromLatin1(reference));
    if (!born.isValid() || !on.isValid()) {
        sqlite3_result_int(AContext, 0);
        return;
    }
    const int age = juvenileAge(sqlite3_context_db_handle(AContext), group);
    sqlite3_result_int(AContext, born.date() > on.date().addYears(-age) ? 1 : 0);
}

using TSqliteFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

void createFunction(sqlite3* AHandle, const char* AName, int AArgCount, TSqliteFunction ABody,
                    bool ADeterministic) {
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (ADeterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(AHandle, AName, AArgCount, flags, nullptr, ABody, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(
            QStringLiteral("Cannot register the SQL function %1: %2")
                .arg(QLatin1String(AName), QString::fromUtf8(sqlite3_errmsg(AHandle))));
}

} // namespace

void RegisterSqliteFunctions(TVqSQLDatabase& ADatabase) {
    const QVariant handle = ADatabase.Handle().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(
            QStringLiteral("SQL functions can be registered on SQLite connections only."));
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    createFunction(db, "NEWID", 0, newId, false);
    createFunction(db, "fnvq_GetUniqueID", 1, getUniqueId, true);
    createFunction(db, "JustTheDate", 1, justTheDate, true);
    createFunction(db, "JustTheTime", 1, justTheTime, true);
    // Reads the shared settings, so not deterministic.
    createFunction(db, "fnvq_IsJuvenile2", 4, isJuvenile, false);
    // Replaces the library's own soundex(), which lets H and W separate like vowels.
    createFunction(db, "SOUNDEX", 1, soundex, true);
}

void InstallServerFunctions() {
    static const bool installed = [] {
        TVqSQLDatabase::AddSessionFunctions(RegisterSqliteFunctions);
        return true;
    }();
    Q_UNUSED(installed);
}

QStringList PostgresFunctionDDL() {
    return {
        // The same standard American Soundex as on SQLite (see americanSoundex), as one SQL
        // expression the planner can inline: letters only, coded, H and W dropped, runs of a
        // code written once, the first letter's code dropped, vowels dropped, padded.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION soundex(value text) RETURNS text\n"
            "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$\n"
            "SELECT CASE WHEN l = '' THEN '' ELSE left(l, 1) || left(replace(substr("
            "regexp_replace(replace(translate(l, 'AEIOUYHWBFPVCGJKQSXZDTLMNR', "
            "'000000..111122222222334556'), '.', ''), '(.)\\1+', '\\1', 'g'), 2), '0', '') "
            "|| '000', 3) END\n"
            "FROM (SELECT regexp_replace(upper(value) COLLATE \"C\", '[^A-Z]', '', 'g') AS l) s\n"
            "$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION newid() RETURNS text LANGUAGE sql VOLATILE "
                       "PARALLEL SAFE AS $$ SELECT upper(gen_random_uuid()::text) $$"),
        // Groups of three hex digits from the right (the shorter one at the left), each written
        // as two characters of the key alphabet.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION fnvq_getuniqueid(guid text) RETURNS text\n"
            "LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$\n"
            "DECLARE\n"
            "  alphabet constant text := "
            "'0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|';\n"
            "  hex constant text := upper(regexp_replace(guid, '[^0-9A-Fa-f]', '', 'g'));\n"
            "  pos integer := 1;\n"
            "  len integer := coalesce(nullif(length(hex) % 3, 0), 3);\n"
            "  val integer;\n"
            "  result text := '';\n"
            "BEGIN\n"
            "  WHILE pos <= length(hex) LOOP\n"
            "    val := ('x' || lpad(substr(hex, pos, len), 8, '0'))::bit(32)::integer;\n"
            "    result := result || substr(alphabet, val / 64 + 1, 1)"
            " || substr(alphabet, val % 64 + 1, 1);\n"
            "    pos := pos + len;\n"
            "    len := 3;\n"
            "  END LOOP;\n"
            "  RETURN result;\n"
            "END $$"),
        // plpgsql, so that it may be created before the settings table it reads.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION fnvq_isjuvenile2(dob timestamp, refdate timestamp, "
            "refdate2 timestamp, agegroup text) RETURNS integer\n"
            "LANGUAGE plpgsql STABLE AS $$\n"
            "DECLARE\n"
            "  setting text COLLATE \"C\";\n"
            "  age integer := 18;\n"
            "BEGIN\n"
            "  IF dob IS NULL OR refdate IS NULL THEN\n"
            "    RETURN 0;\n"
            "  END IF;\n"
            "  SELECT trim(VariableValue) INTO setting FROM sharedini\n"
            "   WHERE VariableGroup = 'JuvenileAges' AND VariableId = agegroup LIMIT 1;\n"
            "  IF setting ~ '^[0-9]+$' THEN\n"
            "    age := setting::integer;\n"
            "  END IF;\n"
            "  RETURN CASE WHEN dob::date > (refdate::date - make_interval(years => age)) "
            "THEN 1 ELSE 0 END;\n"
            "END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION justthedate(value timestamp) RETURNS timestamp "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
                       "$$ SELECT date_trunc('day', value) $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION justthetime(value timestamp) RETURNS timestamp "
                       "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
                       "$$ SELECT timestamp '%1' + date_trunc('second', value)::time $$")
            .arg(QLatin1String(TimeOnlyDay)),
        // The trigger of a large-object column (named by the trigger's argument): the object of
        // a row that goes, or that takes another object, goes too, so none is left that nothing
        // points at. An object already gone is passed over.
        QStringLiteral("CREATE OR REPLACE FUNCTION vq_unlink_large_object() RETURNS trigger\n"
                       "LANGUAGE plpgsql AS $$\n"
                       "DECLARE\n"
                       "  gone oid := (to_jsonb(OLD) ->> TG_ARGV[0])::oid;\n"
                       "BEGIN\n"
                       "  IF gone IS NOT NULL AND (TG_OP = 'DELETE' OR gone IS DISTINCT FROM "
                       "(to_jsonb(NEW) ->> TG_ARGV[0])::oid) AND EXISTS (SELECT 1 FROM "
                       "pg_largeobject_metadata WHERE oid = gone) THEN\n"
                       "    PERFORM lo_unlink(gone);\n"
                       "  END IF;\n"
                       "  RETURN NULL;\n"
                       "END $$"),
    };
}
