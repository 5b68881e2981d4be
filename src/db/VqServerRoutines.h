#pragma once

#include "VqParams.h"

#include <QString>
#include <functional>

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
};
