/*
 * Parses a filter text once into a tree of nodes and evaluates that tree against one record at a
 * time. The constructor tokenizes the text, drops spaces and comments, and runs a
 * recursive-descent parser whose levels give the precedence OR, then AND, then NOT, then
 * comparisons. Evaluate walks the tree and reads each field through the caller's reader callback,
 * so the expression never touches a dataset itself. A comparison with a null side is false, so
 * "NOT (A = 1)" is true where A is null.
 */
#include "VqFilterExpr.h"

#include "VqErrors.h"
#include "VqSqlTokenizer.h"

#include <QDateTime>
#include <QRegularExpression>

// And, Or and Compare use both children; Not and IsNull use only left; Field and Literal are
// leaves that carry name or value.
struct TVqFilterExpr::Node {
    enum Kind { And, Or, Not, Compare, IsNull, Field, Literal } kind;
    QString op; // comparison operator, upper case
    QString name;
    QVariant value;
    std::unique_ptr<Node> left, right;
};

namespace {
using Node = TVqFilterExpr::Node;

class Parser {
public:
    explicit Parser(const QString& AText) : FText(AText) {
        for (const auto& t : TokenizeSql(AText))
            if (t.kind != TVqSqlToken::Space && t.kind != TVqSqlToken::Comment)
                FTokens.append(t);
    }

    // Text left after a complete expression is an error, so "A = 1 B" fails rather than ignoring
    // B.
    std::unique_ptr<Node> parse() {
        auto root = parseOr();
        if (FPos < FTokens.size())
            fail();
        return root;
    }

private:
    [[noreturn]] void fail() const {
        throw EDatabaseError(QStringLiteral("Invalid filter expression: %1").arg(FText));
    }
    bool atWord(const char* AWord) const {
        return FPos < FTokens.size() && FTokens[FPos].kind == TVqSqlToken::Word &&
               FTokens[FPos].text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
    }
    bool atSymbol(const char* ASymbol) const {
        return FPos < FTokens.size() && FTokens[FPos].kind == TVqSqlToken::Symbol &&
               FTokens[FPos].text == QLatin1String(ASymbol);
    }
    std::unique_ptr<Node> binary(Node::Kind AKind, std::unique_ptr<Node> l,
                                 std::unique_ptr<Node> r) {
        auto n = std::make_unique<Node>();
        n->kind = AKind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }
    // Loops instead of recursing so chains group to the left: "a OR b OR c" becomes Or(Or(a, b),
    // c).
    std::unique_ptr<Node> parseOr() {
        auto l = parseAnd();
        while (atWord("OR")) {
            ++FPos;
            l = binary(Node::Or, std::move(l), parseAnd());
        }
        return l;
    }
    std::unique_ptr<Node> parseAnd() {
        auto l = parseNot();
        while (atWord("AND")) {
            ++FPos;
            l = binary(Node::And, std::move(l), parseNot());
        }
        return l;
    }
    // NOT binds tighter than AND, so "NOT a AND b" is And(Not(a), b); a parenthesis starts again
    // at the OR level.
    std::unique_ptr<Node> parseNot() {
        if (atWord("NOT")) {
            ++FPos;
            return binary(Node::Not, parseNot(), nullptr);
        }
        if (atSymbol("(")) {
            ++FPos;
            auto inner = parseOr();
            if (!atSymbol(")"))
                fail();
            ++FPos;
            return inner;
        }
        return parseComparison();
    }
    // Every comparison needs an operator: a bare name such as "ACTIVE" leaves op empty and fails.
    // IS [NOT] NULL is handled first because its operands differ from the other operators.
    std::unique_ptr<Node> parseComparison() {
        auto l = parseOperand();
        if (atWord("IS")) {
            ++FPos;
            const bool negate = atWord("NOT");
            if (negate)
                ++FPos;
            if (!atWord("NULL"))
                fail();
            ++FPos;
            auto n = binary(Node::IsNull, std::move(l), nullptr);
            return negate ? binary(Node::Not, std::move(n), nullptr) : std::move(n);
        }
        QString op;
        if (atWord("LIKE"))
            op = QStringLiteral("LIKE");
        else if (FPos < FTokens.size() && FTokens[FPos].kind == TVqSqlToken::Symbol)
            op = FTokens[FPos].text;
        static const QStringList ops{"=", "<>", "!=", "<", ">", "<=", ">=", "LIKE"};
        if (!ops.contains(op))
            fail();
        ++FPos;
        auto r = parseOperand();
        // "field = null" tests for null, as users of client filters write it.
        const bool nullLiteral = r->kind == Node::Literal && r->value.isNull();
        if (nullLiteral && (op == u"=" || op == u"<>" || op == u"!=")) {
            auto n = binary(Node::IsNull, std::move(l), nullptr);
            return op == u"=" ? std::move(n) : binary(Node::Not, std::move(n), nullptr);
        }
        // "!=" is stored as "<>", so eval only has to check one spelling.
        auto n = binary(Node::Compare, std::move(l), std::move(r));
        n->op = op == u"!=" ? QStringLiteral("<>") : op;
        return n;
    }
    // Consumes exactly one token. Quoted text loses its outer quotes and has doubled quotes undone
    // ('O''Brien' gives O'Brien); numbers become doubles, so "100" is 100.0; TRUE and FALSE become
    // 1.0 and 0.0 so they compare numerically; any other word is taken as a field name.
    std::unique_ptr<Node> parseOperand() {
        if (FPos >= FTokens.size())
            fail();
        const TVqSqlToken& t = FTokens[FPos++];
        auto n = std::make_unique<Node>();
        n->kind = Node::Literal;
        switch (t.kind) {
        case TVqSqlToken::String:
            n->value =
                t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            break;
        case TVqSqlToken::Number:
            n->value = t.text.toDouble();
            break;
        case TVqSqlToken::BracketIdent:
        case TVqSqlToken::QuotedIdent:
            n->kind = Node::Field;
            n->name = t.text.mid(1, t.text.size() - 2);
            break;
        case TVqSqlToken::Word:
            if (t.text.compare(u"NULL", Qt::CaseInsensitive) == 0) {
                n->value = QVariant();
            } else if (t.text.compare(u"TRUE", Qt::CaseInsensitive) == 0) {
                n->value = 1.0;
            } else if (t.text.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
                n->value = 0.0;
            } else {
                n->kind = Node::Field;
                n->name = t.text;
            }
            break;
        default:
            fail();
        }
        return n;
    }

