#pragma once

#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h" // the connection type VqMSAccess.h returns

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// The search filters: one filter object per search field turns what the user typed into one SQL
// condition (in the program's SQL Server form, rewritten per engine when the statement runs); a
// filter list joins them, writes the result into the WHERE line of a query and opens it, gives a
// readable summary of the criteria, and saves and restores all entries as one state text.
//
// Values reach SQL as string literals quoted by QuotedStr. A value that goes in unquoted (a
// MultipleValues list for IN (...), or any value with UseQuotes off) must be a list of whole
// numbers (digits, blanks, commas, a leading minus); any other such value makes the filter give
// no condition, InvalidValue() report it, and TFilterList::ApplyFilter refuse to search with
// EInvalidSearchValue ("Invalid search value."), so an altered saved search cannot carry SQL.
// A value holding a control character (a pasted line break, a tab) is refused the same way.
//
// Dates: TDateRange holds date-times; a null QDateTime means "not set" (so does day zero,
// 1899-12-30 00:00, the old zero of the saved searches). SQL gets ISO literals ('2015-01-31'),
// the display text and summary use TVqFormatSettings::ShortDateFormat(), and the state text
// writes ISO dates and reads ISO or the short date format.
//
// Controls: the model holds none and builds without a user interface. A binder
// (utFilterBinder.h) shows filters in controls and copies values between them; while a filter
// is bound, it is the filter's TFilterView.

enum TVqFilterType { ftGroup, ftFilter, ftSearch };

// A set of filter kinds, written {ftFilter} or {ftFilter, ftSearch}.
class TSetofFilterType {
public:
    TSetofFilterType(std::initializer_list<TVqFilterType> ATypes);
    bool Contains(TVqFilterType AType) const { return (FBits >> AType) & 1u; }

private:
    unsigned FBits = 0;
};

enum TVqFilterNullOptions {
    fnoIgnoreNulls,
    fnoIsNull_Only,
    fnoIsNotNull_Only,
    fnoIsNull_Or,
    fnoIsNotNull_Or
};

enum TVqFilterConjuction { fcAnd, fcOr };

struct TDateRange {
    QDateTime FromDate; // null: not set
    QDateTime ToDate;   // null: not set
    bool operator==(const TDateRange&) const = default;
};

// A date of a range that is set: neither null nor day zero.
bool IsDateSet(const QDateTime& ADate);

// A state text value that cannot be read (a malformed Boolean or date).
class EFilterStateError : public EVqError {
public:
    using EVqError::EVqError;
};

// A search whose value may not be placed into SQL; the message is "Invalid search value.".
class EInvalidSearchValue : public EVqError {
public:
    EInvalidSearchValue();
};

class TFilter;
class TStringFilter;

// The controls that show a filter, as far as the filter needs them between two copies of the
// values: they are enabled with it, and a control may keep a setting for it.
class TFilterView {
public:
    // The filter is being destroyed; the view forgets it.
    virtual void FilterDestroyed(TFilter& AFilter) = 0;
    // The filter was enabled or disabled.
    virtual void EnabledChanged(TFilter& AFilter) = 0;
    // The soundex setting when a control keeps it (a check box several filters share).
    virtual std::optional<bool> UseSoundex(const TStringFilter& AFilter) const = 0;
    // Puts the setting into that control without its handlers seeing it; false when no
    // control keeps it.
    virtual bool SetUseSoundex(TStringFilter& AFilter, bool AValue) = 0;
    // The value as the filter's control shows it; none when no control shows it.
    virtual std::optional<QString> DisplayText(const TStringFilter& AFilter) const = 0;

protected:
    ~TFilterView() = default;
};

// The base of all filters: the condition on one field, its enabled state, and the state text.
class TFilter {
public:
    explicit TFilter(const QString& AFieldName);
    virtual ~TFilter();
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;

    // The SQL expression the condition is about; also the filter's key in the state text.
    const QString& FieldName() const { return FFieldName; }
    // The caption in the summary; setting it widens the process-wide title column.
    const QString& FieldTitle() const { return FFieldTitle; }
    void SetFieldTitle(const QString& AValue);
    // The longest title set so far; summary lines are aligned to it plus two.
    static int MaxTitleLength();

