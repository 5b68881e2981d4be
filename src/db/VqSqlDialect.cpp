#include "VqSqlDialect.h"

#include "VqSqlTokenizer.h"

#include <QList>
#include <QSet>
#include <algorithm>

namespace {

using TTokens = QList<TVqSqlToken>;

bool IsSchemaPart(const TVqSqlToken& AToken) {
    return IsWord(AToken, u"dbo") ||
           ((AToken.kind == TVqSqlToken::BracketIdent || AToken.kind == TVqSqlToken::QuotedIdent) &&
            AToken.text.mid(1, AToken.text.size() - 2).compare(u"dbo", Qt::CaseInsensitive) == 0);
}

// Edits on a token list, addressed by the index of the unedited token, so every rewrite step
// sees the same indices. Text() gives the edited statement.
class TTokenEdits {
public:
    explicit TTokenEdits(const TTokens& ATokens)
        : FTokens(ATokens), FDropped(ATokens.size(), false), FReplaced(ATokens.size(), false),
          FText(ATokens.size()), FBefore(ATokens.size()), FAfter(ATokens.size()) {}

    bool Dropped(int AIndex) const { return FDropped[AIndex]; }
    void Replace(int AIndex, const QString& AText) {
        FReplaced[AIndex] = true;
        FText[AIndex] = AText;
    }
    void InsertBefore(int AIndex, const QString& AText) { FBefore[AIndex] += AText; }
    void InsertAfter(int AIndex, const QString& AText) { FAfter[AIndex] += AText; }

    void Drop(int AFirst, int ALast) {
        for (int i = AFirst; i <= ALast; ++i)
            FDropped[i] = true;
    }

    // Drops a phrase together with one neighbouring blank, so neither a double blank nor a
    // joined line is left: the blank before it on the same line; or, where the phrase begins a
    // line, the blank after it on that line, or the whole line if nothing else is on it.
    void DropPhrase(int AFirst, int ALast) {
        Drop(AFirst, ALast);
        const int prev = AFirst - 1;
        const int next = ALast + 1;
        if (!IsLiveSpace(prev))
            return;
        if (!HasLineBreak(prev))
            FDropped[prev] = true;
        else if (IsLiveSpace(next) && !HasLineBreak(next))
            FDropped[next] = true;
        else if (IsLiveSpace(next) || next == FTokens.size())
            FDropped[prev] = true;
    }

    QString Text() const {
        qsizetype size = 0;
        for (int i = 0; i < FTokens.size(); ++i)
            size += FBefore[i].size() + TextAt(i).size() + FAfter[i].size();
        QString text;
        text.reserve(size);
        for (int i = 0; i < FTokens.size(); ++i) {
            text += FBefore[i];
            if (!FDropped[i])
                text += TextAt(i);
            text += FAfter[i];
        }
        return text;
    }

private:
    const QString& TextAt(int AIndex) const {
        return FReplaced[AIndex] ? FText[AIndex] : FTokens[AIndex].text;
    }
    bool IsLiveSpace(int AIndex) const {
        return AIndex >= 0 && AIndex < FTokens.size() &&
               FTokens[AIndex].kind == TVqSqlToken::Space && !FDropped[AIndex];
    }
    bool HasLineBreak(int AIndex) const {
        return FTokens[AIndex].text.contains(u'\n') || FTokens[AIndex].text.contains(u'\r');
    }

    const TTokens& FTokens;
    QList<bool> FDropped;
    QList<bool> FReplaced;
    QList<QString> FText; // the new texts of replaced tokens
    QList<QString> FBefore;
    QList<QString> FAfter;
};

// One statement's tokens and the rewrite steps over them. The patterns match tokens separated
// by white space only; a comment inside a pattern leaves it as written.
class TRewriter {
public:
    TRewriter(const TTokens& ATokens, const TVqEngineTraits& ATraits)
        : FTraits(ATraits), FTokens(ATokens), FEdits(FTokens) {
        IndexParentheses();
    }

