#include "VqKeyFirstTop.h"

#include "VqSqlClauses.h"

#include <algorithm>

QList<TVqSqlToken> KeyFirstTop(const QList<TVqSqlToken>& ATokens,
                               const TVqTableKeyLookup& ATableKeys) {
    if (!ATableKeys)
        return ATokens;
    const QList<TVqSqlToken>& tokens = ATokens;
    const auto solid = [&](int AIndex) {
        while (AIndex < tokens.size() && (tokens[AIndex].kind == TVqSqlToken::Space ||
                                          tokens[AIndex].kind == TVqSqlToken::Comment))
            ++AIndex;
        return AIndex;
    };
    const int select = solid(0);
    const int top = solid(select + 1);
    const int count = solid(top + 1);
    if (select >= tokens.size() || !IsWord(tokens[select], u"SELECT") || top >= tokens.size() ||
        !IsWord(tokens[top], u"TOP") || count >= tokens.size() ||
        (tokens[count].kind != TVqSqlToken::Number && tokens[count].kind != TVqSqlToken::Param))
        return ATokens;
    int from = -1, where = -1, order = -1, depth = 0;
    for (int i = count + 1; i < tokens.size(); ++i) {
        const TVqSqlToken& t = tokens[i];
        if (IsSymbol(t, u"("))
            ++depth;
        else if (IsSymbol(t, u")"))
            --depth;
        if (depth != 0)
            continue;
        static constexpr QStringView Unsupported[] = {u"JOIN",  u"UNION",  u"EXCEPT",  u"INTERSECT",
                                                      u"GROUP", u"HAVING", u"PERCENT", u"TIES"};
        if (IsSymbol(t, u";") || IsOneOf(t, Unsupported) ||
            (from >= 0 && where < 0 && IsSymbol(t, u",")))
            return ATokens;
        if (IsWord(t, u"FROM") && from < 0)
            from = i;
        else if (IsWord(t, u"WHERE") && from >= 0 && where < 0)
            where = i;
        else if (IsWord(t, u"ORDER") && where >= 0 && order < 0)
            order = i;
    }
    const int by = order < 0 ? -1 : solid(order + 1);
    if (where < 0 || by < 0 || by >= tokens.size() || !IsWord(tokens[by], u"BY"))
        return ATokens;
    // The table: a name, perhaps qualified, and perhaps a hint in parentheses; no alias.
    int name = solid(from + 1);
    int nameEnd = name;
    while (nameEnd + 1 < where &&
           (IsNamePart(tokens[nameEnd + 1]) || IsSymbol(tokens[nameEnd + 1], u".")))
        ++nameEnd;
    const int afterName = solid(nameEnd + 1);
    if (afterName != where && !IsSymbol(tokens[afterName], u"(") &&
        !IsWord(tokens[afterName], u"WITH"))
        return ATokens;
    const TVqTableKey table =
        ATableKeys(BareTableName(JoinSqlTokens(tokens.mid(name, nameEnd - name + 1))));
    if (table.Key.isEmpty())
        return ATokens;
    const auto isColumn = [&](QStringView AName) {
        return std::any_of(table.Columns.cbegin(), table.Columns.cend(),
                           [&](const QString& AColumn) {
                               return AColumn.compare(AName, Qt::CaseInsensitive) == 0;
                           });
    };
    for (int i = by + 1; i < tokens.size(); ++i) {
        const TVqSqlToken& t = tokens[i];
        if (t.kind == TVqSqlToken::Space || IsSymbol(t, u","))
            continue;
        const bool word = t.kind == TVqSqlToken::Word || t.kind == TVqSqlToken::BracketIdent;
        const QStringView text = t.kind == TVqSqlToken::BracketIdent
                                     ? QStringView(t.text).mid(1, t.text.size() - 2)
                                     : QStringView(t.text);
        if (!word || !(isColumn(text) || IsWord(t, u"ASC") || IsWord(t, u"DESC")))
            return ATokens;
    }
    const QString& key = table.Key;
    QList<TVqSqlToken> result;
    result.reserve(tokens.size() * 2);
    const auto copy = [&](int AFirst, int AEnd) {
        for (int i = AFirst; i < AEnd; ++i)
            result.append(tokens[i]);
    };
    // Tokens of text the rewrite adds have no place in the source.
    const auto add = [&](const QString& AText) {
        for (TVqSqlToken& t : TokenizeSql(AText)) {
            t.pos = -1;
            result.append(std::move(t));
        }
    };
    copy(0, top);
    copy(solid(count + 1), from);
    copy(from, where);
    add(QStringLiteral("WHERE ") + key + QStringLiteral(" IN (SELECT TOP "));
    copy(count, count + 1);
    add(u' ' + key + u' ');
    copy(from, where);
    copy(where, order);
    add(QStringLiteral("ORDER BY"));
    copy(by + 1, tokens.size());
    add(QStringLiteral(")\nORDER BY"));
    copy(by + 1, tokens.size());
    return result;
}
