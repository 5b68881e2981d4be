/*
 * Tests that build a condition with each kind of filter, compare its text with the expected SQL,
 * and then run it through a TFilterList on FILTER_ROWS and check the IDs found. The fixture
 * creates FILTER_ROWS and the sub-query table T2 for the engine under test, fills them, and binds
 * the list to a query. That query has WHERE on a line of its own and a condition line after it,
 * which ApplyFilter rewrites. Other tests cover index use, sub-queries, how groups and
 * conjunctions are joined, the result cap written into the first line, refused statements, and how
 * values that cannot go into SQL are refused.
 */
#include "FilterFixture.h"
#include "QtPrinters.h"
#include "TestSite.h"
#include "VqSchema.h"
#include "utFilter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>

// The conditions the filters write, compared as text and run on a small table on the engine
// under test, so that both the text and what it finds are checked.

namespace {

using TSetup = void (*)(TFilter&);

// A reference dynamic_cast throws std::bad_cast instead of returning null, so a case that sets
// string options on the wrong filter type fails at once.
TStringFilter& AsString(TFilter& AFilter) {
    return dynamic_cast<TStringFilter&>(AFilter);
}

// Rows with mixed case, a quote, a "%", an empty name and NULLs. APSE sounds like ABC.
const char* const Rows =
    "INSERT INTO FILTER_ROWS (ID, NAME, NUM, TDATE) VALUES "
    "(1, 'ABC', 42, '2015-01-01'), (2, 'abc', 1, '2015-01-15'), (3, 'AbcDef', 2, '2015-01-31'), "
    "(4, 'IT''S', -5, '2015-02-01'), (5, 'it''s', NULL, '2014-12-31'), (6, '', 3, NULL), "
    "(7, NULL, NULL, NULL), (8, '100% COTTON', 4, '2015-01-20'), "
    "(9, '100 COTTON', 5, '2016-06-01'), (10, 'APSE', 6, '2015-03-01')";
// The rows a sub-query picks from: ID refers to FILTER_ROWS.
const char* const SubRows =
    "INSERT INTO T2 (ID, NAME, NUM) VALUES (2, 'abcd', 108002), (9, 'ABC', 108001), "
    "(4, 'XYZ', 108002), (10, 'XYZ', 108004)";

// All ten rows, in ID order, as Ids() returns them.
const QList<int> AllRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Every row except 7, the only row whose NAME is NULL. Row 6 has an empty name and still counts as
// named.
const QList<int> NamedRows = {1, 2, 3, 4, 5, 6, 8, 9, 10};

class FilterSearch : public testing::Test {
protected:
    void SetUp() override {
        // FILTER_ROWS is keyed on ID and gets a search index and a soundex index on NAME. The
        // index test expects to find these in the engine's plans.
        const TVqTableDecl rows{
            QStringLiteral("FILTER_ROWS"),
            {Integer("ID"), Text("NAME", 40), Integer("NUM"), DateTime("TDATE")},
            {QStringLiteral("ID")},
            {SearchIndex("NAME"), SoundexIndex("NAME")}};
        // T2 has no key and no index; it is only read through sub-queries.
        const TVqTableDecl subRows{
            QStringLiteral("T2"), {Integer("ID"), Text("NAME", 40), Integer("NUM")}, {}, {}};
        // CreateTableStatements gives the table, key and index statements for the current engine,
        // and each one runs natively.
        for (const TVqTableDecl* table : {&rows, &subRows})
            for (const QString& statement : TVqSchema::CreateTableStatements(*table, Site.Engine()))
                Site.Db().ExecNative(statement);
        Site.Exec(Rows);
        Site.Exec(SubRows);
        // The caller owns the data set through the unique_ptr; the list gets only a pointer to it.
        Query.reset(Site.Db().CreateDataSet());
        // The condition line after WHERE starts as "1 = 1". ORDER BY ID fixes the order that Ids()
        // reports.
        Query->SetSQLText(QStringLiteral("SELECT ID FROM FILTER_ROWS\nWHERE\n1 = 1\nORDER BY ID"));
        List.SetDataSet(Query.get());
    }

    // The IDs of the rows the query holds.
    QList<int> Ids() {
        QList<int> ids;
        // Starts from First() each time, so Ids() can be called again on the same open query.
        for (Query->First(); !Query->Eof(); Query->Next())
            ids.append(Query->FieldByName(QStringLiteral("ID"))->AsInteger());
        return ids;
    }

