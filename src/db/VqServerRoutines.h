#pragma once

#include "VqParams.h"

#include <QString>
#include <functional>
#include <optional>

class TVqSQLDatabase;

// One call of a server routine: its parameters (inputs set by the caller; outputs and
// RETURN_VALUE set by the body), and optionally a statement whose rows are its result set.
struct TVqRoutineCall {
    TVqSQLDatabase& Database;
    TVqParams& Params;
    QString ResultSql;
    QVariantList ResultValues;
};

// A stored procedure or function the program calls by name. The body runs on the caller's
// connection, inside the caller's transaction.
struct TVqServerRoutine {
    QString Name;
    QList<TVqParam> Params;
    std::function<void(TVqRoutineCall&)> Body;
};

class TVqServerRoutines {
public:
    static void Register(const TVqServerRoutine& ARoutine);
    // By name without regard to case; a ";1" style suffix is ignored. Null when unknown.
    static const TVqServerRoutine* Find(const QString& AName);
    // A function of the site's database, for engines that call unknown routines that way
    // (TVqEngineTraits::CallsDatabaseFunctions): its parameters (names, directions, types) as
    // the server's catalog lists them, and a body that runs "SELECT * FROM name(inputs)" with
    // the input values bound and takes the outputs from the row it returns. A function without
    // outputs gives its first column as RETURN_VALUE. The name is taken as Find takes it
    // (qualifiers and ";1" dropped) and must be a plain SQL name; the function is looked for
    // on the session's search path. Nullopt when there is no such function.
    static std::optional<TVqServerRoutine> DatabaseFunction(TVqSQLDatabase& ADatabase,
                                                            const QString& AName);
};