    QString FText;
    QList<TVqSqlToken> FTokens;
    int FPos = 0;
};

// Bool counts as a number, so a Boolean field compares with TRUE or 1 numerically.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Three-way comparison of two non-null values.
int compareValues(const QVariant& a, const QVariant& b) {
    // Numbers win when both sides convert: an integer field holding 5 against the literal 100.0
    // gives -1. When one side cannot convert, as "abc" against 1.0, the comparison falls through
    // to text.
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text is compared without letter case, so 'open' = 'OPEN' holds.
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// % becomes ".*", _ becomes "." and every other character is escaped; the pattern is anchored, so
// 'AB%' matches "abcd" but not "xabc", and % also spans line breaks.
bool likeMatch(const QString& AValue, const QString& APattern) {
    QString rx;
    for (QChar c : APattern) {
        if (c == u'%')
            rx += QStringLiteral(".*");
        else if (c == u'_')
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption)
        .match(AValue)
        .hasMatch();
}

QVariant operand(const Node& n, const TVqFilterExpr::TFieldReader& read) {
    return n.kind == Node::Field ? read(n.name) : n.value;
}

// AND and OR stop early, so the right side's fields may go unread. The parser never puts a bare
// operand where a condition is expected, so Field and Literal fall through to false.
bool eval(const Node& n, const TVqFilterExpr::TFieldReader& read) {
    switch (n.kind) {
    case Node::And:
        return eval(*n.left, read) && eval(*n.right, read);
    case Node::Or:
        return eval(*n.left, read) || eval(*n.right, read);
    case Node::Not:
        return !eval(*n.left, read);
    case Node::IsNull:
        return operand(*n.left, read).isNull();
    case Node::Compare: {
        const QVariant a = operand(*n.left, read), b = operand(*n.right, read);
        if (a.isNull() || b.isNull())
            return false;
        if (n.op == u"LIKE")
            return likeMatch(a.toString(), b.toString());
        const int c = compareValues(a, b);
        if (n.op == u"=")
            return c == 0;
        if (n.op == u"<>")
            return c != 0;
        if (n.op == u"<")
            return c < 0;
        if (n.op == u">")
            return c > 0;
        if (n.op == u"<=")
            return c <= 0;
        return c >= 0;
    }
    case Node::Field:
    case Node::Literal:
        break;
    }
    return false;
}

// Keeps the first spelling of each name and skips later ones that differ only in letter case.
void collectFields(const Node* n, QStringList& AOut) {
    if (!n)
        return;
    if (n->kind == Node::Field && !AOut.contains(n->name, Qt::CaseInsensitive))
        AOut.append(n->name);
    collectFields(n->left.get(), AOut);
    collectFields(n->right.get(), AOut);
}
} // namespace

// Parsing happens here, so a malformed text raises EDatabaseError before any object exists, and
// FRoot is never null afterwards.
TVqFilterExpr::TVqFilterExpr(const QString& AText) : FRoot(Parser(AText).parse()) {}

// Defined here because Node is complete only in this file, and the unique_ptr's deleter needs the
// full type.
TVqFilterExpr::~TVqFilterExpr() = default;

bool TVqFilterExpr::Evaluate(const TFieldReader& AReadField) const {
    return eval(*FRoot, AReadField);
}

QStringList TVqFilterExpr::FieldNames() const {
    QStringList names;
    collectFields(FRoot.get(), names);
    return names;
}
