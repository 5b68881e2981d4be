#pragma once

#include <QByteArray>
#include <QStringList>

class TVqSQLDatabase;

// The scalar SQL functions that the program's statements call by name, with the same results
// on both engines:
//   NEWID()                  a new GUID as text, 36 characters with hyphens, upper case
//   fnvq_GetUniqueID(guid)   the 22-character row key of that GUID (see VqUniqueID.h)
//   JustTheDate(datetime)    the date part: SQLite 'YYYY-MM-DD' text, PostgreSQL the timestamp
//                            at midnight
//   JustTheTime(datetime)    the time of day to the second on the day 1899-12-30 (day zero of
//                            date-time values that carry only a time): SQLite
//                            '1899-12-30 HH:MM:SS' text, PostgreSQL that timestamp; so time
//                            parts of different days compare by time alone
//   SOUNDEX(text)            the standard American Soundex ('' for text without letters)
//   fnvq_IsJuvenile2(dob, on, on2, group)
//                            1 when the person is younger on the date 'on' than the shared
//                            setting JuvenileAges/group (18 when unset), else 0
// A NULL argument gives NULL.

// Registers the functions on an open SQLite session. Raises EDatabaseError when the session is
// not SQLite or a function cannot be registered.
void RegisterSqliteFunctions(TVqSQLDatabase& ADatabase);

// Makes every new SQLite session get the functions; calling it again does nothing.
void InstallServerFunctions();

// The statements that create the functions in a PostgreSQL database; each can run again.
QStringList PostgresFunctionDDL();
