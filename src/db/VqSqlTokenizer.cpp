/*
 * Splits SQL text into spans that follow each other with no gap or overlap, each classed by its
 * opening characters. TokenizeSql gives each span its text, and JoinSqlTokens joins the texts back
 * into the input. Passes such as the parameter search and the dialect rewrites depend on that
 * round trip. Quoted pieces and comments are recognised before words and symbols, which is why
 * their contents are never split further.
 */
#include "VqSqlTokenizer.h"

#include <array>

namespace {

bool IsWordStart(QChar AChar) {
    // # and @ start words, so names such as #t and @v are single Word tokens.
    return AChar.isLetter() || AChar == u'_' || AChar == u'#' || AChar == u'@';
}

bool IsWordPart(QChar AChar) {
    // $ is accepted only after the first character, so "$1" does not start a word.
    return IsWordStart(AChar) || AChar.isDigit() || AChar == u'$';
}

bool IsParamStart(QChar AChar) {
    return AChar.isLetter() || AChar == u'_';
}

bool IsParamPart(QChar AChar) {
    return AChar.isLetterOrNumber() || AChar == u'_';
}

// End of the quoted piece whose opening character is at AStart; a doubled AClose inside stands
// for the character itself.
int QuotedEnd(const QString& ASql, int AStart, QChar AClose) {
    // In 'it''s' the pair of quotes at the fourth character is skipped as one escaped quote, and
    // the end is one past the final quote. Without a closing character the piece runs to the end
    // of the text.
    int i = AStart + 1;
    while (i < ASql.size()) {
        if (ASql[i] == AClose) {
            if (i + 1 < ASql.size() && ASql[i + 1] == AClose) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return ASql.size();
}

// "1.5e-3" is read whole. In "1." the dot is left out, because a digit must follow it. In "2e" the
// e is left out, because the exponent has no digits, so the e then starts a word.
int NumberEnd(const QString& ASql, int AStart) {
    const int n = ASql.size();
    int i = AStart;
    while (i < n && ASql[i].isDigit())
        ++i;
    if (i + 1 < n && ASql[i] == u'.' && ASql[i + 1].isDigit()) {
        ++i;
        while (i < n && ASql[i].isDigit())
            ++i;
    }
    if (i < n && (ASql[i] == u'e' || ASql[i] == u'E')) {
        int j = i + 1;
        if (j < n && (ASql[j] == u'+' || ASql[j] == u'-'))
            ++j;
        if (j < n && ASql[j].isDigit()) {
            i = j;
            while (i < n && ASql[i].isDigit())
                ++i;
        }
    }
    return i;
}

int RunEnd(const QString& ASql, int AStart, bool (*AAccept)(QChar)) {
    int i = AStart;
    while (i < ASql.size() && AAccept(ASql[i]))
        ++i;
    return i;
}

bool IsSpaceChar(QChar AChar) {
    return AChar.isSpace();
}

bool IsNotLineEnd(QChar AChar) {
    return AChar != u'\n' && AChar != u'\r';
}

// Only these pairs join; every other symbol is one character, so "<>=" gives "<>" and then "=".
bool IsTwoCharSymbol(QStringView AText) {
    static const QStringView Symbols[] = {u"<>", u"<=", u">=", u"!=", u"::", u"||"};
    for (QStringView s : Symbols)
        if (AText == s)
            return true;
    return false;
}

// The text of a token: single ASCII characters (blanks, commas, parentheses: about half of all
// tokens) refer to one constant table instead of each allocating a string of its own.
QString TokenText(const QString& ASql, int AStart, int AEnd) {
    // fromRawData makes the QString point into this static table without copying. The table lives
    // for the whole program, so it outlives every token that refers to it.
    static const auto singles = [] {
        std::array<char16_t, 128> chars{};
        for (int c = 0; c < 128; ++c)
            chars[c] = char16_t(c);
        return chars;
    }();
    const char16_t c = ASql[AStart].unicode();
    if (AEnd == AStart + 1 && c < 128)
        return QString::fromRawData(reinterpret_cast<const QChar*>(&singles[c]), 1);
    return ASql.mid(AStart, AEnd - AStart);
}
} // namespace

QList<TVqSqlSpan> SqlSpans(const QString& ASql) {
    QList<TVqSqlSpan> spans;
    const int n = ASql.size();
    // Statements average a little over three characters a token.
    spans.reserve(n / 3 + 1);
    int i = 0;
    while (i < n) {
        const QChar c = ASql[i];
        // At the end of the text, next is a null QChar, which passes none of the tests below.
        const QChar next = i + 1 < n ? ASql[i + 1] : QChar();
        TVqSqlToken::Kind kind;
        int end;
        if (c.isSpace()) {
            kind = TVqSqlToken::Space;
            end = RunEnd(ASql, i, IsSpaceChar);
        } else if (c == u'-' && next == u'-') {
            kind = TVqSqlToken::Comment;
            end = RunEnd(ASql, i, IsNotLineEnd);
        } else if (c == u'/' && next == u'*') {
            kind = TVqSqlToken::Comment;
            const int close = ASql.indexOf(QStringLiteral("*/"), i + 2);
            end = close < 0 ? n : close + 2;
        } else if (c == u'\'') {
            kind = TVqSqlToken::String;
            end = QuotedEnd(ASql, i, u'\'');
        } else if (c == u'"') {
            kind = TVqSqlToken::QuotedIdent;
            end = QuotedEnd(ASql, i, u'"');
        } else if (c == u'[') {
            kind = TVqSqlToken::BracketIdent;
            end = QuotedEnd(ASql, i, u']');
        } else if (IsWordStart(c)) {
            kind = TVqSqlToken::Word;
            end = RunEnd(ASql, i, IsWordPart);
        } else if (c.isDigit()) {
            kind = TVqSqlToken::Number;
            end = NumberEnd(ASql, i);
        } else if (c == u':' && IsParamStart(next)) {
            kind = TVqSqlToken::Param;
            end = RunEnd(ASql, i + 1, IsParamPart);
        } else {
            kind = TVqSqlToken::Symbol;
            // At the last character, mid(i, 2) yields one character, which matches no pair.
            end = IsTwoCharSymbol(QStringView(ASql).mid(i, 2)) ? i + 2 : i + 1;
        }
        spans.append({kind, i, end});
        i = end;
    }
    return spans;
}

QList<TVqSqlToken> TokenizeSql(const QString& ASql) {
    QList<TVqSqlToken> tokens;
    const QList<TVqSqlSpan> spans = SqlSpans(ASql);
    tokens.reserve(spans.size());
    for (const TVqSqlSpan& span : spans)
        tokens.append({span.kind, TokenText(ASql, span.start, span.end), span.start});
    return tokens;
}

QString JoinSqlTokens(const QList<TVqSqlToken>& ATokens) {
    QString text;
    for (const TVqSqlToken& token : ATokens)
        text += token.text;
    return text;
}
