// Feeds arbitrary search-state texts through what a user does with a saved search: restore it,
// search, sort by a column title, search again. Whatever the text holds, the statement keeps its
// shape: the same lines as the list's statement with only the condition line changed, that
// line free of open literals and line comments, one statement, and the same text as a search
// made once on a list that was sorted first.
#include "PawnSearchFilters.h"
#include "VqSqlClauses.h"
#include "VqSqlTokenizer.h"
#include "utFilter.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {
const QStringList Statement = {
    QStringLiteral("SELECT /* 000001-000000 */ PAWNTICKNO, LName, FName, BBUSINESS, TRANSDATE"),
    QStringLiteral("FROM PAWN_FRM (readuncommitted)"), QStringLiteral("WHERE"),
    QStringLiteral("1 = 0")};
const QString SortColumn = QStringLiteral("LName");
constexpr int ConditionLine = 3;

// A query that keeps the statement it was opened with instead of running it.
class TStatementOnlyQuery : public TVqMSQuery {
protected:
    void InternalOpen(QList<TVqColumnDef>&, QList<TVqRecord>&) override {}
};

[[noreturn]] void fail(const char* AWhat, const QString& ASql) {
    std::fprintf(stderr, "%s\n---\n%s\n---\n", AWhat, ASql.toUtf8().constData());
    std::abort();
}

// Literals closed, no line comment that would swallow the rest of the line.
void checkCondition(const QString& ALine, const QString& ASql) {
    for (const TVqSqlToken& t : TokenizeSql(ALine)) {
        if (t.kind == TVqSqlToken::String &&
            (t.text.size() < 2 || !t.text.endsWith(u'\'') || t.text.count(u'\'') % 2 != 0))
            fail("an open literal in the condition", ASql);
        if (t.kind == TVqSqlToken::Comment && t.text.startsWith(u"--"))
            fail("a line comment in the condition", ASql);
        if ((t.kind == TVqSqlToken::Space && t.text.contains(u'\n')))
            fail("a line break in the condition", ASql);
    }
}

void checkShape(const TVqMSQuery& AQuery) {
    const QString sql = AQuery.SQLText();
    QStringList expected = Statement;
    expected.append(QStringLiteral("ORDER BY ") + SortColumn);
    const QStringList& lines = AQuery.SQL();
    if (lines.size() != expected.size())
        fail("the statement has other lines", sql);
    for (int i = 0; i < lines.size(); ++i)
        // The first line may carry the row limit.
        if (i != ConditionLine &&
            !(i == 0 ? lines[i].endsWith(expected[i].mid(6)) : lines[i] == expected[i]))
            fail("a line other than the condition changed", sql);
    checkCondition(lines[ConditionLine], sql);
    if (HasSeveralStatements(sql))
        fail("more than one statement", sql);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QString state = QString::fromUtf8(reinterpret_cast<const char*>(AData), int(ASize));
    TFilterList list;
    AddPawnSearchFilters(list);
    TStatementOnlyQuery query;
    query.SetSQL(Statement);
    list.SetDataSet(&query);
    try {
        list.SetStateStr(state);
        list.ApplyFilter();
    } catch (const EFilterStateError&) {
        return 0; // a text the restore refuses
    } catch (const EInvalidSearchValue&) {
        return 0; // a value the search refuses
    }
    query.SetOrderBy(SortColumn);
    list.ApplyFilter();
    checkShape(query);

    TStatementOnlyQuery sortedFirst;
    sortedFirst.SetSQL(Statement);
    sortedFirst.SetOrderBy(SortColumn);
    list.SetDataSet(&sortedFirst);
    list.ApplyFilter();
    if (sortedFirst.SQLText() != query.SQLText())
        fail("searching after a sort differs from a search on a sorted list",
             query.SQLText() + QStringLiteral("\n---\n") + sortedFirst.SQLText());
    return 0;
}
