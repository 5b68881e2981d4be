/*
 * Tests the filter objects by themselves, with no database and no control. A TFilterList holds
 * string, date-range and sub-query filters. StateStr writes each filter that takes part as a
 * framed entry of Name=Value items, and SetStateStr reads such text back: it sets the filters it
 * names, resets most of the others, and raises EFilterStateError on a malformed value. A
 * TShortDateFormat object changes how dates are read and shown while it exists, so tests create
 * one in scope before they read or display dates. Other tests cover range ordering, display text,
 * the aligned summary, undo and reset, and group operations on the list.
 */
#include "FilterFixture.h"
#include "QtPrinters.h"
#include "utFilter.h"

#include <gtest/gtest.h>

// The state text, the summary, the date range rules and the undo and reset operations: the
// side of the filters that needs neither a database nor a control.
//
// Summary lines are aligned to the longest title set in the process; no test here sets a title
// longer than "Owner Applied Number" (20 characters), so the column is known.

namespace {

// An entry is Start, the filter's field name, Sep, its items separated by Sep, then End. A
// sub-query nests whole entries inside its SubQueryFilterList value.
const QChar Start(0x0002), End(0x0003), Sep(0x001F);

// Builds a string filter that has no starting value to reset to, sets the given value and enables
// it, so each test only has to change what it is about.
TStringFilter* NewString(const QString& AField, const QString& AValue = QString()) {
    auto* filter = new TStringFilter(AField, QString());
    filter->SetFieldString(AValue);
    filter->SetEnabled(true);
    return filter;
}

// The filters of a small search: a prefix name with soundex, a date, a sub-query of two
// filters and a status list. The same list is built to write and to restore.
void BuildSearch(TFilterList& AList) {
    // A prefix match. With UseSoundex it becomes a SOUNDEX comparison, as the expected FilterStr
    // in the round-trip test shows.
    auto* name = NewString(QStringLiteral("NAME"));
    name->SetExactMatch(false);
    AList.Add(name);
    // An empty range takes no part until a test sets dates and enables the filter.
    AList.Add(new TBaseDateRangeFilter(QStringLiteral("TDATE"), TDateRange()));
    // The sub-filters are built with the plain constructor and are not enabled. Enabling the
    // sub-query later enables them through their default. The &Where in the statement receives the
    // sub-filters' condition.
    auto* items = new TSubQueryFilter(QStringLiteral("/*T2*/ID"));
    items->SubQueryFilterList().SetSQL({QStringLiteral("SELECT ID FROM T2 WHERE &Where")});
    items->SubQueryFilterList().Add(new TStringFilter(QStringLiteral("DESCRIPT"), QString()));
    items->SubQueryFilterList().Add(new TStringFilter(QStringLiteral("SERNO"), QString()));
    AList.Add(items);
    // It never gets a value, so it is the one filter of the four that is not in use after a round
    // trip.
    auto* status = new TStringFilter(QStringLiteral("STATUS"), QString());
    status->SetMultipleValues(true);
    AList.Add(status);
}

// Shows the order of the items and that booleans are written as 0 and 1.
TEST(FilterState, InexactStringFilterEntry) {
    TFilterList list;
    auto* filter = NewString(QStringLiteral("NAME"), QStringLiteral("ABC"));
    filter->SetExactMatch(false);
    list.Add(filter);
    EXPECT_EQ(list.StateStr(), Start + QStringLiteral("NAME") + Sep + QStringLiteral("Enabled=1") +
                                   Sep + QStringLiteral("FieldString=ABC") + Sep +
                                   QStringLiteral("UseSoundex=0") + End);
}

// The active M/d/yyyy format does not affect what is written. State text always uses yyyy-MM-dd,
// so it reads back under any user format.
TEST(FilterState, DatesAreWrittenInIso) {
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    TBaseDateRangeFilter filter(QStringLiteral("TDATE"), {Day(2015, 1, 1), Day(2015, 1, 31)});
    filter.SetEnabled(true);
    EXPECT_EQ(filter.StateStr(), QStringLiteral("Enabled=1") + Sep +
                                     QStringLiteral("FieldDateRange=2015-01-01,2015-01-31"));
    // With a null start only the comma and the end date remain, as in ",2015-01-31".
    filter.SetFieldDateRange({QDateTime(), Day(2015, 1, 31)});
    EXPECT_EQ(filter.StateStr(),
              QStringLiteral("Enabled=1") + Sep + QStringLiteral("FieldDateRange=,2015-01-31"));
}

// The sub-query writes Enabled=1 although it was never enabled itself, because its one sub-filter
// is enabled. The text ends with End twice: once for the inner NAME entry and once for the outer
// one.
TEST(FilterState, SubQueryEntryNestsItsFilters) {
    TFilterList list;
    auto* items = new TSubQueryFilter(QStringLiteral("/*T2*/ID"));
    items->SubQueryFilterList().SetSQL({QStringLiteral("SELECT ID FROM T2 WHERE &Where")});
    items->SubQueryFilterList().Add(NewString(QStringLiteral("NAME"), QStringLiteral("ABC")));
    list.Add(items);
    EXPECT_EQ(list.StateStr(), Start + QStringLiteral("/*T2*/ID") + Sep + "Enabled=1" + Sep +
                                   "SubQueryFilterList=" + Start + "NAME" + Sep + "Enabled=1" +
                                   Sep + "FieldString=ABC" + Sep + "UseSoundex=0" + End + End);
}

// Each filter here is left out for a different reason: an empty value, disabled, or an unquoted
// value the filter will not use. Nothing at all is written, not even framing.
TEST(FilterState, OnlyFiltersThatTakePartAreWritten) {
    TFilterList list;
    list.Add(NewString(QStringLiteral("EMPTY")));
    auto* disabled = NewString(QStringLiteral("DISABLED"), QStringLiteral("X"));
    disabled->SetEnabled(false);
    list.Add(disabled);
    auto* refused = NewString(QStringLiteral("REFUSED"), QStringLiteral("1 OR 1 = 1"));
    refused->SetUseQuotes(false);
    list.Add(refused);
    EXPECT_EQ(list.StateStr(), "");
}

// The source and target lists are built the same way, because entries are matched to filters by
// field name. The name value keeps its quote and its '=': the quote is doubled only in the SQL,
// and items are split at the first '=' only.
TEST(FilterState, RoundTripUnderAnotherDateFormat) {
    TFilterList source, target;
    BuildSearch(source);
    BuildSearch(target);
    // Items are indexed in BuildSearch's order: name, date, sub-query, status.
    auto& name = dynamic_cast<TStringFilter&>(*source.Items(0));
    name.SetFieldString(QStringLiteral("O'NEIL=X"));
    name.SetUseSoundex(true);
    auto& date = dynamic_cast<TBaseDateRangeFilter&>(*source.Items(1));
    date.SetFieldDateRange({Day(2015, 1, 1), Day(2015, 1, 31)});
    date.SetEnabled(true);
    auto& items = dynamic_cast<TSubQueryFilter&>(*source.Items(2));
    items.SetEnabled(true);
    dynamic_cast<TStringFilter&>(*items.SubQueryFilterList().Items(1))
        .SetFieldString(QStringLiteral("SN1"));

    QString state;
    {
        // The text is written under a day-first format. The block ends that format before the
        // target reads the text under a month-first one, so a wrong date would show up as a
        // changed range.
        const TShortDateFormat format(QStringLiteral("d.M.yyyy"));
        state = source.StateStr();
    }
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    // A search frame puts its page and mode in front; text outside entries is ignored.
    target.SetStateStr(QStringLiteral("01") + state);

    // Writing the restored list again gives the same text, so nothing was lost or added in the
    // restore.
    EXPECT_EQ(target.StateStr(), state);
    EXPECT_EQ(target.FilterStr(), source.FilterStr());
    EXPECT_EQ(target.FilterStr(), "((SOUNDEX(NAME) = SOUNDEX('O''NEIL=X')) AND "
                                  "(TDATE BETWEEN '2015-01-01' AND '2015-01-31') AND "
                                  "(/*T2*/ID = ANY (SELECT ID FROM T2 WHERE ((SERNO = 'SN1')))))");
    // Status had no value in the source, so it stays out of use in the target.
    const bool inUse[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target.Items(i)->FilterInUse(), inUse[i]) << i;
    // Sub-filters not in the text were reset by their list and keep the enabled state the
    // sub-query gave them.
    const auto& targetItems = dynamic_cast<TSubQueryFilter&>(*target.Items(2));
    // DESCRIPT does not appear in the text. The restore reset its value to empty but kept it
    // enabled, because enabling the sub-query had enabled it.
    EXPECT_TRUE(targetItems.SubQueryFilterList().Items(0)->Enabled());
    EXPECT_FALSE(targetItems.SubQueryFilterList().Items(0)->FilterInUse());
    EXPECT_TRUE(targetItems.SubQueryFilterList().Items(1)->FilterInUse());
}

// Filters that the text does not name are reset: their value is cleared and their enabled state is
// kept. Masked filters and ftSearch filters are not reset and keep their values.
TEST(FilterState, RestoringResetsTheValuesItDoesNotName) {
    TFilterList list;
    auto* named = NewString(QStringLiteral("NAME"), QStringLiteral("OLD"));
    auto* other = NewString(QStringLiteral("OTHER"), QStringLiteral("OLD"));
    auto* masked = NewString(QStringLiteral("MASKED"), QStringLiteral("KEPT"));
    masked->SetMask(true);
    auto* search = NewString(QStringLiteral("SEARCH"), QStringLiteral("KEPT"));
    search->SetFilterType(ftSearch);
    for (TFilter* filter : std::initializer_list<TFilter*>{named, other, masked, search})
        list.Add(filter);
    list.SetStateStr(Start + QStringLiteral("NAME") + Sep + "FieldString=NEW" + End);
    EXPECT_EQ(named->FieldString(), "NEW");
    EXPECT_EQ(other->FieldString(), "");
    EXPECT_TRUE(other->Enabled());
    EXPECT_EQ(masked->FieldString(), "KEPT");
    EXPECT_EQ(search->FieldString(), "KEPT");
}

// Names match case-insensitively. Entries for the same name all go to the first filter with that
// name, so "Name" overwrites "name" with TWO and the second NAME filter is reset. The unknown name
// and the entry without a separator are skipped, and OTHER is reset because no entry names it.
TEST(FilterState, UnknownNamesAndRepeatedEntries) {
    TFilterList list;
    auto* first = NewString(QStringLiteral("NAME"));
    auto* second = NewString(QStringLiteral("NAME"));
    list.Add(first);
    list.Add(second);
    auto* other = NewString(QStringLiteral("OTHER"), QStringLiteral("OLD"));
    list.Add(other);
    const auto entry = [](const QString& AName, const QString& AValue) {
        return Start + AName + Sep + QStringLiteral("FieldString=") + AValue + End;
    };
    list.SetStateStr(entry("NOPE", "X") + entry("name", "ONE") + entry("Name", "TWO") + Start +
                     QStringLiteral("NO SEPARATOR") + End);
    EXPECT_EQ(first->FieldString(), "TWO");
    EXPECT_TRUE(first->FilterInUse());
    EXPECT_EQ(second->FieldString(), "");
    EXPECT_FALSE(second->FilterInUse());
    EXPECT_EQ(other->FieldString(), "");
}

// Any nonzero number is true, including "2", "-1", and "0.0" read as zero. The words True and
// False match in any case. Item names are matched case-insensitively. Empty items, items without
// '=' and unknown names are ignored.
TEST(FilterState, ItemNamesAndBooleans) {
    const struct {
        const char* Value;
        bool Result;
    } booleans[] = {{"1", true},    {"0", false},   {"2", true},      {"-1", true},
                    {"0.0", false}, {"True", true}, {"FALSE", false}, {"true", true}};
    for (const auto& b : booleans) {
        TStringFilter filter(QStringLiteral("NAME"), QString());
        // Starting from the opposite value shows that each case really changes Enabled.
        filter.SetEnabled(!b.Result);
        filter.SetStateStr(QStringLiteral("enabled=") + b.Value + Sep + "fieldstring=a=b" + Sep +
                           "USESOUNDEX=" + b.Value + Sep + Sep + "no value" + Sep + "Other=1");
        EXPECT_EQ(filter.Enabled(), b.Result) << b.Value;
        EXPECT_EQ(filter.UseSoundex(), b.Result) << b.Value;
        EXPECT_EQ(filter.FieldString(), "a=b");
    }
    // A range with a single date and no comma is ignored without raising, so the old range stays.
    TBaseDateRangeFilter date(QStringLiteral("TDATE"), {Day(2015, 1, 1), Day(2015, 1, 2)});
    date.SetStateStr(QStringLiteral("FieldDateRange=2016-01-01"));
    EXPECT_EQ(date.FieldDateRange(), TDateRange({Day(2015, 1, 1), Day(2015, 1, 2)}));
}

// Each half of the range may be ISO or the active short format, and spaces around a date are
// trimmed. An empty first half gives a null start.
TEST(FilterState, ReadsIsoAndTheShortDateFormat) {
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    const struct {
        const char* Text;
        TDateRange Range;
    } cases[] = {
        {"2015-01-01,2015-01-31", {Day(2015, 1, 1), Day(2015, 1, 31)}},
        {"1/1/2015,1/31/2015", {Day(2015, 1, 1), Day(2015, 1, 31)}},
        {"1/1/2015, 2015-01-31 ", {Day(2015, 1, 1), Day(2015, 1, 31)}},
        {",2015-01-31", {QDateTime(), Day(2015, 1, 31)}},
    };
    for (const auto& c : cases) {
        TBaseDateRangeFilter filter(QStringLiteral("TDATE"), TDateRange());
        filter.SetStateStr(QStringLiteral("FieldDateRange=") + c.Text);
        EXPECT_EQ(filter.FieldDateRange(), c.Range) << c.Text;
    }
}

// A subclass that sees each item as it is applied.
class TWatchedFilter : public TStringFilter {
public:
    using TStringFilter::TStringFilter;
    // LoadingState() as seen at each item, in the order the items arrive.
    QList<bool> Loading;

protected:
    // Records the loading flag and then applies the item as a plain string filter would.
    bool ApplyStateValue(const QString& AName, const QString& AValue) override {
        Loading.append(LoadingState());
        return TStringFilter::ApplyStateValue(AName, AValue);
    }
};

// For each bad item, the NAME entry before it has already been applied and the AFTER entry is
// never reached. LoadingState was true for every item applied and is false again once the
// exception has left SetStateStr. The bad items are a non-numeric boolean, an empty boolean, month
// 31 and February 30.
TEST(FilterState, MalformedValuesRaiseAndKeepWhatWasApplied) {
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    const char* const bad[] = {"Enabled=yes", "Enabled=", "UseSoundex=on",
                               "FieldDateRange=31/31/2015,1/1/2015",
                               "FieldDateRange=2015-01-01,2015-02-30"};
    for (const char* item : bad) {
        TFilterList list;
        auto* watched = new TWatchedFilter(QStringLiteral("NAME"), QString());
        list.Add(watched);
        auto* date = new TBaseDateRangeFilter(QStringLiteral("TDATE"), TDateRange());
        list.Add(date);
        auto* after = NewString(QStringLiteral("AFTER"));
        list.Add(after);
        // Date items go into the TDATE entry so the date filter parses them. All other items go
        // into the NAME entry.
        const QString broken = QString::fromLatin1(item).startsWith(u"FieldDateRange")
                                   ? Start + QStringLiteral("TDATE") + Sep + item + End
                                   : Start + QStringLiteral("NAME") + Sep + item + End;
        const QString text = Start + QStringLiteral("NAME") + Sep + "FieldString=NEW" + End +
                             broken + Start + "AFTER" + Sep + "FieldString=LATER" + End;
        EXPECT_THROW(list.SetStateStr(text), EFilterStateError) << item;
        EXPECT_EQ(watched->FieldString(), "NEW") << item;
        EXPECT_EQ(after->FieldString(), "") << item;
        EXPECT_FALSE(watched->LoadingState());
        EXPECT_FALSE(watched->Loading.isEmpty());
        EXPECT_FALSE(watched->Loading.contains(false));
    }
}

// Both lists get NAME and NEXT, so the target's entries line up with the source's.
TEST(FilterState, AValueWithStructuringCharactersIsNotSaved) {
    TFilterList source, target;
    for (TFilterList* list : {&source, &target}) {
        list->Add(NewString(QStringLiteral("NAME")));
        list->Add(NewString(QStringLiteral("NEXT")));
    }
    dynamic_cast<TStringFilter&>(*source.Items(0))
        .SetFieldString(QStringLiteral("A") + Sep + "B" + Start + "C" + End + "D");
    dynamic_cast<TStringFilter&>(*source.Items(1)).SetFieldString(QStringLiteral("N"));
    // They are control characters, which no search value may hold; the state text leaves the
    // refused value out and the next entry stays whole.
    EXPECT_TRUE(source.InvalidValue());
    target.SetStateStr(source.StateStr());
    EXPECT_EQ(dynamic_cast<TStringFilter&>(*target.Items(0)).FieldString(), "");
    EXPECT_EQ(dynamic_cast<TStringFilter&>(*target.Items(1)).FieldString(), "N");
}

// One assignment case: the range the filter starts with, the range assigned, and the range that
// must result.
struct TRangeCase {
    const char* Name;
    TDateRange Old;
    TDateRange New;
    TDateRange Result;
};

// SetFieldDateRange keeps the start no later than the end. When the order is broken, the date that
// moved decides, and the start decides when both moved. For example, {d1,d10} assigned {d20,d10}
// gives {d20,d20}. A start with a null end on an empty range gives one day. Every assignment marks
// the filter modified.
TEST(DateRangeFilter, AssignmentKeepsTheRangeInOrder) {
    const QDateTime d1 = Day(2015, 1, 1), d10 = Day(2015, 1, 10), d20 = Day(2015, 1, 20),
                    d5 = Day(2015, 1, 5), d0 = Day(2014, 12, 1);
    const TRangeCase cases[] = {
        {"start of an empty range gives one day", {}, {d10, QDateTime()}, {d10, d10}},
        {"start moved past the end", {d1, d10}, {d20, d10}, {d20, d20}},
        {"end moved before the start", {d1, d10}, {d1, d0}, {d0, d0}},
        {"both moved, the start leads", {d1, d10}, {d20, d5}, {d20, d20}},
        {"in order is kept", {d1, d10}, {d5, d20}, {d5, d20}},
        {"one day is kept", {d1, d10}, {d5, d5}, {d5, d5}},
        {"cleared", {d1, d10}, {}, {}},
    };
    for (const TRangeCase& c : cases) {
        TBaseDateRangeFilter filter(QStringLiteral("TDATE"), c.Old);
        filter.SetFieldDateRange(c.New);
        EXPECT_EQ(filter.FieldDateRange(), c.Result) << c.Name;
        EXPECT_TRUE(filter.Modified()) << c.Name;
    }
}

// Without a range argument the filter covers January 1 to December 31 of the current year.
// ResetValue returns to that range, not to a range set later.
TEST(DateRangeFilter, DefaultRangeIsTheCurrentYear) {
    const int year = QDate::currentDate().year();
    TBaseDateRangeFilter filter(QStringLiteral("TDATE"));
    const TDateRange currentYear{Day(year, 1, 1), Day(year, 12, 31)};
    EXPECT_EQ(filter.DefaultDateRange(), currentYear);
    EXPECT_EQ(filter.FieldDateRange(), currentYear);
    filter.SetFieldDateRange({Day(2015, 1, 1), Day(2015, 1, 1)});
    filter.ResetValue();
    EXPECT_EQ(filter.FieldDateRange(), currentYear);
}

// An empty range shows nothing. A null start, or 1899-12-30, shows "Before" the end. An end of
// 9999-12-31 23:59:59 shows "After" the start, but 9999-12-31 at midnight counts as a real end.
// Two times on the same day show a single date.
TEST(DateRangeFilter, DisplayTextInTheUsersFormat) {
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    const struct {
        TDateRange Range;
        const char* Text;
    } cases[] = {
        {{}, ""},
        {{QDateTime(), Day(2015, 1, 31)}, "Before 1/31/2015"},
        {{Day(1899, 12, 30), Day(2015, 1, 31)}, "Before 1/31/2015"},
        {{Day(2015, 1, 1), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))}, "After 1/1/2015"},
        {{Day(2015, 1, 1), Day(9999, 12, 31)}, "1/1/2015 to 12/31/9999"},
        {{Day(2015, 1, 5), Day(2015, 1, 5).addSecs(18 * 3600)}, "1/5/2015"},
        {{Day(2015, 1, 1), Day(2015, 1, 31)}, "1/1/2015 to 1/31/2015"},
    };
    for (const auto& c : cases) {
        TBaseDateRangeFilter filter(QStringLiteral("TDATE"), c.Range);
        EXPECT_EQ(filter.DisplayText(), c.Text);
    }
}