    QString Run() {
        ReduceQualifiedNames();
        DropTableHints();
        RenameFunctions();
        if (!FTraits.ReadsBracketNames())
            QuoteBracketNames();
        if (!FTraits.HasQuantifiedComparisons())
            ReplaceEqualsAny();
        if (!FTraits.LikeIgnoresCase())
            RewriteLike();
        // Last, so the LIMIT goes after what the other steps left of the statement.
        for (int i = 0; i < FTokens.size(); ++i)
            if (IsWord(FTokens[i], u"SELECT"))
                RewriteTop(i);
        return FEdits.Text();
    }

private:
    int Size() const { return FTokens.size(); }

    bool IsSymbolAt(int AIndex, QStringView ASymbol) const {
        return AIndex >= 0 && AIndex < Size() && IsSymbol(FTokens[AIndex], ASymbol);
    }
    bool IsWordAt(int AIndex, QStringView AWord) const {
        return AIndex >= 0 && AIndex < Size() && IsWord(FTokens[AIndex], AWord);
    }
    bool IsNamePartAt(int AIndex) const {
        return AIndex >= 0 && AIndex < Size() && IsNamePart(FTokens[AIndex]);
    }

    // The nearest token after (AStep 1) or before (AStep -1) AIndex that is not white space,
    // nor a comment when ACommentsToo; Size() or -1 if none.
    int Nearest(int AIndex, int AStep, bool ACommentsToo = false) const {
        int i = AIndex + AStep;
        while (i >= 0 && i < Size() &&
               (FTokens[i].kind == TVqSqlToken::Space ||
                (ACommentsToo && FTokens[i].kind == TVqSqlToken::Comment)))
            i += AStep;
        return i;
    }
    int NextSolid(int AIndex) const { return Nearest(AIndex, 1); }
    int PrevSolid(int AIndex) const { return Nearest(AIndex, -1); }

    // For every token the innermost "(" around it (-1 at the outer level), for every "(" its
    // ")" (Size() when the text ends first), and for every ")" its "(" (-1 when there is none).
    void IndexParentheses() {
        FParent.fill(-1, Size());
        FClose.fill(Size(), Size());
        FOpen.fill(-1, Size());
        QList<int> open;
        for (int i = 0; i < Size(); ++i) {
            FParent[i] = open.isEmpty() ? -1 : open.last();
            if (IsSymbol(FTokens[i], u"(")) {
                open.append(i);
            } else if (IsSymbol(FTokens[i], u")") && !open.isEmpty()) {
                FOpen[i] = open.takeLast();
                FClose[FOpen[i]] = i;
            }
        }
    }

    // X.dbo.T, X..T and dbo.T name the table T of this site's one database.
    void ReduceQualifiedNames() {
        for (int i = 0; i < Size(); ++i) {
            if (!IsNamePartAt(i) || IsSymbolAt(i - 1, u"."))
                continue;
            int prefix = 0; // tokens of the qualifier, dots included
            if (IsSymbolAt(i + 1, u".") && IsSymbolAt(i + 2, u".") && IsNamePartAt(i + 3))
                prefix = 3;
            else if (IsSymbolAt(i + 1, u".") && IsNamePartAt(i + 2) &&
                     IsSchemaPart(FTokens[i + 2]) && IsSymbolAt(i + 3, u".") && IsNamePartAt(i + 4))
                prefix = 4;
            else if (IsSchemaPart(FTokens[i]) && IsSymbolAt(i + 1, u".") && IsNamePartAt(i + 2))
                prefix = 2;
            if (prefix > 0) {
                FEdits.Drop(i, i + prefix - 1);
                i += prefix - 1;
            }
        }
    }

    static bool IsHintWord(const TVqSqlToken& AToken) {
        static constexpr QStringView Hints[] = {
            u"NOLOCK",         u"READUNCOMMITTED", u"READCOMMITTED", u"READCOMMITTEDLOCK",
            u"REPEATABLEREAD", u"SERIALIZABLE",    u"HOLDLOCK",      u"UPDLOCK",
            u"ROWLOCK",        u"PAGLOCK",         u"TABLOCK",       u"TABLOCKX",
            u"XLOCK",          u"NOWAIT",          u"READPAST",      u"NOEXPAND"};
        return IsOneOf(AToken, Hints);
    }

