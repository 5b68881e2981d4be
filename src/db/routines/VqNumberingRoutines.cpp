// Document numbers: agency abbreviation, two-digit year, number type and a six-digit sequence,
// one counter per type, agency, year and server installation.
#include "VqRoutines.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"
#include "VqUniqueID.h"

#include <QDate>
#include <QSqlQuery>

namespace {
using Dir = TVqParamDirection;

constexpr qlonglong LastSequence = 999999;

enum TNumberResult { nrDrawn = 0, nrUnknownAgency = 1, nrUnknownType = 2, nrUsedUp = 3 };

void fail(TVqRoutineCall& ACall, TNumberResult ACode, const QString& AText) {
    ACall.Params.ParamByName(QStringLiteral("NextNumber")).SetValue(AText);
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE")).SetValue(int(ACode));
}

bool exists(TVqSQLDatabase& ADatabase, const QString& ASql, const QVariantList& AValues) {
    QSqlQuery q = ADatabase.RunSql(ASql, AValues);
    return q.next();
}

// Makes the year's counter, starting at 1, when the type is set up but the year has none.
void makeYearCounter(TVqSQLDatabase& ADatabase, const QString& AType, const QString& AAgency,
                     int AYear, const QString& AServerKey) {
    ADatabase.ExecSQL(QStringLiteral("INSERT INTO CfgNextNumber (TYPE, AGENCY, YEAR, ServerKey, "
                                     "NextNumber, UniqueKey) SELECT :t, :a, :y, :s, 1, :k WHERE "
                                     "EXISTS (SELECT 1 FROM CfgNextNumber WHERE TYPE = :t2) ON "
                                     "CONFLICT DO NOTHING"),
                      {AType, AAgency, AYear, AServerKey, NewUniqueKey(), AType});
}

void getNextNumber(TVqRoutineCall& ACall) {
    TVqSQLDatabase& db = ACall.Database;
    const QString type =
        ACall.Params.ParamByName(QStringLiteral("NumberType")).AsString().trimmed().toUpper();
    const QString agency =
        ACall.Params.ParamByName(QStringLiteral("Agency")).AsString().trimmed().toUpper();
    const QString serverKey =
        ACall.Params.ParamByName(QStringLiteral("ServerKey")).AsString().trimmed();
    if (!exists(db, QStringLiteral("SELECT 1 FROM CFGAGNCY WHERE ORG_ABBREV = :a"), {agency}))
        return fail(ACall, nrUnknownAgency,
                    QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(agency));
    if (!exists(db, QStringLiteral("SELECT 1 FROM CfgNextNumber WHERE TYPE = :t"), {type}))
        return fail(ACall, nrUnknownType,
                    QStringLiteral("Number type '%1' is not set up.").arg(type));
    const int year = QDate::currentDate().year();
    // The year's counter is made on first use; the draw itself is one statement, so that
    // callers on other connections never get the same number.
    makeYearCounter(db, type, agency, year, serverKey);
    QSqlQuery q = db.RunSql(
        QStringLiteral("UPDATE CfgNextNumber SET NextNumber = NextNumber + 1 WHERE TYPE = :t AND "
                       "AGENCY = :a AND YEAR = :y AND ServerKey = :s AND NextNumber <= :last "
                       "RETURNING NextNumber - 1"),
        {type, agency, year, serverKey, LastSequence});
    if (!q.next())
        return fail(ACall, nrUsedUp,
                    QStringLiteral("All numbers of type '%1' for agency '%2' in %3 are used.")
                        .arg(type, agency)
                        .arg(year));
    const QString number = agency + QString::number(year % 100).rightJustified(2, u'0') + type +
                           QString::number(q.value(0).toLongLong()).rightJustified(6, u'0');
    ACall.Params.ParamByName(QStringLiteral("NextNumber")).SetValue(number);
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE")).SetValue(int(nrDrawn));
}
} // namespace

void LockNumberCounter(TVqSQLDatabase& ADatabase, const QString& AType, const QString& AAgency,
                       const QString& AServerKey) {
    const int year = QDate::currentDate().year();
    makeYearCounter(ADatabase, AType, AAgency, year, AServerKey);
    ADatabase.ExecSQL(QStringLiteral("UPDATE CfgNextNumber SET NextNumber = NextNumber WHERE TYPE "
                                     "= :t AND AGENCY = :a AND YEAR = :y AND ServerKey = :s"),
                      {AType, AAgency, year, AServerKey});
}

void RegisterNumberingRoutines() {
    TVqServerRoutines::Register(
        {"vqsp_GetNextNumber",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Int),
          TVqParam("NumberType", Dir::pdInput, QMetaType::QString, 3).SetRequired(true),
          TVqParam("Agency", Dir::pdInput, QMetaType::QString, 4).SetRequired(true),
          TVqParam("ServerKey", Dir::pdInput, QMetaType::QString, 22),
          TVqParam("NextNumber", Dir::pdInputOutput, QMetaType::QString, 15)},
         getNextNumber});
}
