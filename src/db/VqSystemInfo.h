#pragma once

#include <QString>

// Who and where the program runs: used for record-lock holders and sign-in records.
QString OsUserName();      // the process's login name
QString ComputerName();    // the host name
QString ProgramFileName(); // the executable's file name without folder
qint64 CurrentProcessId();
// An identity of a running process that survives PID reuse: its start time in clock ticks
// since boot, or empty when no such process runs.
QString ProcessStartStamp(qint64 APid);