    // Keywords that a parenthesis may follow where no table name or alias stands before it.
    static bool IsKeyword(const TVqSqlToken& AToken) {
        static constexpr QStringView Keywords[] = {
            u"AND",     u"OR",     u"NOT",       u"ON",     u"IN",     u"IS",       u"LIKE",
            u"BETWEEN", u"WHERE",  u"HAVING",    u"SELECT", u"FROM",   u"JOIN",     u"VALUES",
            u"EXISTS",  u"ANY",    u"ALL",       u"SOME",   u"CASE",   u"WHEN",     u"THEN",
            u"ELSE",    u"AS",     u"BY",        u"SET",    u"RETURN", u"DISTINCT", u"TOP",
            u"UNION",   u"EXCEPT", u"INTERSECT", u"OVER"};
        return IsOneOf(AToken, Keywords);
    }

    // The ")" of a "(" that holds only table-hint words separated by commas, else -1.
    int HintListEnd(int AOpen) const {
        int i = NextSolid(AOpen);
        while (i < Size() && IsHintWord(FTokens[i])) {
            i = NextSolid(i);
            if (IsSymbolAt(i, u")"))
                return i;
            if (!IsSymbolAt(i, u","))
                return -1;
            i = NextSolid(i);
        }
        return -1;
    }

    // Table hints lock rows the SQL Server way; both engines have their own locking and no
    // hint syntax. A hint list follows a table name or alias; a call such as COUNT(x) does not
    // hold hint words only.
    void DropTableHints() {
        for (int i = 0; i < Size(); ++i) {
            if (!IsSymbol(FTokens[i], u"("))
                continue;
            const int close = HintListEnd(i);
            if (close < 0)
                continue;
            int first = i;
            int before = PrevSolid(i);
            if (IsWordAt(before, u"WITH")) {
                first = before;
                before = PrevSolid(before);
            }
            if (!IsNamePartAt(before) || IsKeyword(FTokens[before]))
                continue;
            FEdits.DropPhrase(first, close);
            i = close;
        }
    }

    void RenameFunctions() {
        for (int i = 0; i < Size(); ++i) {
            const int open = NextSolid(i);
            if (!IsSymbolAt(open, u"("))
                continue;
            if (IsWord(FTokens[i], u"ISNULL")) {
                FEdits.Replace(i, FTraits.IsNullFunction());
            } else if (IsWord(FTokens[i], u"GetDate") && IsSymbolAt(NextSolid(open), u")")) {
                FEdits.Replace(i, FTraits.LocalNow());
                FEdits.Drop(i + 1, NextSolid(open));
            }
        }
    }

    // [Name] as the engine quotes names: "name" as its catalog holds it.
    void QuoteBracketNames() {
        for (int i = 0; i < Size(); ++i) {
            const QString& text = FTokens[i].text;
            if (FTokens[i].kind != TVqSqlToken::BracketIdent || FEdits.Dropped(i) ||
                !text.endsWith(u']'))
                continue;
            QString name = FTraits.FoldedName(text.mid(1, text.size() - 2));
            name.replace(QStringLiteral("]]"), QStringLiteral("]"));
            name.replace(u'"', QStringLiteral("\"\""));
            FEdits.Replace(i, u'"' + name + u'"');
        }
    }

    // "= ANY (subquery)" means "IN (subquery)".
    void ReplaceEqualsAny() {
        for (int i = 0; i < Size(); ++i) {
            const int any = NextSolid(i);
            if (!IsSymbol(FTokens[i], u"=") || !IsWordAt(any, u"ANY") ||
                !IsSymbolAt(NextSolid(any), u"("))
                continue;
            const bool spaced = i > 0 && FTokens[i - 1].kind == TVqSqlToken::Space;
            FEdits.Replace(i, spaced ? QStringLiteral("IN") : QStringLiteral(" IN"));
            FEdits.Drop(i + 1, any);
        }
    }

    // A name that can stand for a column or function, not a keyword of the statement around it.
    bool IsOperandNameAt(int AIndex) const {
        return IsNamePartAt(AIndex) && !IsKeyword(FTokens[AIndex]) && !IsWordAt(AIndex, u"END");
    }

