#pragma once

#include <QString>
#include <QStringList>

// Reading and changing clauses of canonical SQL text, on tokens (never inside literals or
// comments), at the statement's outer level.

struct TVqOrderByClause {
    int Start = -1;     // position of ORDER; -1 when the statement has no outer ORDER BY
    int ExprStart = -1; // first character after "ORDER BY" and blanks
    int End = -1;       // end of the expression (before a trailing ";" and blanks)
};
TVqOrderByClause FindOrderBy(const QString& ASql);
// Whether two ORDER BY expressions differ only in blanks and letter case, and so sort alike.
bool SameOrderBy(const QString& A, const QString& B);

// The lines of SQL text, split only at line breaks outside literals, quoted names and comments,
// so a value holding a line break stays whole in its line.
QStringList SqlLines(const QString& ASql);
// The text on one line: line breaks outside literals become blanks and line comments (which
// would swallow what follows) go; literals keep their text.
QString SqlOnOneLine(const QString& ASql);
// Whether the text holds more than one statement: a ";" outside literals and comments with
// anything but blanks and comments after it.
bool HasSeveralStatements(const QString& ASql);

// The last part of a qualified name, without brackets ("T" of "RMS.dbo.[T]").
QString BareTableName(const QString& AName);

// The bare name of the first table after the outer FROM ("PAWN" of "CFG.dbo.PAWN"); empty
// when there is none.
QString FirstFromTable(const QString& ASql);
