#include "VqKeyFirstTop.h"

#include "VqSqlClauses.h"

#include <algorithm>

namespace {
// The stretch of the first sort key's index a page form walks, and the matches a capped count
// must reach before it walks at all, in pages: a walk of 20 pages fills a page where at least
// one row in 20 matches, and costs about what sorting 2 pages of matches costs.
constexpr qint64 PageStretchFactor = 20;
constexpr qint64 PageProbeFactor = 2;
} // namespace

QList<TVqSqlToken> KeyFirstTop(const QList<TVqSqlToken>& ATokens,
                               const TVqTableKeyLookup& ATableKeys, const QString& AWalkCondition) {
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
    // The page form needs an engine that walks it (AWalkCondition), the count and the condition
    // it repeats free of parameters (each would then be bound more than once), and a first sort
    // key that leads an index. A condition with a query of its own keeps the plain form: the
    // engine reads that query's rows first in any case, and repeating it would read them three
    // times.
    const int lead = solid(by + 1);
    const int leadEnd = solid(lead + 1);
    const bool descending = leadEnd < tokens.size() && IsWord(tokens[leadEnd], u"DESC");
    const qsizetype hole = AWalkCondition.indexOf(QStringLiteral("%1"));
    const bool paged =
        hole >= 0 && tokens[count].kind == TVqSqlToken::Number && lead < tokens.size() &&
        std::none_of(tokens.begin() + where, tokens.begin() + order,
                     [](const TVqSqlToken& t) {
                         return t.kind == TVqSqlToken::Param || IsWord(t, u"SELECT");
                     }) &&
        std::any_of(table.OrderedColumns.cbegin(), table.OrderedColumns.cend(),
                    [&](const QString& AColumn) {
                        return tokens[lead].kind == TVqSqlToken::Word &&
                               AColumn.compare(tokens[lead].text, Qt::CaseInsensitive) == 0;
                    });
    QList<TVqSqlToken> result;
    result.reserve(tokens.size() * (paged ? 5 : 2));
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
    const auto orderBy = [&] {
        add(QStringLiteral("ORDER BY"));
        copy(by + 1, tokens.size());
    };
    copy(0, top);
    copy(solid(count + 1), from);
    copy(from, where);
    if (!paged) {
        add(QStringLiteral("WHERE ") + key + QStringLiteral(" IN (SELECT TOP "));
        copy(count, count + 1);
        add(u' ' + key + u' ');
        copy(from, where);
        copy(where, order);
        orderBy();
        add(QStringLiteral(")\n"));
        orderBy();
        return result;
    }
    // The page form. An engine finds the first n matches either by walking an index in the
    // list's order until it has n, or by reading every match and sorting; SQLite cannot know
    // which costs less, and the second grows with the table. So the statement first walks a
    // stretch of the first sort key's index (vq_page), but only where a capped count of the
    // matches says they are many and no match lacks a first key (the stretch leaves those out,
    // and SQLite sorts them first); only when the page holds fewer than n matches does the plain
    // search run. A limit of 0 keeps the engine from starting a part at all.
    const QString leadName = tokens[lead].text;
    const QString limit = QString::number(tokens[count].text.toLongLong());
    const QString probe = QString::number(tokens[count].text.toLongLong() * PageProbeFactor);
    const QString stretch = QString::number(tokens[count].text.toLongLong() * PageStretchFactor);
    // SELECT <columns> FROM <table> [hint] WHERE <before>(<condition>)<after>
    const auto selectFrom = [&](const QString& AColumns, const QString& ABefore,
                                const QString& AAfter) {
        add(QStringLiteral("SELECT ") + AColumns + u' ');
        copy(from, where);
        add(QStringLiteral("WHERE ") + ABefore + u'(');
        copy(where + 1, order);
        add(u')' + AAfter);
    };
    add(QStringLiteral("WHERE ") + key + QStringLiteral(" IN (WITH vq_page AS ("));
    selectFrom(key, AWalkCondition.left(hole),
               AWalkCondition.mid(hole + 2) + QStringLiteral(" AND ") + leadName +
                   (descending ? QStringLiteral(" >= (SELECT ") : QStringLiteral(" <= (SELECT ")) +
                   leadName + u' ');
    copy(from, where);
    add(QStringLiteral("ORDER BY ") + leadName +
        (descending ? QStringLiteral(" DESC") : QString()) + QStringLiteral(" LIMIT 1 OFFSET ") +
        stretch + QStringLiteral(") "));
    orderBy();
    add(QStringLiteral(" LIMIT (CASE WHEN (SELECT COUNT(*) FROM ("));
    selectFrom(QStringLiteral("1 AS vq_one"), {}, QStringLiteral(" LIMIT ") + probe);
    add(QStringLiteral(") AS vq_probe) >= ") + probe + QStringLiteral(" AND NOT EXISTS ("));
    selectFrom(QStringLiteral("1 AS vq_one"), leadName + QStringLiteral(" IS NULL AND "), {});
    add(QStringLiteral(") THEN ") + limit + QStringLiteral(" ELSE 0 END))\nSELECT ") + key +
        QStringLiteral(" FROM vq_page UNION ALL SELECT ") + key + QStringLiteral(" FROM ("));
    selectFrom(key, {}, QStringLiteral(" "));
    orderBy();
    // A page short of n holds the first matches, which the plain search returns too.
    add(QStringLiteral(" LIMIT (CASE WHEN (SELECT COUNT(*) FROM vq_page) < ") + limit +
        QStringLiteral(" THEN ") + limit + QStringLiteral(" ELSE 0 END)) AS vq_matches)\n"));
    orderBy();
    return result;
}