    bool IsLiteralOrParamAt(int AIndex) const {
        return AIndex >= 0 && AIndex < Size() &&
               (FTokens[AIndex].kind == TVqSqlToken::String ||
                FTokens[AIndex].kind == TVqSqlToken::Param || IsSymbol(FTokens[AIndex], u"?"));
    }

    // The first token of the operand of LIKE that ends with ALast: a string, a parameter, a
    // (qualified) name, a call or a parenthesised expression; -1 when it is none of these.
    int OperandStart(int ALast) const {
        if (IsLiteralOrParamAt(ALast))
            return ALast;
        int first = ALast;
        if (IsSymbolAt(ALast, u")")) {
            const int open = FOpen[ALast];
            const int name = open < 0 ? -1 : PrevSolid(open);
            if (!IsOperandNameAt(name))
                return open; // a parenthesised expression, or -1 for a stray ")"
            first = name;
        } else if (!IsOperandNameAt(ALast)) {
            return -1;
        }
        while (IsSymbolAt(first - 1, u".") && IsNamePartAt(first - 2))
            first -= 2;
        return first;
    }

    // The last token of the operand that starts with AFirst, as OperandStart; -1 when none.
    int OperandEnd(int AFirst) const {
        if (IsLiteralOrParamAt(AFirst))
            return AFirst;
        int last = AFirst;
        if (!IsSymbolAt(AFirst, u"(")) {
            if (!IsOperandNameAt(AFirst))
                return -1;
            while (IsSymbolAt(last + 1, u".") && IsNamePartAt(last + 2))
                last += 2;
            if (!IsSymbolAt(NextSolid(last), u"("))
                return last;
            last = NextSolid(last);
        }
        return FClose[last] < Size() ? FClose[last] : -1;
    }

    // Whether the token next to an operand joins it into a larger operand of LIKE (a || b,
    // x COLLATE c, a.b): every operator but a comparison binds more tightly than LIKE.
    bool BindsToOperand(int AIndex) const {
        if (AIndex < 0 || AIndex >= Size())
            return false;
        static const QSet<QString> Loose = {"(",  ")", ",", ";",  "=", "<>",
                                            "!=", "<", ">", "<=", ">="};
        const TVqSqlToken& token = FTokens[AIndex];
        return (token.kind == TVqSqlToken::Symbol && !Loose.contains(token.text)) ||
               IsWord(token, u"COLLATE");
    }

    // upper( before the tokens AFirst to ALast and AClose after them.
    void UpperCase(int AFirst, int ALast, const QString& AClose = QStringLiteral(")")) {
        FEdits.InsertBefore(AFirst, QStringLiteral("upper("));
        FEdits.InsertAfter(ALast, AClose);
    }

    // Where LIKE does not ignore case on its own, both sides are upper-cased and matched under
    // "C", which the schema's upper(column) COLLATE "C" index serves; an escape character is
    // upper-cased with the pattern it escapes in. A LIKE whose operands are not recognised is
    // left as written: wrapping part of an operand would change its meaning.
    void RewriteLike() {
        for (int i = 0; i < Size(); ++i) {
            if (!IsWord(FTokens[i], u"LIKE"))
                continue;
            const int beforeLike = IsWordAt(PrevSolid(i), u"NOT") ? PrevSolid(i) : i;
            const int aLast = PrevSolid(beforeLike);
            const int aFirst = aLast < 0 ? -1 : OperandStart(aLast);
            const int bFirst = NextSolid(i);
            const int bLast = OperandEnd(bFirst);
            if (aFirst < 0 || bLast < 0)
                continue;
            int end = bLast;
            int escapeFirst = -1;
            if (IsWordAt(NextSolid(bLast), u"ESCAPE")) {
                escapeFirst = NextSolid(NextSolid(bLast));
                end = OperandEnd(escapeFirst);
                if (end < 0)
                    continue;
            }
            if (BindsToOperand(Nearest(aFirst, -1, true)) || BindsToOperand(Nearest(end, 1, true)))
                continue;
            UpperCase(aFirst, aLast, QStringLiteral(") COLLATE \"C\""));
            UpperCase(bFirst, bLast);
            if (escapeFirst >= 0)
                UpperCase(escapeFirst, end);
        }
    }