    // Only enabled filters contribute a condition; setting it marks the filter modified.
    virtual bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool AValue);
    bool DefaultEnabled() const { return FDefaultEnabled; }
    void SetDefaultEnabled(bool AValue) { FDefaultEnabled = AValue; }
    // Set by every change; clearing it takes the current values as the ones UndoChanges
    // returns to.
    virtual bool Modified() const { return FModified; }
    virtual void SetModified(bool AValue);
    TVqFilterNullOptions NullOption() const { return FNullOption; }
    void SetNullOption(TVqFilterNullOptions AValue) { FNullOption = AValue; }
    TVqFilterType FilterType() const { return FFilterType; }
    void SetFilterType(TVqFilterType AValue) { FFilterType = AValue; }
    // A masked filter keeps its value when the list resets all values.
    bool Mask() const { return FMask; }
    void SetMask(bool AValue) { FMask = AValue; }
    // Adjacent filters of one group are joined inside one pair of parentheses.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int AValue) { FGroupIndex = AValue; }
    // The operator in front of this filter's condition when the list joins conditions.
    TVqFilterConjuction Conjunction() const { return FConjunction; }
    void SetConjunction(TVqFilterConjuction AValue) { FConjunction = AValue; }
    // Text put just inside the condition's outer parentheses ("NOT " negates it).
    const QString& FilterStrPrefix() const { return FFilterStrPrefix; }
    void SetFilterStrPrefix(const QString& AValue) { FFilterStrPrefix = AValue; }
    const QString& FilterStrSuffix() const { return FFilterStrSuffix; }
    void SetFilterStrSuffix(const QString& AValue) { FFilterStrSuffix = AValue; }
    // The enabled state came from the user's check box or a restored state text.
    bool FilterInUse() const { return FFilterInUse; }
    void SetFilterInUse(bool AValue) { FFilterInUse = AValue; }
    // True while a state text is being applied.
    bool LoadingState() const { return FLoadingState; }
    // The controls showing the filter (not owned); null when it is shown nowhere.
    TFilterView* View() const { return FView; }
    void SetView(TFilterView* AValue) { FView = AValue; }

    // The SQL condition; empty when the filter contributes nothing.
    virtual QString FilterStr() const = 0;
    // The value would go into SQL unquoted and is not a list of numbers (see the top).
    virtual bool InvalidValue() const { return false; }
    // "name=value" items separated by U+001F.
    virtual QString StateStr() const;
    // Raises EFilterStateError on a malformed value; items applied before it stay applied.
    void SetStateStr(const QString& AValue);
    // One summary line (several for a sub-query); empty when nothing is set.
    virtual QString Summary() const = 0;
    // The value as shown to the user.
    virtual QString DisplayText() const { return QString(); }

    // Back to the values of the last SetModified(false); clears Modified.
    virtual void UndoChanges();
    virtual void ResetValue() = 0;
    void SetEnabledToDefault() { SetEnabled(FDefaultEnabled); }
    virtual void SetGroupsEnabledToDefault(const QList<int>& AGroups);

protected:
    // Applies one name=value item of a state text (names without regard to case); true when
    // the name was recognised.
    virtual bool ApplyStateValue(const QString& AName, const QString& AValue);
    // U+001F + AName + "=" + AValue, to append to the state text of the base.
    static QString StateItem(const QString& AName, const QString& AValue);
    // A Boolean of a state text: a number (0 false) or the words True and False.
    static bool StateBool(const QString& AValue);
    // The null option applied to a condition on this filter's field.
    QString ApplyNullOption(const QString& ACondition) const;
    // The title padded to the common width, ": " and the text.
    QString SummaryLine(const QString& ADisplayText) const;

private:
    QString FFieldName;
    QString FFieldTitle;
    bool FEnabled = false;
    bool FOldEnabled = false;
    bool FDefaultEnabled = true;
    bool FModified = false;
    TVqFilterNullOptions FNullOption = fnoIgnoreNulls;
    TVqFilterType FFilterType = ftFilter;
    bool FMask = false;
    int FGroupIndex = 0;
    TVqFilterConjuction FConjunction = fcAnd;
    QString FFilterStrPrefix, FFilterStrSuffix;
    bool FFilterInUse = false;
    bool FLoadingState = false;
    TFilterView* FView = nullptr;
};

// One text value compared with one column: equal, prefix (LIKE 'x%'), pattern, soundex or a
// list for IN (...).
class TStringFilter : public TFilter {
public:
    TStringFilter(const QString& AFieldName, const QString& ADefaultString);