    // The engine's plan of a statement, one line per step.
    QString Plan(const QString& ASql) {
        // PostgreSQL's EXPLAIN returns one text column per plan line. SQLite's EXPLAIN QUERY PLAN
        // returns id, parent, notused and detail, so column 3 holds the step text.
        const bool pg = Site.Engine() == TVqEngine::PostgreSQL;
        QSqlQuery q = Site.Db().RunSql((pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + ASql);
        QStringList lines;
        while (q.next())
            lines.append(q.value(pg ? 0 : 3).toString());
        return lines.join(u'\n');
    }

    // Searches with the list and returns what it found.
    QList<int> Search() {
        // Rewrites the query's SQL from the list and opens it.
        List.ApplyFilter();
        return Ids();
    }

    // The one filter of the list, enabled.
    template <class T> T& Only(T* AFilter) {
        List.Add(AFilter);
        // Enabled after being added; filters built in the tables below start out disabled unless a
        // setup enables them.
        AFilter->SetEnabled(true);
        return *AFilter;
    }

    TTestSite Site;
    std::unique_ptr<TVqMSQuery> Query;
    TFilterList List;
};

// One row of the string-condition table: a case name, the column, the option setup, the typed
// value, the expected text and the IDs in ID order.
struct TStringCase {
    const char* Name;
    const char* Field;
    TSetup Setup;
    const char* Value;
    const char* Condition; // empty: no condition
    QList<int> Found;
};

// Leaves the filter as constructed: exact match, quoted, and with an empty value excluded.
void Defaults(TFilter&) {}

// The expected IDs show that NAME comparisons ignore case: "abc" finds ABC and abc. A user's %
// stays a wildcard, so '100%%' also matches "100 COTTON". A NOT prefix loses row 7 as well,
// because NOT of a comparison with NULL is never true.
const TStringCase StringCases[] = {
    {"exact, quoted", "NAME", Defaults, "ABC", "(NAME = 'ABC')", {1, 2}},
    {"exact ignores case", "NAME", Defaults, "abc", "(NAME = 'abc')", {1, 2}},
    {"quote doubled", "NAME", Defaults, "IT'S", "(NAME = 'IT''S')", {4, 5}},
    {"percent literal when exact", "NAME", Defaults, "100% cotton", "(NAME = '100% cotton')", {8}},
    {"colon inside a literal", "NAME", Defaults, "A:B", "(NAME = 'A:B')", {}},
    {"prefix",
     "NAME",
     [](TFilter& f) { AsString(f).SetExactMatch(false); },
     "ABC",
     "(NAME LIKE 'ABC%')",
     {1, 2, 3}},
    {"prefix ignores case",
     "NAME",
     [](TFilter& f) { AsString(f).SetExactMatch(false); },
     "abcd",
     "(NAME LIKE 'abcd%')",
     {3}},
    {"prefix with the user's wildcard",
     "NAME",
     [](TFilter& f) { AsString(f).SetExactMatch(false); },
     "100%",
     "(NAME LIKE '100%%')",
     {8, 9}},
    {"unquoted number",
     "NUM",
     [](TFilter& f) { AsString(f).SetUseQuotes(false); },
     "42",
     "(NUM = 42)",
     {1}},
    {"unquoted negative number",
     "NUM",
     [](TFilter& f) { AsString(f).SetUseQuotes(false); },
     "-5",
     "(NUM = -5)",
     {4}},
    {"soundex",
     "NAME",
     [](TFilter& f) { AsString(f).SetUseSoundex(true); },
     "ABC",
     "(SOUNDEX(NAME) = SOUNDEX('ABC'))",
     {1, 2, 10}},
    {"soundex adds no wildcard",
     "NAME",
     [](TFilter& f) {
         // With soundex, turning exact match off adds no %. SOUNDEX('apse') equals that of ABC and
         // abc, but not of AbcDef, so rows 1, 2 and 10 are found.
         AsString(f).SetUseSoundex(true);
         AsString(f).SetExactMatch(false);
     },
     "apse",
     "(SOUNDEX(NAME) = SOUNDEX('apse'))",
     {1, 2, 10}},
    {"multiple values",
     "NUM",
     [](TFilter& f) { AsString(f).SetMultipleValues(true); },
     "1,2",
     "(NUM IN (1,2))",
     {2, 3}},
    {"multiple values with blanks and minus",
     "NUM",
     [](TFilter& f) { AsString(f).SetMultipleValues(true); },
     " 1, -5 ",
     "(NUM IN ( 1, -5 ))",
     {2, 4}},
    {"format mask",
     "NAME",
     [](TFilter& f) { AsString(f).SetFormatMask("%[VALUE]%"); },
     "BC",
     "(NAME LIKE '%BC%')",
     {1, 2, 3}},
    {"format mask of an empty value", "NAME",
     [](TFilter& f) {
         // The mask wraps even an empty value, giving LIKE '%', which matches every non-NULL name,
         // the empty one included.
         AsString(f).SetFormatMask("%[VALUE]%");
         AsString(f).SetExcludeIfEmpty(false);
     },
     "", "(NAME LIKE '%')", NamedRows},
    {"format mask ignores null options",
     "NAME",
     [](TFilter& f) {
         // Under a mask the null option is dropped, and the quote the value ends with is still
         // doubled.
         AsString(f).SetFormatMask("[VALUE]%");
         f.SetNullOption(fnoIsNull_Or);
     },
     "IT'",
     "(NAME LIKE 'IT''%')",
     {4, 5}},
    {"empty excluded", "NAME", Defaults, "", "", AllRows},
    {"empty included",
     "NAME",
     [](TFilter& f) { AsString(f).SetExcludeIfEmpty(false); },
     "",
     "((NAME = '') or (NAME IS NULL))",
     {6, 7}},
    {"empty included, unquoted",
     "NAME",
     [](TFilter& f) {
         // Without quotes there is no empty-text literal to compare with, so only IS NULL is
         // written, and only row 7 is found.
         AsString(f).SetExcludeIfEmpty(false);
         AsString(f).SetUseQuotes(false);
     },
     "",
     "(NAME IS NULL)",
     {7}},
    {"empty included, soundex", "NAME",
     [](TFilter& f) {
         // An empty soundex value becomes LIKE '%' or IS NULL, which together match every row.
         AsString(f).SetExcludeIfEmpty(false);
         AsString(f).SetUseSoundex(true);
     },
     "", "((NAME LIKE '%') OR (NAME IS NULL))", AllRows},
    {"empty prefix never included", "NAME",
     [](TFilter& f) {
         // In prefix mode an empty value writes no condition, even with exclude-if-empty turned
         // off.
         AsString(f).SetExcludeIfEmpty(false);
         AsString(f).SetExactMatch(false);
     },
     "", "", AllRows},
    {"prefix NOT",
     "NAME",
     [](TFilter& f) { f.SetFilterStrPrefix("NOT "); },
     "ABC",
     "(NOT NAME = 'ABC')",
     {3, 4, 5, 6, 8, 9, 10}},
    {"prefix NOT before LIKE",
     "NAME",
     [](TFilter& f) {
         // The prefix goes before the column, inside the parentheses. Row 3 is dropped by the
         // LIKE, and row 7 by the NULL rule.
         f.SetFilterStrPrefix("NOT ");
         AsString(f).SetExactMatch(false);
     },
     "ABC",
     "(NOT NAME LIKE 'ABC%')",
     {4, 5, 6, 8, 9, 10}},
    {"suffix",
     "NAME",
     [](TFilter& f) { f.SetFilterStrSuffix(" OR NUM = 4"); },
     "ABC",
     "(NAME = 'ABC' OR NUM = 4)",
     {1, 2, 8}},
    {"null option is null only",
     "NAME",
     [](TFilter& f) { f.SetNullOption(fnoIsNull_Only); },
     "ABC",
     "((NAME IS NULL))",
     {7}},
    {"null option is not null only", "NAME", [](TFilter& f) { f.SetNullOption(fnoIsNotNull_Only); },
     "ABC", "((NAME IS NOT NULL))", NamedRows},
    {"null option or null",
     "NAME",
     [](TFilter& f) { f.SetNullOption(fnoIsNull_Or); },
     "ABC",
     "((NAME = 'ABC' OR (NAME IS NULL)))",
     {1, 2, 7}},
    {"null option or not null", "NAME", [](TFilter& f) { f.SetNullOption(fnoIsNotNull_Or); }, "ABC",
     "((NAME = 'ABC' OR (NAME IS NOT NULL)))", NamedRows},
    {"null option with an empty excluded value", "NAME",
     [](TFilter& f) { f.SetNullOption(fnoIsNull_Only); }, "", "", AllRows},
};

// Each case builds a new filter, checks its text before it joins the list, then searches with it
// alone and removes it, so no case carries over to the next.
TEST_F(FilterSearch, StringConditions) {
    for (const TStringCase& c : StringCases) {
        SCOPED_TRACE(c.Name);
        auto* filter = new TStringFilter(c.Field, QString());
        c.Setup(*filter);
        filter->SetFieldString(c.Value);
        EXPECT_EQ(filter->FilterStr(), c.Condition);
        Only(filter);
        EXPECT_EQ(Search(), c.Found);
        List.Remove(filter);
    }
}

// The conditions of exact, prefix and soundex searches as written can be served by the column's
// search indexes on both engines (PostgreSQL is kept off full scans: the table is small).
TEST_F(FilterSearch, NameSearchesCanUseTheirIndexes) {
    // The planner settings take effect only on PostgreSQL; SQLite is checked with its plan as it
    // comes.
    const bool pg = Site.Engine() == TVqEngine::PostgreSQL;
    if (pg)
        Site.Exec("SET enable_seqscan = off");
    // PostgreSQL serves the prefix LIKE from a separate sx_filter_rows_name_like index, while
    // SQLite uses the same index for both the exact and the prefix search.
    const struct {
        TSetup Setup;
        const char* SQLiteIndex;
        const char* PostgreSQLIndex;
    } cases[] = {
        {Defaults, "sx_filter_rows_name", "sx_filter_rows_name"},
        {[](TFilter& f) { AsString(f).SetExactMatch(false); }, "sx_filter_rows_name",
         "sx_filter_rows_name_like"},
        {[](TFilter& f) { AsString(f).SetUseSoundex(true); }, "snx_filter_rows_name",
         "snx_filter_rows_name"},
    };
    for (const auto& c : cases) {
        TStringFilter filter(QStringLiteral("NAME"), QStringLiteral("abc"));
        c.Setup(filter);
        const QString plan = Plan("SELECT ID FROM FILTER_ROWS WHERE " + filter.FilterStr());
        // The \b word boundaries keep sx_filter_rows_name from matching inside
        // sx_filter_rows_name_like, because '_' is a word character. The match ignores case in how
        // each engine prints names.
        const QRegularExpression index(
            QStringLiteral("\\b%1\\b").arg(pg ? c.PostgreSQLIndex : c.SQLiteIndex),
            QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(index.match(plan).hasMatch()) << filter.FilterStr().toStdString() << "\n"
                                                  << plan.toStdString();
    }
}

// One date case: the range, the null option, the prefix, the expected text and the IDs found.
struct TDateCase {
    const char* Name;
    TDateRange Range;
    TVqFilterNullOptions NullOption;
    const char* Prefix;
    const char* Condition;
    QList<int> Found;
};

TEST_F(FilterSearch, DateConditionsUseIsoDatesWhateverTheUsersFormat) {
    // The short date format set here is M/d/yyyy, yet every expected literal is yyyy-MM-dd.
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    const TDateRange january{Day(2015, 1, 1), Day(2015, 1, 31)};
    // A missing start becomes 1899-12-30, so "end only" finds 2015-01-01 and 2014-12-31 (rows 1
    // and 5). A time on the end day is dropped. With no range, only the two Only options write a
    // condition.
    const TDateCase cases[] = {
        {"range",
         january,
         fnoIgnoreNulls,
         "",
         "(TDATE BETWEEN '2015-01-01' AND '2015-01-31')",
         {1, 2, 3, 8}},
        {"end only",
         {QDateTime(), Day(2015, 1, 1)},
         fnoIgnoreNulls,
         "",
         "(TDATE BETWEEN '1899-12-30' AND '2015-01-01')",
         {1, 5}},
        {"one day with a time",
         {Day(2015, 1, 15), Day(2015, 1, 15).addSecs(3600)},
         fnoIgnoreNulls,
         "",
         "(TDATE BETWEEN '2015-01-15' AND '2015-01-15')",
         {2}},
        {"prefix inside",
         january,
         fnoIgnoreNulls,
         "NOT ",
         "(NOT TDATE BETWEEN '2015-01-01' AND '2015-01-31')",
         {4, 5, 9, 10}},
        {"or null outside",
         january,
         fnoIsNull_Or,
         "",
         "((TDATE BETWEEN '2015-01-01' AND '2015-01-31') OR (TDATE IS NULL))",
         {1, 2, 3, 6, 7, 8}},
        {"or not null",
         january,
         fnoIsNotNull_Or,
         "",
         "((TDATE BETWEEN '2015-01-01' AND '2015-01-31') OR (TDATE IS NOT NULL))",
         {1, 2, 3, 4, 5, 8, 9, 10}},
        {"null only drops the range", january, fnoIsNull_Only, "", "(TDATE IS NULL)", {6, 7}},
        {"no range", {}, fnoIgnoreNulls, "", "", AllRows},
        {"no range, null only", {}, fnoIsNull_Only, "", "(TDATE IS NULL)", {6, 7}},
        {"no range, not null only",
         {},
         fnoIsNotNull_Only,
         "",
         "(TDATE IS NOT NULL)",
         {1, 2, 3, 4, 5, 8, 9, 10}},
        {"no range, or null", {}, fnoIsNull_Or, "", "", AllRows},
        {"no range, or not null", {}, fnoIsNotNull_Or, "", "", AllRows},
    };
    for (const TDateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds a new date filter, with its null option and prefix set before the text
        // is read.
        auto* filter = new TBaseDateRangeFilter(QStringLiteral("TDATE"), c.Range);
        filter->SetNullOption(c.NullOption);
        filter->SetFilterStrPrefix(c.Prefix);
        EXPECT_EQ(filter->FilterStr(), c.Condition);
        Only(filter);
        EXPECT_EQ(Search(), c.Found);
        List.Remove(filter);
    }
}

TSubQueryFilter* NameSubQuery(const QString& AValue) {
    // The SQL comment in the column text is carried verbatim into the condition, as the expected
    // strings show.
    auto* filter = new TSubQueryFilter(QStringLiteral("/*T2*/ID"));
    // &Where in the sub-query's SQL is replaced with the conditions of the sub-list's own filters.
    filter->SubQueryFilterList().SetSQL({QStringLiteral("SELECT ID FROM T2 WHERE &Where")});
    auto* name = new TStringFilter(QStringLiteral("NAME"), QString());
    // The name filter is a prefix match, so "ABC" becomes NAME LIKE 'ABC%' inside the sub-query.
    name->SetExactMatch(false);
    name->SetFieldString(AValue);
    filter->SubQueryFilterList().Add(name);
    return filter;
}

TEST_F(FilterSearch, SubQueryMatchesTheRowsOfItsFilters) {
    TSubQueryFilter& filter = Only(NameSubQuery(QStringLiteral("ABC")));
    // T2 rows abcd (ID 2) and ABC (ID 9) match LIKE 'ABC%' when case is ignored, so FILTER_ROWS 2
    // and 9 are found.
    EXPECT_EQ(filter.FilterStr(),
              "(/*T2*/ID = ANY (SELECT ID FROM T2 WHERE ((NAME LIKE 'ABC%'))))");
    EXPECT_EQ(Search(), QList<int>({2, 9}));

    // Without a condition of its own the sub-query gives none: every row is found.
    AsString(*filter.SubQueryFilterList().Items(0)).SetFieldString(QString());
    // With the only inner filter emptied, the sub-query has no SQL at all, so the outer filter
    // writes nothing rather than an unfiltered sub-query.
    EXPECT_EQ(filter.SubQueryFilterList().FinalSQL(), "");
    EXPECT_EQ(filter.FilterStr(), "");
    EXPECT_EQ(Search(), AllRows);
}

TEST_F(FilterSearch, SubQueryPlaceholderInAnyCaseAndOverSeveralLines) {
    TSubQueryFilter& filter = Only(NameSubQuery(QStringLiteral("XYZ")));
    // The placeholder is matched in any letter case and may appear more than once. The lines are
    // joined with \n, and blanks at both ends of the whole text are trimmed.
    filter.SubQueryFilterList().SetSQL({QStringLiteral("  SELECT ID FROM T2"),
                                        QStringLiteral("WHERE &WHERE AND ID IN"),
                                        QStringLiteral("(SELECT ID FROM T2 WHERE &where)  ")});
    EXPECT_EQ(filter.SubQueryFilterList().FinalSQL(),
              "SELECT ID FROM T2\nWHERE ((NAME LIKE 'XYZ%')) AND ID IN\n"
              "(SELECT ID FROM T2 WHERE ((NAME LIKE 'XYZ%')))");
    // T2 holds XYZ for IDs 4 and 10, so both sub-queries pick those rows.
    EXPECT_EQ(Search(), QList<int>({4, 10}));
}

// Two sub-queries of one tab join inside one group, as a property search sends them.
TEST_F(FilterSearch, SubQueriesOfOneGroup) {
    // The names filter keeps IDs 4 and 10. The statuses filter keeps T2 rows with NUM 108001 or
    // 108002, which are IDs 2, 9 and 4, so only 4 is common to both.
    auto* names = NameSubQuery(QStringLiteral("XYZ"));
    auto* statuses = new TSubQueryFilter(QStringLiteral("/*T2b*/ID"));
    statuses->SubQueryFilterList().SetSQL({QStringLiteral("SELECT ID FROM T2 WHERE &Where")});
    auto* status = new TStringFilter(QStringLiteral("NUM"), QString());
    status->SetMultipleValues(true);
    status->SetFieldString(QStringLiteral("108001, 108002"));
    statuses->SubQueryFilterList().Add(status);
    for (TSubQueryFilter* filter : {names, statuses}) {
        // The same group index puts both sub-queries in one parenthesised group, joined by AND.
        filter->SetGroupIndex(4);
        Only(filter);
    }
    EXPECT_EQ(List.FilterStr(),
              "((/*T2*/ID = ANY (SELECT ID FROM T2 WHERE ((NAME LIKE 'XYZ%')))) AND "
              "(/*T2b*/ID = ANY (SELECT ID FROM T2 WHERE ((NUM IN (108001, 108002))))))");
    EXPECT_EQ(Search(), QList<int>({4}));
}

// One case of how the list joins filters: group index, conjunction and enabled flag for filters a,
// b and c, then the expected text and IDs.
struct TListCase {
    const char* Name;
    int Groups[3];
    TVqFilterConjuction Conjunctions[3];
    bool Enabled[3];
    const char* Condition;
    QList<int> Found;
};

// Filters a (NUM = 42: row 1), b (NUM = 1: row 2) and c (NAME LIKE 'AB%': rows 1, 2, 3) joined
// by groups and conjunctions.
TEST_F(FilterSearch, ListJoinsGroupsAndConjunctions) {
    // Neighbouring filters with the same group index share one parenthesised group, so {0, 1, 0}
    // makes three groups. A group is joined to the one before by its first filter's conjunction.
    // Inside a group each filter brings its own word, except that the first filter's OR also joins
    // position 1. Once b is disabled that OR is lost, and a and c are joined by AND.
    const TListCase cases[] = {
        {"two groups",
         {0, 0, 1},
         {fcAnd, fcAnd, fcAnd},
         {true, true, true},
         "((NUM = 42) AND (NUM = 1)) AND ((NAME LIKE 'AB%'))",
         {}},
        {"last group by OR",
         {0, 0, 1},
         {fcAnd, fcAnd, fcOr},
         {true, true, true},
         "((NUM = 42) AND (NUM = 1)) OR ((NAME LIKE 'AB%'))",
         {1, 2, 3}},
        {"first filter's OR joins the second",
         {0, 0, 1},
         {fcOr, fcAnd, fcAnd},
         {true, true, true},
         "((NUM = 42) OR (NUM = 1)) AND ((NAME LIKE 'AB%'))",
         {1, 2}},
        {"first filter's OR reaches position 1 only",
         {0, 0, 0},
         {fcOr, fcAnd, fcAnd},
         {true, false, true},
         "((NUM = 42) AND (NAME LIKE 'AB%'))",
         {1}},
        {"one group by OR",
         {0, 0, 0},
         {fcAnd, fcOr, fcOr},
         {true, true, true},
         "((NUM = 42) OR (NUM = 1) OR (NAME LIKE 'AB%'))",
         {1, 2, 3}},
        {"a group that is not adjacent",
         {0, 1, 0},
         {fcAnd, fcAnd, fcAnd},
         {true, true, true},
         "((NUM = 42)) AND ((NUM = 1)) AND ((NAME LIKE 'AB%'))",
         {}},
        {"disabled filters skipped",
         {0, 0, 1},
         {fcAnd, fcAnd, fcAnd},
         {false, true, true},
         "((NUM = 1)) AND ((NAME LIKE 'AB%'))",
         {2}},
        {"none enabled", {0, 0, 0}, {fcAnd, fcAnd, fcAnd}, {false, false, false}, "1 = 1", AllRows},
    };
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new list for each case, bound to the fixture's query, so each case starts with no
        // filters.
        TFilterList list;
        list.SetDataSet(Query.get());
        const char* fields[] = {"NUM", "NUM", "NAME"};
        const char* values[] = {"42", "1", "AB"};
        for (int i = 0; i < 3; ++i) {
            auto* filter = new TStringFilter(fields[i], values[i]);
            // Only c is quoted and a prefix match; a and b compare NUM exactly, without quotes.
            filter->SetUseQuotes(i == 2);
            filter->SetExactMatch(i != 2);
            filter->SetGroupIndex(c.Groups[i]);
            filter->SetConjunction(c.Conjunctions[i]);
            filter->SetEnabled(c.Enabled[i]);
            list.Add(filter);
        }
        EXPECT_EQ(list.FilterStr(), c.Condition);
        // The found IDs are read from the query that ApplyFilter has just run.
        list.ApplyFilter();
        EXPECT_EQ(Ids(), c.Found);
    }
}

TEST(FilterList, WithoutConditionsTheBaseListIsEmptyAndTheSearchTakesAll) {
    TFilterList list;
    TSubQueryFilterList subList;
    // Each list gets an enabled filter with an empty value, which is excluded, and a filter with a
    // value that is never enabled. Neither adds a condition.
    for (TBaseFilterList* l : std::initializer_list<TBaseFilterList*>{&list, &subList}) {
        auto* empty = new TStringFilter(QStringLiteral("NAME"), QString());
        empty->SetEnabled(true);
        l->Add(empty);
        l->Add(new TStringFilter(QStringLiteral("NUM"), QStringLiteral("1")));
    }
    // The base and sub-query lists give empty text. The filter list's own FilterStr turns empty
    // into "1 = 1", or into the whole-data-set condition once one is set.
    EXPECT_EQ(subList.FilterStr(), "");
    EXPECT_EQ(list.TBaseFilterList::FilterStr(), "");
    EXPECT_EQ(list.FilterStr(), "1 = 1");
    list.SetEntireDataSetCondition(QStringLiteral("ID > 0"));
    EXPECT_EQ(list.FilterStr(), "ID > 0");
}

struct TFirstLineCase {
    const char* Name;
    const char* FirstLine;
    int Limit;
    const char* Result;
    int Count;
};

// A positive limit writes "TOP n " after an upper-cased SELECT and keeps the space that follows.
// An existing TOP is kept. A limit of zero or less removes "TOP n " with the space after it.
// RecordCount checks that the cap took effect.
TEST_F(FilterSearch, ApplyFilterCapsTheFirstLine) {
    const TFirstLineCase cases[] = {
        {"limit added", "SELECT ID FROM FILTER_ROWS", 1000, "SELECT TOP 1000  ID FROM FILTER_ROWS",
         10},
        {"small limit", "SELECT ID FROM FILTER_ROWS", 3, "SELECT TOP 3  ID FROM FILTER_ROWS", 3},
        {"lower case", "select ID FROM FILTER_ROWS", 2, "SELECT TOP 2  ID FROM FILTER_ROWS", 2},
        {"own limit kept", "SELECT TOP 4 ID FROM FILTER_ROWS", 1000,
         "SELECT TOP 4 ID FROM FILTER_ROWS", 4},
        {"no limit removes TOP", "SELECT TOP 1000  ID FROM FILTER_ROWS", 0,
         "SELECT  ID FROM FILTER_ROWS", 10},
        {"negative limit is none", "SELECT TOP 4 ID FROM FILTER_ROWS", -1,
         "SELECT ID FROM FILTER_ROWS", 10},
        {"no limit, no TOP", "SELECT ID FROM FILTER_ROWS", 0, "SELECT ID FROM FILTER_ROWS", 10},
    };
    for (const TFirstLineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Query->SetSQLLine(0, c.FirstLine);
        List.SetResultsLimit(c.Limit);
        List.ApplyFilter();
        EXPECT_EQ(Query->SQL().at(0), c.Result);
        EXPECT_EQ(Query->RecordCount(), c.Count);
    }
}

TEST_F(FilterSearch, ApplyFilterTwiceAddsOneTop) {
    // The WHERE line may be in any case and padded with blanks. The line after it is replaced
    // whatever it holds.
    Query->SetSQLText(
        QStringLiteral("SELECT ID, NAME\nFROM FILTER_ROWS\n  where  \nplaceholder\nORDER BY ID"));
    auto& filter = Only(new TStringFilter(QStringLiteral("NAME"), QStringLiteral("abc")));
    List.ApplyFilter();
    filter.SetFieldString(QStringLiteral("IT'S"));
    // A second search writes a second condition but keeps a single TOP. The new value's quote is
    // doubled, and rows 4 and 5 match when case is ignored.
    List.ApplyFilter();
    EXPECT_EQ(Query->SQL(), QStringList({"SELECT TOP 1000  ID, NAME", "FROM FILTER_ROWS",
                                         "  where  ", "((NAME = 'IT''S'))", "ORDER BY ID"}));
    EXPECT_EQ(Ids(), QList<int>({4, 5}));
}

TEST_F(FilterSearch, OpenEmptyDataSetGivesTheColumnsWithoutRows) {
    Query->SetSQLText(QStringLiteral("SELECT ID, NAME FROM FILTER_ROWS\nWHERE\n1 = 1"));
    Only(new TStringFilter(QStringLiteral("NAME"), QStringLiteral("ABC")));
    // An empty open writes "1 = 2" whatever the filters hold, then opens the query so its two
    // columns are known with no rows.
    List.OpenEmptyDataSet();
    EXPECT_EQ(Query->SQL(), QStringList({"SELECT ID, NAME FROM FILTER_ROWS", "WHERE", "1 = 2"}));
    EXPECT_TRUE(Query->Active());
    EXPECT_EQ(Query->RecordCount(), 0);
    EXPECT_EQ(Query->FieldCount(), 2);
}

TEST_F(FilterSearch, StatementWithoutItsWhereLineIsRefused) {
    // The first puts WHERE after SELECT on one line, and the second has no line after WHERE. The
    // third differs from the fixture's form only by the blanks before SELECT, and it is refused
    // too.
    const char* const statements[] = {
        "SELECT ID FROM FILTER_ROWS WHERE\n1 = 1",
        "SELECT ID FROM FILTER_ROWS\nWHERE",
        "  SELECT ID FROM FILTER_ROWS\nWHERE\n1 = 1",
    };
    for (const char* sql : statements) {
        Query->SetSQLText(sql);
        EXPECT_THROW(List.ApplyFilter(), EDatabaseError) << sql;
        // A refused statement leaves the SQL text as it was.
        EXPECT_EQ(Query->SQLText(), sql);
    }
    TFilterList unbound;
    // A list with no data set bound throws the same error type.
    EXPECT_THROW(unbound.ApplyFilter(), EDatabaseError);
}

TEST_F(FilterSearch, DatabaseErrorsReachTheCaller) {
    // An unknown column fails in the engine, and the error reaches the caller as EDatabaseError.
    Only(new TStringFilter(QStringLiteral("NO_SUCH_COLUMN"), QStringLiteral("X")));
    EXPECT_THROW(List.ApplyFilter(), EDatabaseError);
}

// Text that goes into SQL unquoted must be a list of numbers, and no value may hold a control
// character; anything else is refused before the query is touched.
TEST_F(FilterSearch, UnquotedTextMustBeANumberList) {
    // The refused unquoted values would close the IN list, add a statement, bring their own
    // quotes, leave an empty item, hold a decimal, or leave the list empty. A single unquoted
    // value must be an integer, even under prefix or soundex. Quoted text is refused only for a
    // control character: line breaks, a tab, the C1 next-line character or DEL.
    const struct {
        TSetup Setup;
        const char* Value;
        bool Valid;
    } cases[] = {
        {[](TFilter& f) { AsString(f).SetMultipleValues(true); }, "108001, 108002, 108003, 108004",
         true},
        {[](TFilter& f) { AsString(f).SetMultipleValues(true); }, "1) OR (1 = 1", false},
        {[](TFilter& f) { AsString(f).SetMultipleValues(true); }, "1;DELETE FROM T2", false},
        {[](TFilter& f) { AsString(f).SetMultipleValues(true); }, "'1'", false},
        {[](TFilter& f) { AsString(f).SetMultipleValues(true); }, "1,,2", false},
        {[](TFilter& f) { AsString(f).SetMultipleValues(true); }, "1.5", false},
        {[](TFilter& f) {
             AsString(f).SetMultipleValues(true);
             AsString(f).SetExcludeIfEmpty(false);
         },
         "", false},
        {[](TFilter& f) { AsString(f).SetUseQuotes(false); }, "-42", true},
        {[](TFilter& f) { AsString(f).SetUseQuotes(false); }, "42 OR 1 = 1", false},
        {[](TFilter& f) {
             AsString(f).SetUseQuotes(false);
             AsString(f).SetExactMatch(false);
         },
         "NUM", false},
        {[](TFilter& f) {
             AsString(f).SetUseQuotes(false);
             AsString(f).SetUseSoundex(true);
         },
         "NAME)", false},
        // Quoted text may hold anything printable, letters of any language included.
        {Defaults, "1) OR (1 = 1", true},
        {Defaults, "O'BRIEN; M\u00dcLLER", true},
        {Defaults, "X\n;DROP TABLE T2--", false},
        {Defaults, "X\r", false},
        {Defaults, "A\tB", false},
        {Defaults, "A\u0085B", false},
        {[](TFilter& f) { AsString(f).SetExactMatch(true); }, "X\x7f", false},
    };
    // This filter stays in the list for the search below. Each probe is checked on its own and
    // deleted without ever joining the list.
    auto& filter = Only(new TStringFilter(QStringLiteral("NUM"), QString()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        auto* probe = new TStringFilter(QStringLiteral("NUM"), QString());
        c.Setup(*probe);
        probe->SetFieldString(c.Value);
        // A refused value must also write no condition.
        EXPECT_EQ(probe->InvalidValue(), !c.Valid);
        if (!c.Valid) {
            EXPECT_EQ(probe->FilterStr(), "");
        }
        delete probe;
    }

    filter.SetMultipleValues(true);
    filter.SetFieldString(QStringLiteral("1) OR (1 = 1"));
    const QString before = Query->SQLText();
    // Validation runs before the SQL is rewritten: the message is fixed, the text is unchanged and
    // the query is left closed.
    try {
        List.ApplyFilter();
        ADD_FAILURE() << "searched with an invalid value";
    } catch (const EInvalidSearchValue& e) {
        EXPECT_EQ(e.Message(), "Invalid search value.");
    }
    EXPECT_EQ(Query->SQLText(), before);
    EXPECT_FALSE(Query->Active());

    // A disabled filter does not take part in the search.
    filter.SetEnabled(false);
    // Once its only offending filter is disabled, the list reports no invalid value and the search
    // finds every row.
    EXPECT_FALSE(List.InvalidValue());
    EXPECT_EQ(Search(), AllRows);
}

TEST_F(FilterSearch, InvalidValueInsideASubQueryStopsTheSearch) {
    TSubQueryFilter& filter = Only(NameSubQuery(QStringLiteral("ABC")));
    // The value would close the sub-query's IN list. It is enabled so that it takes part, making
    // the whole list invalid.
    auto* status = new TStringFilter(QStringLiteral("NUM"), QStringLiteral("0) OR (1 = 1"));
    status->SetMultipleValues(true);
    status->SetEnabled(true);
    filter.SubQueryFilterList().Add(status);
    EXPECT_TRUE(filter.InvalidValue());
    EXPECT_TRUE(List.InvalidValue());
    EXPECT_THROW(List.ApplyFilter(), EInvalidSearchValue);
    // The condition leaves the refused value out.
    EXPECT_EQ(filter.FilterStr(),
              "(/*T2*/ID = ANY (SELECT ID FROM T2 WHERE ((NAME LIKE 'ABC%'))))");
}

} // namespace
