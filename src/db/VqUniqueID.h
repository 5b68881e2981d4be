#pragma once

#include <QString>

// Row keys: a random GUID written as 22 characters of a 64-character alphabet. Keys contain no
// quote or blank, so they can stand between single quotes in SQL text unescaped.

class TVqDataSet;

// A new key for a newly created row.
QString NewUniqueKey();
// An after-insert event that gives the new row of ADataSet a new key in its UniqueKey field.
void NewRowUniqueKey(TVqDataSet& ADataSet);

// The hexadecimal digits of the text, in order, upper-cased.
QString HexDigitsOnly(const QString& AText);

// Groups of three hex digits from the right (a shorter group at the left), each written as two
// alphabet characters, left to right.
QString HexToBase64Key(const QString& AHex);

// The value written as ADigits alphabet characters, most significant first.
QString IntToKeyDigits(int ADigits, int AValue);