    // The value searched for; setting it marks the filter modified.
    const QString& FieldString() const { return FFieldString; }
    void SetFieldString(const QString& AValue);
    const QString& DefaultString() const { return FDefaultString; }
    void SetDefaultString(const QString& AValue) { FDefaultString = AValue; }
    // False: a prefix match with LIKE and a trailing "%".
    bool ExactMatch() const { return FExactMatch; }
    void SetExactMatch(bool AValue) { FExactMatch = AValue; }
    bool UseQuotes() const { return FUseQuotes; }
    void SetUseQuotes(bool AValue) { FUseQuotes = AValue; }
    // The value is a comma list of numbers for IN (...).
    bool MultipleValues() const { return FMultipleValues; }
    void SetMultipleValues(bool AValue) { FMultipleValues = AValue; }
    // A LIKE pattern; "[VALUE]" in it stands for the value.
    const QString& FormatMask() const { return FFormatMask; }
    void SetFormatMask(const QString& AValue) { FFormatMask = AValue; }
    // While a control of the view keeps the setting, it is read from and written to there.
    bool UseSoundex() const;
    void SetUseSoundex(bool AValue);
    bool DefaultUseSoundex() const { return FDefaultUseSoundex; }
    void SetDefaultUseSoundex(bool AValue) { FDefaultUseSoundex = AValue; }
    // An empty value gives no condition.
    bool ExcludeIfEmpty() const { return FExcludeIfEmpty; }
    void SetExcludeIfEmpty(bool AValue) { FExcludeIfEmpty = AValue; }
    // The value is a key: a bound combo box gives and takes its current item's data instead of
    // its text.
    bool UseLookupValue() const { return FUseLookupValue; }
    void SetUseLookupValue(bool AValue) { FUseLookupValue = AValue; }
    // The summary's text when no control shows the value.
    const QString& DisplayValue() const { return FDisplayValue; }
    void SetDisplayValue(const QString& AValue) { FDisplayValue = AValue; }

    void SetModified(bool AValue) override;
    QString FilterStr() const override;
    bool InvalidValue() const override;
    QString StateStr() const override;
    QString Summary() const override;
    QString DisplayText() const override;
    void UndoChanges() override;
    void ResetValue() override;

protected:
    bool ApplyStateValue(const QString& AName, const QString& AValue) override;

private:
    // An empty value that gives neither a condition nor a summary line.
    bool LeftOut() const;
    // The condition inside its outer parentheses; AInvalid tells a value refused unquoted.
    QString Condition(bool& AInvalid) const;
    // The comparison of a value that may go into SQL as it is to be written.
    QString Comparison() const;

    QString FFieldString, FOldString, FDefaultString;
    bool FExactMatch = true;
    bool FUseQuotes = true;
    bool FMultipleValues = false;
    QString FFormatMask;
    bool FUseSoundex = false;
    bool FDefaultUseSoundex = false;
    bool FExcludeIfEmpty = true;
    bool FUseLookupValue = false;
    QString FDisplayValue;
};

// A date range compared with one column by BETWEEN. Every assignment of FieldDateRange keeps
// the range in order: when the start comes after the end, the end the user did not just change
// follows the one they changed (so a start alone gives a one-day range).
class TBaseDateRangeFilter : public TFilter {
public:
    TBaseDateRangeFilter(const QString& AFieldName, const TDateRange& ADefaultDateRange);
    // The default range is 1 January to 31 December of the current year.
    explicit TBaseDateRangeFilter(const QString& AFieldName);

    const TDateRange& DefaultDateRange() const { return FDefaultDateRange; }
    void SetDefaultDateRange(const TDateRange& AValue) { FDefaultDateRange = AValue; }
    const TDateRange& FieldDateRange() const { return FFieldDateRange; }
    void SetFieldDateRange(TDateRange AValue);

    void SetModified(bool AValue) override;
    QString FilterStr() const override;
    QString StateStr() const override;
    QString Summary() const override;
    // "Before d", "After d", "d" or "d1 to d2"; empty when no date is set.
    QString DisplayText() const override;
    void UndoChanges() override;
    void ResetValue() override;

protected:
    bool ApplyStateValue(const QString& AName, const QString& AValue) override;

private:
    TDateRange FFieldDateRange, FOldDateRange, FDefaultDateRange;
};

// The date range of a search field: a binder shows it in two date pickers, which only this
// kind of date filter is bound to.
class TDateRangeFilter : public TBaseDateRangeFilter {
public:
    using TBaseDateRangeFilter::TBaseDateRangeFilter;
};

// An owning list of filters that joins their conditions, summaries and state texts.
class TBaseFilterList {
public:
    TBaseFilterList();
    virtual ~TBaseFilterList();
    TBaseFilterList(const TBaseFilterList&) = delete;
    TBaseFilterList& operator=(const TBaseFilterList&) = delete;

    int Count() const { return int(FItems.size()); }
    TFilter* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    // Add and Insert take ownership; Remove frees the filter and returns its former index
    // (-1 when it is not in the list).
    int Add(TFilter* AFilter);
    int IndexOf(const TFilter* AFilter) const;
    void Insert(int AIndex, TFilter* AFilter);
    int Remove(TFilter* AFilter);

