/*
 * Keeps one process-wide table of server routines and builds further routines from the database's
 * catalog on demand. Register and Find both reduce names through routineKey, so
 * "EMPMAST.dbo.vqsp_Login;1" and "VQSP_LOGIN" reach the same entry. DatabaseFunction looks a
 * function up in information_schema, turns each catalog parameter into a TVqParam, and gives the
 * routine a body that calls callDatabaseFunction with the checked bare name. That body binds the
 * inputs as :p1, :p2… in parameter order and reads the outputs back by column name from the first
 * row the function returns.
 */
#include "VqServerRoutines.h"

#include "VqEngineTraits.h"
#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqSqlText.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// A function-local static, so the table is built on first use whatever order static registrations
// run in.
QHash<QString, TVqServerRoutine>& routines() {
    static QHash<QString, TVqServerRoutine> map;
    return map;
}

// The name without a ";1" style suffix.
QString unnumberedName(const QString& AName) {
    // Text after the first ";" goes: "vqsp_Login;1" gives "vqsp_Login".
    QString name = AName.trimmed();
    const int semicolon = name.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        name.truncate(semicolon);
    return name;
}

// The last part of a database-qualified name (EMPMAST.dbo.vqsp_Login names vqsp_Login).
QString lastNamePart(const QString& AName) {
    // Without a dot lastIndexOf gives -1, so mid(0) returns the whole name.
    return AName.mid(AName.lastIndexOf(QLatin1Char('.')) + 1);
}

QString routineKey(const QString& AName) {
    // The suffix is cut before the last part is taken, then case is folded:
    // "EMPMAST.dbo.VQSP_Login;1" gives "vqsp_login".
    return lastNamePart(unnumberedName(AName)).toLower();
}
} // namespace

void TVqServerRoutines::Register(const TVqServerRoutine& ARoutine) {
    // A routine whose key is already present replaces the earlier one.
    routines().insert(routineKey(ARoutine.Name), ARoutine);
}

const TVqServerRoutine* TVqServerRoutines::Find(const QString& AName) {
    auto it = routines().constFind(routineKey(AName));
    // The pointer points into the shared table, so it holds only until the next Register, which
    // may reallocate the table.
    return it == routines().constEnd() ? nullptr : &*it;
}

namespace {
using Dir = TVqParamDirection;

// The value type of a parameter, from the type name the catalog gives; types without a
// counterpart here are passed on as they are.
QMetaType::Type catalogType(const QString& ATypeName) {
    static const QHash<QString, QMetaType::Type> types{
        {QStringLiteral("smallint"), QMetaType::Int},
        {QStringLiteral("integer"), QMetaType::Int},
        {QStringLiteral("bigint"), QMetaType::LongLong},
        {QStringLiteral("numeric"), QMetaType::Double},
        {QStringLiteral("real"), QMetaType::Double},
        {QStringLiteral("double precision"), QMetaType::Double},
        {QStringLiteral("boolean"), QMetaType::Bool},
        {QStringLiteral("date"), QMetaType::QDate},
        {QStringLiteral("timestamp without time zone"), QMetaType::QDateTime},
        {QStringLiteral("timestamp with time zone"), QMetaType::QDateTime},
        {QStringLiteral("text"), QMetaType::QString},
        {QStringLiteral("character varying"), QMetaType::QString},
        {QStringLiteral("character"), QMetaType::QString},
    };
    // A type name not listed, such as "uuid", gives QMetaType::UnknownType.
    return types.value(ATypeName, QMetaType::UnknownType);
}

Dir catalogDirection(const QString& AMode) {
    // Every other mode, including "IN", an empty mode and a NULL mode, counts as input.
    if (AMode == u"OUT")
        return Dir::pdOutput;
    if (AMode == u"INOUT")
        return Dir::pdInputOutput;
    return Dir::pdInput;
}

bool isOutput(const TVqParam& AParam) {
    return AParam.Direction() == Dir::pdOutput || AParam.Direction() == Dir::pdInputOutput;
}

// Runs the function with the call's inputs in order and sets its outputs from the first row.
void callDatabaseFunction(const QString& AFunction, TVqRoutineCall& ACall) {
    // Marks are numbered by the inputs seen so far, not by parameter index: inputs at indexes 0
    // and 2 with an OUT at 1 give ":p1, :p2".
    QStringList marks;
    QVariantList values;
    TVqParam* result = nullptr;
    for (int i = 0; i < ACall.Params.Count(); ++i) {
        TVqParam& p = ACall.Params[i];
        if (p.Direction() == Dir::pdResult)
            result = &p;
        if (p.Direction() != Dir::pdInput && p.Direction() != Dir::pdInputOutput)
            continue;
        marks.append(QStringLiteral(":p%1").arg(marks.size() + 1));
        values.append(p.Value());
    }
    // Only the values are bound; the function name goes into the text as it is, so
    // DatabaseFunction checks it before building the body.
    QSqlQuery q = ACall.Database.RunSql(
        QStringLiteral("SELECT * FROM %1(%2)").arg(AFunction, marks.join(QStringLiteral(", "))),
        values);
    // Only the first row is read; with no row every output and the result become null.
    const bool row = q.next();
    const QSqlRecord columns = q.record();
    for (int i = 0; i < ACall.Params.Count(); ++i) {
        TVqParam& p = ACall.Params[i];
        if (!isOutput(p))
            continue;
        const int column = columns.indexOf(p.Name());
        // An output whose name is not a column of the row is set to null.
        p.SetValue(row && column >= 0 ? q.value(column) : QVariant());
    }
    if (result)
        result->SetValue(row && columns.count() > 0 ? q.value(0) : QVariant());
}
} // namespace

