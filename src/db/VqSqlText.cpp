/*
 * Builds and checks the pieces of text that go into SQL directly instead of being bound: a quoted
 * string literal, a name checked against a fixed pattern, and a list of integers for IN.
 */
#include "VqSqlText.h"

#include "VqErrors.h"

#include <QRegularExpression>

QString QuotedStr(const QString& AText) {
    QString quoted = AText;
    // For example, O'Brien becomes 'O''Brien'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

bool IsValidSqlName(const QString& AName) {
    // anchoredPattern makes the whole text match or fail, so no trailing characters slip through;
    // the static pattern is compiled once.
    static const QRegularExpression Pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"((?:[A-Za-z_][A-Za-z0-9_]*|\[[A-Za-z_][A-Za-z0-9_]*\]))"
                       R"((?:\.(?:[A-Za-z0-9_]*|\[[A-Za-z_][A-Za-z0-9_]*\]))*)")));
    return Pattern.match(AName).hasMatch();
}

void CheckSqlName(const QString& AName) {
    if (!IsValidSqlName(AName))
        throw EDatabaseError(QStringLiteral("Invalid name in SQL: ") + AName);
}

bool IsNumberList(const QString& AText) {
    static const QRegularExpression Pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([ \t]*-?[0-9]+[ \t]*(?:,[ \t]*-?[0-9]+[ \t]*)*)")));
    return Pattern.match(AText).hasMatch();
}