    // The conditions of the enabled filters joined by groups and conjunctions; empty when none
    // contributes.
    virtual QString FilterStr() const;
    // One entry (U+0002 name U+001F state U+0003) per enabled filter with a condition.
    QString StateStr() const;
    // Resets all ftFilter values, then restores each entry into the filter of its name;
    // unknown names and text outside entries are ignored. Raises EFilterStateError on a
    // malformed value.
    void SetStateStr(const QString& AValue);
    // The summary lines of the enabled filters, joined with CR LF.
    QString Summary() const;
    // The longest FieldTitle among enabled filters.
    int MaxFieldTitleWidth() const;
    bool Modified() const;
    void SetModified(bool AValue);
    bool Enabled() const;
    void SetEnabled(bool AValue);
    // An enabled filter holds a value that may not go into SQL.
    bool InvalidValue() const;

    // The first filter of that field name, without regard to case; null when there is none.
    TFilter* FindByFieldName(const QString& AFieldName) const;
    bool IsFiltered(TSetofFilterType ATypes) const;
    // ResetValue on every unmasked filter of those kinds, which is no longer in use.
    void ResetAllValues(TSetofFilterType ATypes);
    void UndoAllChanges();
    bool GetGroupsEnabled(const QList<int>& AGroups) const;
    void SetGroupsEnabled(const QList<int>& AGroups, bool AValue);
    void SetGroupsEnabledToDefault(const QList<int>& AGroups);
    void ResetGroupsValues(const QList<int>& AGroups);

private:
    std::vector<std::unique_ptr<TFilter>> FItems;
};

// The filters of a search over one query: ApplyFilter writes the condition into the line after
// the query's line "WHERE", caps the rows with TOP, and opens the query.
class TFilterList : public TBaseFilterList {
public:
    // The query searched (not owned). Its first line begins with SELECT and a line holding
    // only WHERE is followed by the line the condition goes into.
    TVqMSQuery* DataSet() const { return FDataSet; }
    void SetDataSet(TVqMSQuery* AValue) { FDataSet = AValue; }
    const QString& EntireDataSetCondition() const { return FEntireDataSetCondition; }
    void SetEntireDataSetCondition(const QString& AValue) { FEntireDataSetCondition = AValue; }
    const QString& EmptyDataSetCondition() const { return FEmptyDataSetCondition; }
    void SetEmptyDataSetCondition(const QString& AValue) { FEmptyDataSetCondition = AValue; }
    // The most rows a search returns; 0 or less: no limit.
    int ResultsLimit() const { return FResultsLimit; }
    void SetResultsLimit(int AValue) { FResultsLimit = AValue; }

    // The joined condition, or EntireDataSetCondition when there is none.
    QString FilterStr() const override;
    // Raises EInvalidSearchValue, leaving the query as it was, when an enabled filter holds a
    // value that may not go into SQL; database errors reach the caller.
    void ApplyFilter();
    // Opens the query with EmptyDataSetCondition: all columns, no rows.
    void OpenEmptyDataSet();

private:
    // Puts the condition into the WHERE line (and the limit into the first line) and opens.
    void OpenWith(const QString& ACondition, bool ALimitRows);

    QPointer<TVqMSQuery> FDataSet;
    QString FEntireDataSetCondition = QStringLiteral("1 = 1");
    QString FEmptyDataSetCondition = QStringLiteral("1 = 2");
    int FResultsLimit = 1000;
};

// The filters of a sub-query; "&Where" in its SQL stands for their condition.
class TSubQueryFilterList : public TBaseFilterList {
public:
    const QStringList& SQL() const { return FSQL; }
    void SetSQL(const QStringList& AValue) { FSQL = AValue; }
    // The SQL with the condition in place of every "&Where"; empty when there is no condition.
    QString FinalSQL() const;

private:
    QStringList FSQL;
};

// Matches its field against the rows of a sub-query filtered by its own filters: counts as
// enabled and modified when any of them is.
class TSubQueryFilter : public TFilter {
public:
    explicit TSubQueryFilter(const QString& AFieldName);

    TSubQueryFilterList& SubQueryFilterList() { return FSubQueryFilterList; }
    const TSubQueryFilterList& SubQueryFilterList() const { return FSubQueryFilterList; }

    bool Enabled() const override;
    // True sets each sub-filter to its default enabled state; false disables them all.
    void SetEnabled(bool AValue) override;
    bool Modified() const override;
    void SetModified(bool AValue) override;
    QString FilterStr() const override;
    bool InvalidValue() const override;
    QString StateStr() const override;
    QString Summary() const override;
    void UndoChanges() override;
    void ResetValue() override;
    void SetGroupsEnabledToDefault(const QList<int>& AGroups) override;

protected:
    bool ApplyStateValue(const QString& AName, const QString& AValue) override;

private:
    TSubQueryFilterList FSubQueryFilterList;
};