// The summary lists only filters in use that have a title, as "title padded to MaxTitleLength + 2
// characters, then ': ' and the display text", with lines joined by CRLF. Blank is left out
// because it is empty. Nulls is included with empty text because ExcludeIfEmpty is false. Off is
// left out because it is disabled. The sub-query adds its sub-filter's line.
TEST(FilterSummary, TitlesAreAlignedToTheLongestTitle) {
    const TShortDateFormat format(QStringLiteral("M/d/yyyy"));
    TFilterList list;
    auto* name = NewString(QStringLiteral("LName"), QStringLiteral("ABC"));
    name->SetFieldTitle(QStringLiteral("Last Name"));
    name->SetUseSoundex(true);
    name->SetDisplayValue(QStringLiteral("ABC"));
    list.Add(name);
    auto* oan = NewString(QStringLiteral("OAN"), QStringLiteral("7"));
    oan->SetFieldTitle(QStringLiteral("Owner Applied Number"));
    oan->SetDisplayValue(QStringLiteral("7"));
    list.Add(oan);
    auto* date =
        new TBaseDateRangeFilter(QStringLiteral("TRANSDATE"), {Day(2015, 1, 1), Day(2015, 1, 31)});
    date->SetFieldTitle(QStringLiteral("Date of Transaction"));
    date->SetEnabled(true);
    list.Add(date);
    auto* blank = NewString(QStringLiteral("EMPTY"));
    blank->SetFieldTitle(QStringLiteral("Empty"));
    list.Add(blank);
    auto* nulls = NewString(QStringLiteral("NULLS"));
    nulls->SetFieldTitle(QStringLiteral("Nulls"));
    nulls->SetExcludeIfEmpty(false);
    list.Add(nulls);
    auto* off = NewString(QStringLiteral("OFF"), QStringLiteral("X"));
    off->SetFieldTitle(QStringLiteral("Off"));
    off->SetEnabled(false);
    list.Add(off);
    auto* items = new TSubQueryFilter(QStringLiteral("/*T2*/ID"));
    auto* serial = NewString(QStringLiteral("SERNO"), QStringLiteral("S1"));
    serial->SetFieldTitle(QStringLiteral("Serial Number"));
    serial->SetDisplayValue(QStringLiteral("S1"));
    items->SubQueryFilterList().Add(serial);
    list.Add(items);
    // Titles from the constructor do not widen the column.
    auto* untitled = NewString(QStringLiteral("A_FIELD_NAME_OF_24_CHARS"), QStringLiteral("v"));
    untitled->SetDisplayValue(QStringLiteral("v"));
    list.Add(untitled);

    // The column width comes from the longest title set anywhere in the process. ASSERT stops the
    // test here rather than checking against the wrong width.
    ASSERT_EQ(TFilter::MaxTitleLength(), 20);
    // "Last Name" is 9 characters plus 13 spaces, which makes 22 = 20 + 2. Soundex adds "
    // (soundex)" after the value.
    EXPECT_EQ(name->Summary(), "Last Name" + QString(13, u' ') + ": ABC (soundex)");
    const auto line = [](const char* ATitle, const char* AText) {
        return QString::fromLatin1(ATitle).leftJustified(22) + QStringLiteral(": ") + AText;
    };
    EXPECT_EQ(list.Summary(),
              QStringList({line("Last Name", "ABC (soundex)"), line("Owner Applied Number", "7"),
                           line("Date of Transaction", "1/1/2015 to 1/31/2015"), line("Nulls", ""),
                           line("Serial Number", "S1"), "A_FIELD_NAME_OF_24_CHARS: v"})
                  .join("\r\n"));
    // The width counts field names as well as titles, but only of enabled filters: 24 from the
    // untitled field, and 20 once it is disabled.
    EXPECT_EQ(list.MaxFieldTitleWidth(), 24);
    untitled->SetEnabled(false);
    EXPECT_EQ(list.MaxFieldTitleWidth(), 20);
}