std::optional<TVqServerRoutine> TVqServerRoutines::DatabaseFunction(TVqSQLDatabase& ADatabase,
                                                                    const QString& AName) {
    QString name = unnumberedName(AName);
    // Checked twice: first the whole name as given, then the bare part once any brackets are gone.
    CheckSqlName(name);
    name = lastNamePart(name);
    if (name.startsWith(QLatin1Char('[')))
        name = name.mid(1, name.size() - 2);
    // The function name goes into the statement's text: a plain identifier only.
    CheckSqlName(name);
    const QString folded = ADatabase.Traits().FoldedName(name);
    // Only functions in the schemas of the session's search path count; current_schemas(false)
    // leaves out the implicitly searched schemas.
    QSqlQuery found = ADatabase.RunSql(
        QStringLiteral("SELECT specific_schema, specific_name FROM information_schema.routines "
                       "WHERE routine_name = :name AND routine_type = 'FUNCTION' AND "
                       "routine_schema = ANY (current_schemas(false))"),
        {folded});
    if (!found.next())
        return std::nullopt;
    const QString schema = found.value(0).toString();
    const QString specific = found.value(1).toString();
    // A second row (overloads, or the same name in two schemas) is an error rather than a guess at
    // one of them.
    if (found.next())
        throw EDatabaseError(
            QStringLiteral("The database has more than one function named '%1'.").arg(name));
    // Releases the first result set before the parameter query runs on the same session.
    found.finish();
    TVqServerRoutine routine{name, {}, {}};
    QSqlQuery params = ADatabase.RunSql(
        QStringLiteral("SELECT parameter_name, parameter_mode, data_type FROM "
                       "information_schema.parameters WHERE specific_schema = :s AND "
                       "specific_name = :n ORDER BY ordinal_position"),
        {schema, specific});
    bool outputs = false;
    while (params.next()) {
        QString parameter = params.value(0).toString();
        if (parameter.isEmpty())
            parameter = QStringLiteral("$%1").arg(routine.Params.size() + 1);
        const Dir direction = catalogDirection(params.value(1).toString());
        // OUT and INOUT both mark the function as having outputs.
        outputs = outputs || direction != Dir::pdInput;
        routine.Params.append(
            TVqParam(parameter, direction, catalogType(params.value(2).toString())));
    }
    if (!outputs)
        routine.Params.prepend(TVqParam(QStringLiteral("RETURN_VALUE"), Dir::pdResult));
    // The name is captured by value, so the body stays usable after this call returns.
    routine.Body = [name](TVqRoutineCall& ACall) { callDatabaseFunction(name, ACall); };
    return routine;
}
