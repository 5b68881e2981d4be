/*
 * Finds and reshapes clauses of SQL text by walking the tokens of TokenizeSql or the spans of
 * SqlSpans, so words inside literals, quoted names and comments never match. FindOrderBy and
 * FirstFromTable count parentheses to stay at the outer level. SqlLines, SqlOnOneLine and
 * HasSeveralStatements act on span kinds alone, and BareTableName and SameOrderBy work on names
 * and expressions already cut out of a statement.
 */
#include "VqSqlClauses.h"

#include "VqSqlTokenizer.h"

namespace {
bool isWord(const TVqSqlToken& t, const char* AWord) {
    return t.kind == TVqSqlToken::Word &&
           t.text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
}

bool significant(const TVqSqlToken& t) {
    return t.kind != TVqSqlToken::Space && t.kind != TVqSqlToken::Comment;
}

// Index of the next significant token at or after i; tokens.size() when none.
int nextSignificant(const QList<TVqSqlToken>& tokens, int i) {
    while (i < tokens.size() && !significant(tokens[i]))
        ++i;
    return i;
}

QString unbracket(const QString& AName) {
    // Only the opening character is checked; the last character is dropped whatever it is, so
    // "[T]" gives "T".
    if (AName.size() >= 2 && (AName.startsWith(u'[') || AName.startsWith(u'"')))
        return AName.mid(1, AName.size() - 2);
    return AName;
}
} // namespace

TVqOrderByClause FindOrderBy(const QString& ASql) {
    const auto tokens = TokenizeSql(ASql);
    TVqOrderByClause clause;
    // ORDER counts only at depth zero, so a sub-query's ORDER BY is passed over.
    int depth = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.kind == TVqSqlToken::Symbol && t.text == u"(")
            ++depth;
        else if (t.kind == TVqSqlToken::Symbol && t.text == u")")
            --depth;
        else if (depth == 0 && isWord(t, "ORDER")) {
            const int by = nextSignificant(tokens, i + 1);
            if (by < tokens.size() && isWord(tokens[by], "BY")) {
                clause.Start = t.pos;
                const int expr = nextSignificant(tokens, by + 1);
                // ORDER BY at the very end of the text gives ExprStart equal to the text's length.
                clause.ExprStart = expr < tokens.size() ? tokens[expr].pos : int(ASql.size());
            }
        }
    }
    if (clause.Start < 0)
        return clause;
    // The clause runs to the end, less a trailing ";" and blanks.
    int end = int(ASql.size());
    // For "SELECT a FROM T ORDER BY x ;\n" End stops just after "x"; the loop never goes below
    // ExprStart.
    while (end > clause.ExprStart && (ASql[end - 1].isSpace() || ASql[end - 1] == u';'))
        --end;
    clause.End = end;
    return clause;
}

QString BareTableName(const QString& AName) {
    const auto tokens = TokenizeSql(AName);
    // Walks backwards to the last name token: "RMS.dbo.[T]" gives "T"; text with no name token
    // comes back unchanged.
    for (auto it = tokens.crbegin(); it != tokens.crend(); ++it)
        if (it->kind == TVqSqlToken::Word || it->kind == TVqSqlToken::BracketIdent ||
            it->kind == TVqSqlToken::QuotedIdent)
            return unbracket(it->text);
    return AName;
}

QString FirstFromTable(const QString& ASql) {
    const auto tokens = TokenizeSql(ASql);
    int depth = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.text == u"(" && t.kind == TVqSqlToken::Symbol)
            ++depth;
        else if (t.text == u")" && t.kind == TVqSqlToken::Symbol)
            --depth;
        else if (depth == 0 && isWord(t, "FROM")) {
            // A qualified name: parts joined by dots; the last part is the table.
            QString name;
            int j = nextSignificant(tokens, i + 1);
            while (j < tokens.size() && (tokens[j].kind == TVqSqlToken::Word ||
                                         tokens[j].kind == TVqSqlToken::BracketIdent ||
                                         tokens[j].kind == TVqSqlToken::QuotedIdent)) {
                name = unbracket(tokens[j].text);
                if (j + 1 < tokens.size() && tokens[j + 1].text == u".") {
                    // Steps over the dot to the next part; for "X..T" j lands on the second dot,
                    // which the inner loop skips, so the name becomes "T".
                    j += 2;
                    while (j < tokens.size() && tokens[j].text == u".")
                        ++j;
                } else {
                    break;
                }
            }
            // Returns at the first outer FROM even when no name follows it: "FROM (SELECT …)"
            // gives an empty name.
            return name;
        }
    }
    return QString();
}

QStringList SqlLines(const QString& ASql) {
    QStringList lines;
    int start = 0;
    for (const TVqSqlSpan& span : SqlSpans(ASql)) {
        // Only blank spans split lines; with "\r\n" breaks the "\r" stays at the end of each line.
        if (span.kind != TVqSqlToken::Space)
            continue;
        for (int i = span.start; i < span.end; ++i)
            if (ASql[i] == u'\n') {
                lines.append(ASql.mid(start, i - start));
                start = i + 1;
            }
    }
    // The rest is always appended, so text ending in a line break gives a last empty line and
    // empty text gives one empty line.
    lines.append(ASql.mid(start));
    return lines;
}

QString SqlOnOneLine(const QString& ASql) {
    // Text without line breaks comes back unchanged, comments included.
    if (!ASql.contains(u'\n') && !ASql.contains(u'\r'))
        return ASql;
    QString result;
    result.reserve(ASql.size());
    for (const TVqSqlSpan& span : SqlSpans(ASql)) {
        const QStringView text = QStringView(ASql).mid(span.start, span.end - span.start);
        if (span.kind == TVqSqlToken::Space) {
            for (const QChar c : text)
                result += c == u'\n' || c == u'\r' ? QChar(u' ') : c;
        } else if (span.kind == TVqSqlToken::Comment) {
            // Each comment, line or block, becomes one blank.
            result += u' ';
        } else {
            result += text;
        }
    }
    return result;
}

bool HasSeveralStatements(const QString& ASql) {
    if (!ASql.contains(u';'))
        return false;
    bool ended = false;
    for (const TVqSqlSpan& span : SqlSpans(ASql)) {
        if (span.kind == TVqSqlToken::Space || span.kind == TVqSqlToken::Comment)
            continue;
        const bool semicolon = span.kind == TVqSqlToken::Symbol && ASql[span.start] == u';';
        if (ended && !semicolon)
            return true;
        // Only the first ";" matters; more of them after it do not count: "SELECT 1;;" gives
        // false, "SELECT 1; SELECT 2" gives true.
        ended = ended || semicolon;
    }
    return false;
}

bool SameOrderBy(const QString& A, const QString& B) {
    // Removes every white-space character, even inside literals, so "a DESC, b" and "A desc,b"
    // count as the same.
    const auto squeezed = [](const QString& AText) {
        QString result;
        for (const QChar c : AText)
            if (!c.isSpace())
                result += c;
        return result;
    };
    return squeezed(A).compare(squeezed(B), Qt::CaseInsensitive) == 0;
}