// UndoChanges goes back to the value and the enabled state at the last SetModified(false), and
// clears Modified. Text returns to "A" and enabled. Date returns to its 2016 range and disabled,
// since it was never enabled.
TEST(FilterLifecycle, UndoReturnsToTheLastClearedState) {
    TStringFilter text(QStringLiteral("NAME"), QStringLiteral("DEF"));
    TBaseDateRangeFilter date(QStringLiteral("TDATE"), {Day(2015, 1, 1), Day(2015, 1, 2)});
    // The value given to the constructor does not count as a change.
    EXPECT_FALSE(text.Modified());
    text.SetFieldString(QStringLiteral("A"));
    text.SetEnabled(true);
    date.SetFieldDateRange({Day(2016, 1, 1), Day(2016, 1, 2)});
    EXPECT_TRUE(text.Modified());
    text.SetModified(false);
    date.SetModified(false);
    text.SetFieldString(QStringLiteral("B"));
    text.SetEnabled(false);
    date.SetFieldDateRange({});
    date.SetEnabled(true);
    text.UndoChanges();
    date.UndoChanges();
    EXPECT_EQ(text.FieldString(), "A");
    EXPECT_TRUE(text.Enabled());
    EXPECT_FALSE(text.Modified());
    EXPECT_EQ(date.FieldDateRange(), TDateRange({Day(2016, 1, 1), Day(2016, 1, 2)}));
    EXPECT_FALSE(date.Enabled());
    EXPECT_FALSE(date.Modified());
}

