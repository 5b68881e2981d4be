#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <iterator>

// One lexical piece of SQL text. Joining the texts of all tokens of a text gives the text back
// unchanged, so rewriters can work on tokens and still keep comments, spacing and line breaks.
struct TVqSqlToken {
    enum Kind {
        Space,        // a run of white space, line breaks included
        Comment,      // -- up to (not including) the line end, or /* ... */ (not nested)
        String,       // '...' with embedded quotes doubled
        QuotedIdent,  // "..." with embedded quotes doubled
        BracketIdent, // [...] with embedded ] doubled
        Word,         // identifier or keyword; may hold _ # @ $ (not $ first)
        Number,       // 12, 1.5, 2e10
        Param,        // :name (never the :: of a cast)
        Symbol        // one character, or one of <> <= >= != :: ||
    };
    Kind kind;
    QString text;
    int pos; // offset in the source text; -1 for a token made by a rewrite
};
Q_DECLARE_TYPEINFO(TVqSqlToken, Q_RELOCATABLE_TYPE);

// Where one token lies in the text, for passes that need no token texts of their own.
struct TVqSqlSpan {
    TVqSqlToken::Kind kind;
    int start;
    int end; // one past the last character
};
Q_DECLARE_TYPEINFO(TVqSqlSpan, Q_PRIMITIVE_TYPE);

// The tokens of SQL text as spans; the same tokens as TokenizeSql.
QList<TVqSqlSpan> SqlSpans(const QString& ASql);

// Splits SQL text into tokens. Never fails: an unterminated string, quoted name or comment runs
// to the end of the text, and the database reports the error when the statement is prepared.
QList<TVqSqlToken> TokenizeSql(const QString& ASql);

// The text of the tokens, in order.
QString JoinSqlTokens(const QList<TVqSqlToken>& ATokens);

inline bool IsSymbol(const TVqSqlToken& AToken, QStringView ASymbol) {
    return AToken.kind == TVqSqlToken::Symbol && AToken.text == ASymbol;
}

inline bool IsWord(const TVqSqlToken& AToken, QStringView AWord) {
    // The length first: most words differ in it, and it costs less than a blind comparison.
    return AToken.kind == TVqSqlToken::Word && AToken.text.size() == AWord.size() &&
           AToken.text.compare(AWord, Qt::CaseInsensitive) == 0;
}

// Whether the token is one of the words (in any letter case).
template <size_t N> inline bool IsOneOf(const TVqSqlToken& AToken, const QStringView (&AWords)[N]) {
    return std::any_of(std::begin(AWords), std::end(AWords),
                       [&](QStringView AWord) { return IsWord(AToken, AWord); });
}

// A word, [bracketed] or "quoted" name: one part of a (qualified) name.
inline bool IsNamePart(const TVqSqlToken& AToken) {
    return AToken.kind == TVqSqlToken::Word || AToken.kind == TVqSqlToken::BracketIdent ||
           AToken.kind == TVqSqlToken::QuotedIdent;
}
