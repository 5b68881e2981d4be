// Document numbers: agency abbreviation, two-digit year, number type and a six-digit sequence,
// one counter per type, agency, year and server installation.
#include "VqRoutines.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"
#include "VqUniqueID.h"

#include <QDate>

namespace {
using Dir = TVqParamDirection;

// The highest six-digit sequence; once a counter has handed it out, its NextNumber is 1000000 and
// no further draw matches.
constexpr qlonglong LastSequence = 999999;

// The codes written to RETURN_VALUE; callers tell a number from an error text in NextNumber only
// by this code.
enum TNumberResult { nrDrawn = 0, nrUnknownAgency = 1, nrUnknownType = 2, nrUsedUp = 3 };

// On failure NextNumber carries the message instead of a number, so the result code must be read
// before NextNumber is used.
void fail(TVqRoutineCall& ACall, TNumberResult ACode, const QString& AText) {
    ACall.Params.ParamByName(QStringLiteral("NextNumber")).SetValue(AText);
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE")).SetValue(int(ACode));
}

// True when the prepared query yields at least one row; the selected values themselves are
// ignored.
bool exists(TVqSQLDatabase& ADatabase, const QString& ASql, const QVariantList& AValues) {
    return !ADatabase.RunPrepared(ASql, AValues).Rows.isEmpty();
}

// Makes the year's counter, starting at 1, when the type is set up but the year has none.
// ALock also locks an existing counter until the transaction ends, in the same statement.
// Whether the counter exists now.
bool makeYearCounter(TVqSQLDatabase& ADatabase, const TVqNumberCounter& ACounter, bool ALock) {
    // The SELECT ... WHERE EXISTS inserts only when some counter of the type exists for any
    // agency, year or server key. With ALock, a conflict runs an update that leaves NextNumber as
    // it was but takes the row's lock and counts as one affected row. Without it, an existing
    // counter is left alone and affects no row, so the result is then false even though the
    // counter exists.
    return ADatabase
               .RunPrepared(
                   QStringLiteral(
                       "INSERT INTO CfgNextNumber (TYPE, AGENCY, YEAR, ServerKey, NextNumber, "
                       "UniqueKey) SELECT :t, :a, :y, :s, 1, :k WHERE EXISTS (SELECT 1 FROM "
                       "CfgNextNumber WHERE TYPE = :t2) ON CONFLICT ") +
                       (ALock ? QStringLiteral("(TYPE, AGENCY, YEAR, ServerKey) DO UPDATE SET "
                                               "NextNumber = CfgNextNumber.NextNumber")
                              : QStringLiteral("DO NOTHING")),
                   {ACounter.Type, ACounter.Agency, ACounter.Year, ACounter.ServerKey,
                    NewUniqueKey(), ACounter.Type})
               .RowsAffected == 1;
}

// Checks the agency, then the type, makes the counter, and draws; each failure writes its code and
// text and stops, so later steps never run.
void getNextNumber(TVqRoutineCall& ACall) {
    TVqSQLDatabase& db = ACall.Database;
    TVqNumberCounter counter;
    // Type and agency are trimmed and upper-cased, so " abc " finds ABC; the server key is only
    // trimmed. Year keeps its default, the current year.
    counter.Type =
        ACall.Params.ParamByName(QStringLiteral("NumberType")).AsString().trimmed().toUpper();
    counter.Agency =
        ACall.Params.ParamByName(QStringLiteral("Agency")).AsString().trimmed().toUpper();
    counter.ServerKey = ACall.Params.ParamByName(QStringLiteral("ServerKey")).AsString().trimmed();
    // The agency is checked first, so a call naming both an unknown agency and an unknown type
    // reports the agency.
    if (!exists(db, QStringLiteral("SELECT 1 FROM CFGAGNCY WHERE ORG_ABBREV = :a"),
                {counter.Agency}))
        return fail(
            ACall, nrUnknownAgency,
            QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(counter.Agency));
    if (!exists(db, QStringLiteral("SELECT 1 FROM CfgNextNumber WHERE TYPE = :t"), {counter.Type}))
        return fail(ACall, nrUnknownType, NumberTypeMissingText(counter));
    // The year's counter is made on first use.
    makeYearCounter(db, counter, false);
    // A counter still missing here gives no row, which is reported as used up.
    const std::optional<QString> number = DrawCounterNumber(db, counter);
    if (!number)
        return fail(ACall, nrUsedUp, NumbersUsedUpText(counter));
    // With a four-letter agency and a three-letter type the number is 4 + 2 + 3 + 6 = 15
    // characters, the declared size of NextNumber.
    ACall.Params.ParamByName(QStringLiteral("NextNumber")).SetValue(*number);
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE")).SetValue(int(nrDrawn));
}
} // namespace

// Takes the row lock through the same insert-or-update that makes a missing year counter, so the
// counter exists and is held from this call until the transaction ends.
bool LockNumberCounter(TVqSQLDatabase& ADatabase, const TVqNumberCounter& ACounter) {
    return makeYearCounter(ADatabase, ACounter, true);
}

std::optional<QString> DrawCounterNumber(TVqSQLDatabase& ADatabase,
                                         const TVqNumberCounter& ACounter) {
    // One statement, so that callers on other connections never get the same number.
    const TVqRows drawn = ADatabase.RunPrepared(
        QStringLiteral("UPDATE CfgNextNumber SET NextNumber = NextNumber + 1 WHERE TYPE = :t AND "
                       "AGENCY = :a AND YEAR = :y AND ServerKey = :s AND NextNumber <= :last "
                       "RETURNING NextNumber - 1"),
        {ACounter.Type, ACounter.Agency, ACounter.Year, ACounter.ServerKey, LastSequence});
    // No row means no counter matched the four keys or its NextNumber is already past
    // LastSequence.
    if (drawn.Rows.isEmpty())
        return std::nullopt;
    // RETURNING gives the value before the increment: a counter at 42 becomes 43 and hands out 42.
    // For agency ABCD, a year ending in 07 and type XYZ that is "ABCD07XYZ000042".
    return ACounter.Agency + QString::number(ACounter.Year % 100).rightJustified(2, u'0') +
           ACounter.Type + QString::number(drawn.Rows[0][0].toLongLong()).rightJustified(6, u'0');
}

QString NumberTypeMissingText(const TVqNumberCounter& ACounter) {
    return QStringLiteral("Number type '%1' is not set up.").arg(ACounter.Type);
}

QString NumbersUsedUpText(const TVqNumberCounter& ACounter) {
    return QStringLiteral("All numbers of type '%1' for agency '%2' in %3 are used.")
        .arg(ACounter.Type, ACounter.Agency)
        .arg(ACounter.Year);
}

void RegisterNumberingRoutines() {
    // The declared sizes limit the inputs: NumberType 3, Agency 4 and ServerKey 22 characters;
    // only the type and agency are required.
    TVqServerRoutines::Register(
        {"vqsp_GetNextNumber",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Int),
          TVqParam("NumberType", Dir::pdInput, QMetaType::QString, 3).SetRequired(true),
          TVqParam("Agency", Dir::pdInput, QMetaType::QString, 4).SetRequired(true),
          TVqParam("ServerKey", Dir::pdInput, QMetaType::QString, 22),
          TVqParam("NextNumber", Dir::pdInputOutput, QMetaType::QString, 15)},
         getNextNumber});
}