// A sub-query is enabled only while one of its sub-filters is, and it is modified whenever one of
// them is. SetEnabled, SetModified, UndoChanges and ResetValue are passed on to the sub-filters.
// SetEnabled(true) turns on only the sub-filters whose default is enabled.
TEST(FilterLifecycle, SubQueryFollowsItsFilters) {
    TSubQueryFilter items(QStringLiteral("/*T2*/ID"));
    auto* description = new TStringFilter(QStringLiteral("DESCRIPT"), QStringLiteral("RING"));
    auto* serial = new TStringFilter(QStringLiteral("SERNO"), QString());
    serial->SetDefaultEnabled(false);
    serial->SetGroupIndex(7);
    items.SubQueryFilterList().Add(description);
    items.SubQueryFilterList().Add(serial);
    // Neither sub-filter is enabled yet, so the sub-query reports itself disabled.
    EXPECT_FALSE(items.Enabled());
    EXPECT_FALSE(items.Modified());

    items.SetEnabled(true);
    EXPECT_TRUE(items.Enabled());
    EXPECT_TRUE(description->Enabled());
    EXPECT_FALSE(serial->Enabled());
    EXPECT_TRUE(items.Modified());

    items.SetModified(false);
    EXPECT_FALSE(description->Modified());
    description->SetFieldString(QStringLiteral("WATCH"));
    EXPECT_TRUE(items.Modified());
    items.SetEnabled(false);
    EXPECT_FALSE(description->Enabled());
    items.UndoChanges();
    EXPECT_EQ(description->FieldString(), "RING");
    EXPECT_TRUE(description->Enabled());
    EXPECT_FALSE(items.Modified());

    description->SetFieldString(QStringLiteral("WATCH"));
    items.ResetValue();
    EXPECT_EQ(description->FieldString(), "RING");

    // The group call reaches sub-filters of the groups named, not the others.
    serial->SetDefaultEnabled(true);
    description->SetEnabled(false);
    // Only serial is in group 7, so description stays disabled even though its default is enabled.
    items.SetGroupsEnabledToDefault({7});
    EXPECT_TRUE(serial->Enabled());
    EXPECT_FALSE(description->Enabled());
}

