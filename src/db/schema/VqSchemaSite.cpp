#include "VqSchema.h"

QList<TVqTableDecl> SiteTables() {
    return {
        // Which connection string each program of the records system uses.
        {"ConnectLib",
         {NotNull(Text("ProgramID", 30)), Text("ConnString", 500), YesNo("UseInitial"),
          Text("HelpFile", 255), Text("LogFile", 255), Key("UniqueKey")},
         {"ProgramID"},
         {}},
        // Who holds each record lock (the lock itself is the server session's).
        {"RecordLocks",
         {NotNull(ExactText("LockName", 200)), Text("DatabaseName", 30), Text("TableName", 100),
          Key("UniqueKey"), Text("ComputerName", 30), Text("UserName", 30), Text("ProgramName", 30),
          DateTime("TimeLocked"), BigInt("ProcessId"), Text("ProcessStart", 20)},
         {"LockName"},
         {}},
        // The schema version of the site and when each step was applied.
        {"SchemaVersion",
         {NotNull(Integer("Version")), DateTime("Applied"), Text("Comment", 200)},
         {"Version"},
         {}},
    };
}
