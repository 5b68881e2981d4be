#pragma once

#include <QString>

// Helpers for the few places where text goes into SQL other than as a bound parameter.

// A string literal: single quotes around, embedded single quotes doubled.
QString QuotedStr(const QString& AText);

// A table or column name that may be placed into SQL unquoted: dot-separated parts, the first an
// identifier ([A-Za-z_][A-Za-z0-9_]*), the others made of [A-Za-z0-9_] and possibly empty (so
// "Cfg..CfgIPCamera" passes). Any part may instead be one identifier in brackets ("[dbo]"); no
// spaces, quotes or other characters anywhere.
bool IsValidSqlName(const QString& AName);

// Raises EDatabaseError "Invalid name in SQL: <name>" unless IsValidSqlName(AName).
void CheckSqlName(const QString& AName);

// A list for IN (...): one or more integers (optionally negative) separated by commas, with
// blanks (spaces, tabs) allowed around them.
bool IsNumberList(const QString& AText);