// A is in group 0, since it has no group set, B is in group 1 and C is in group 2. C is also an
// ftSearch filter with a disabled default. All three are marked in use by hand before being added.
TEST(FilterList, ResetsGroupsAndKinds) {
    TFilterList list;
    auto* a = NewString(QStringLiteral("A"), QStringLiteral("1"));
    auto* b = NewString(QStringLiteral("B"), QStringLiteral("2"));
    b->SetGroupIndex(1);
    b->SetDefaultUseSoundex(true);
    auto* c = NewString(QStringLiteral("C"), QStringLiteral("3"));
    c->SetGroupIndex(2);
    c->SetFilterType(ftSearch);
    c->SetDefaultEnabled(false);
    for (TStringFilter* filter : {a, b, c}) {
        filter->SetFilterInUse(true);
        list.Add(filter);
    }

    EXPECT_TRUE(list.IsFiltered({ftSearch}));
    EXPECT_FALSE(list.IsFiltered({ftGroup}));
    // True because some filter in the named groups is enabled. Group 5 has no filters and does not
    // make the result false.
    EXPECT_TRUE(list.GetGroupsEnabled({5, 1}));
    list.SetGroupsEnabled({0, 1}, false);
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(list.GetGroupsEnabled({0, 1}));
    // The list still reports enabled because C, in group 2, is.
    EXPECT_TRUE(list.Enabled());

    // A group reset clears B's value and restores its default soundex, but leaves FilterInUse as
    // it was set.
    list.ResetGroupsValues({1});
    EXPECT_EQ(b->FieldString(), "");
    EXPECT_TRUE(b->UseSoundex());
    EXPECT_TRUE(b->FilterInUse());
    EXPECT_EQ(a->FieldString(), "1");

    // ResetAllValues reaches only the kinds it is given. It clears A and takes it out of use,
    // while the ftSearch filter C keeps its value until ftSearch is named too. The reset keeps C
    // enabled.
    list.ResetAllValues({ftFilter});
    EXPECT_EQ(a->FieldString(), "");
    EXPECT_FALSE(a->FilterInUse());
    EXPECT_EQ(c->FieldString(), "3");
    EXPECT_TRUE(c->FilterInUse());
    list.ResetAllValues({ftFilter, ftSearch});
    EXPECT_EQ(c->FieldString(), "");
    EXPECT_TRUE(c->Enabled());

    // Only groups 0 and 2 return to their defaults: A on, C off. B, in group 1, stays disabled
    // from the earlier call.
    list.SetGroupsEnabledToDefault({0, 2});
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(c->Enabled());

    list.SetEnabled(true);
    EXPECT_TRUE(b->Enabled() && c->Enabled());
    list.SetModified(false);
    EXPECT_FALSE(list.Modified());
    b->SetFieldString(QStringLiteral("X"));
    EXPECT_TRUE(list.Modified());
    // Undo goes back to the state at SetModified(false), when B was empty.
    list.UndoAllChanges();
    EXPECT_EQ(b->FieldString(), "");
}

// Add returns the new index and Insert shifts the later filters along. FilterStr joins the
// conditions in list order. FindByFieldName ignores case and gives nullptr when nothing matches.
// Remove returns the index the filter had.
TEST(FilterList, KeepsItsFiltersInOrder) {
    TFilterList list;
    auto* a = NewString(QStringLiteral("A"), QStringLiteral("1"));
    auto* b = NewString(QStringLiteral("B"), QStringLiteral("2"));
    auto* c = NewString(QStringLiteral("C"), QStringLiteral("3"));
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(c), 1);
    list.Insert(1, b);
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.FilterStr(), "((A = '1') AND (B = '2') AND (C = '3'))");
    EXPECT_EQ(list.FindByFieldName(QStringLiteral("c")), c);
    EXPECT_EQ(list.FindByFieldName(QStringLiteral("D")), nullptr);
    EXPECT_EQ(list.Remove(b), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(b), -1);
    EXPECT_EQ(list.FilterStr(), "((A = '1') AND (C = '3'))");
}

} // namespace