    bool IsCompoundWord(int AIndex) const {
        return IsWordAt(AIndex, u"UNION") || IsWordAt(AIndex, u"EXCEPT") ||
               IsWordAt(AIndex, u"INTERSECT");
    }

    // The last token in [AFirst, AEnd) that is left in the output and is neither white space
    // nor a comment (so a LIMIT never lands inside a "--" comment).
    int LastSolid(int AFirst, int AEnd) const {
        int i = AEnd - 1;
        while (i > AFirst && (FTokens[i].kind == TVqSqlToken::Space ||
                              FTokens[i].kind == TVqSqlToken::Comment || FEdits.Dropped(i)))
            --i;
        return i;
    }

    // SELECT [DISTINCT | ALL] TOP n | TOP (n), with n a number or a :parameter. Moves n to a
    // LIMIT at the end of that SELECT: before the ")" that closes its sub-query, a ";", or the
    // end of the text, after its own ORDER BY. A member of a UNION, EXCEPT or INTERSECT cannot
    // carry a LIMIT of its own, so it becomes a derived table; there the ORDER BY after the last
    // member sorts the whole compound and stays outside.
    void RewriteTop(int ASelect) {
        int top = NextSolid(ASelect);
        if (IsWordAt(top, u"DISTINCT") || IsWordAt(top, u"ALL"))
            top = NextSolid(top);
        if (!IsWordAt(top, u"TOP"))
            return;
        int count = NextSolid(top);
        int topEnd = count;
        if (IsSymbolAt(count, u"(")) {
            count = NextSolid(count);
            topEnd = NextSolid(count);
            if (!IsSymbolAt(topEnd, u")"))
                return;
        }
        if (count >= Size() || (FTokens[count].kind != TVqSqlToken::Number &&
                                FTokens[count].kind != TVqSqlToken::Param))
            return;
        const int after = NextSolid(topEnd);
        if (IsWordAt(after, u"PERCENT") ||
            (IsWordAt(after, u"WITH") && IsWordAt(NextSolid(after), u"TIES")))
            return;

        // The statement around the SELECT at its own nesting level.
        const int parent = FParent[ASelect];
        int end = parent < 0 ? Size() : FClose[parent];
        bool compound = false;
        int memberEnd = -1;
        for (int i = parent + 1; i < end; ++i) {
            if (FParent[i] != parent)
                continue;
            if (IsSymbol(FTokens[i], u";")) {
                if (i < ASelect)
                    compound = false; // that UNION belonged to an earlier statement
                else
                    end = i;
            } else if (IsCompoundWord(i)) {
                compound = true;
                if (i > ASelect && memberEnd < 0)
                    memberEnd = i;
            }
        }
        if (memberEnd < 0) {
            memberEnd = end;
            if (compound)
                for (int i = ASelect + 1; i < end; ++i)
                    if (FParent[i] == parent && IsWord(FTokens[i], u"ORDER") &&
                        IsWordAt(NextSolid(i), u"BY")) {
                        memberEnd = i;
                        break;
                    }
        }

        const QString limit = QStringLiteral(" LIMIT ") + FTokens[count].text;
        FEdits.DropPhrase(top, topEnd);
        const int last = LastSolid(ASelect, memberEnd);
        if (compound) {
            FEdits.InsertBefore(ASelect, QStringLiteral("SELECT * FROM ("));
            FEdits.InsertAfter(last, limit + QStringLiteral(") AS vq_top") +
                                         QString::number(++FDerivedTables));
        } else {
            FEdits.InsertAfter(last, limit);
        }
    }

    const TVqEngineTraits& FTraits;
    TTokens FTokens;
    TTokenEdits FEdits;
    QList<int> FParent;
    QList<int> FClose;
    QList<int> FOpen;
    int FDerivedTables = 0;
};
} // namespace

QString TVqSqlDialect::Rewrite(const QString& ASql) const {
    return TRewriter(KeyFirstTop(TokenizeSql(ASql), FTableKeys, FTraits->PagedWalkCondition()),
                     *FTraits)
        .Run();
}
