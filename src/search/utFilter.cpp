/*
 * Builds SQL conditions from search filters, and writes and reads their settings as a state text.
 * Each filter turns its value into one bracketed condition; TBaseFilterList joins the enabled ones
 * with AND or OR and brackets them by group index; TFilterList puts the result on the line after
 * WHERE in its dataset's statement before opening it. The state text nests: a list's entries sit
 * between start and end characters, each holding the field name and then name=value items split by
 * a separator, and a sub-query filter's whole list state can be one such value. SetModified(false)
 * records the current values as the ones UndoChanges returns to. A view attached to a filter may
 * keep its soundex setting and display text in place of the filter.
 */
#include "utFilter.h"

#include "VqFormat.h"
#include "VqSqlClauses.h"
#include "VqSqlText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <algorithm>

namespace {

// The control characters of the state text.
constexpr QChar EntryStart(0x0002);
// Start and end of one entry. Entries may nest, so the readers below count depth.
constexpr QChar EntryEnd(0x0003);
// Splits the name=value items of an entry. A separator inside a nested entry belongs to that
// entry.
constexpr QChar ItemSeparator(0x001F);

const QString CrLf = QStringLiteral("\r\n");

// The longest field title ever set on any filter, shared by all filters. It only grows, and
// SummaryLine pads to it.
int& MaxTitle() {
    static int length = 0;
    return length;
}

// Day zero of the old saved searches' dates, which stood for "no date".
const QDateTime& DayZero() {
    static const QDateTime day(QDate(1899, 12, 30), QTime(0, 0));
    return day;
}

// An unset date compares as day zero, so ranges order and compare the same way whether a date
// was never set or restored as day zero.
QDateTime Effective(const QDateTime& ADate) {
    return ADate.isValid() ? ADate : DayZero();
}

// The last moment of 31 December 9999: a range ending there is open at the end.
bool IsOpenEnd(const QDateTime& ADate) {
    static const QDateTime end(QDate(9999, 12, 31), QTime(23, 59, 59));
    // A date at or after that moment counts as open, so any later date does too.
    return Effective(ADate) >= end;
}

QString SqlDate(const QDateTime& ADate) {
    // Keeps the date only, drops the time, and writes it quoted in ISO form; an unset date becomes
    // day zero.
    return QuotedStr(Effective(ADate).date().toString(Qt::ISODate));
}

QString ShownDate(const QDateTime& ADate) {
    return DateToStr(Effective(ADate).date());
}

QString StateDate(const QDateTime& ADate) {
    // An unset date is written as nothing, which ReadStateDate reads back as unset.
    return IsDateSet(ADate) ? ADate.date().toString(Qt::ISODate) : QString();
}

// ISO first, which the state text is written in, then the user's short date format, which
// searches saved before were written in.
QDateTime ReadStateDate(const QString& AText) {
    const QString text = AText.trimmed();
    // An empty or blank text gives an invalid date, which means unset.
    if (text.isEmpty())
        return QDateTime();
    const QDateTime iso = IsoToDateTime(text);
    if (iso.isValid())
        return iso;
    const QDate local = QLocale::c().toDate(text, TVqFormatSettings::ShortDateFormat());
    // A text that neither form can read throws EFilterStateError, so a bad saved search fails
    // instead of loading a wrong range.
    if (!local.isValid())
        throw EFilterStateError(QStringLiteral("'%1' is not a valid date").arg(AText));
    return QDateTime(local, QTime(0, 0));
}

// The state text split at the item separators outside nested entries; empty items dropped.
QStringList StateItems(const QString& AText) {
    QStringList items;
    QString item;
    // Depth counts the open entries, so a separator inside a nested list's state stays in the
    // current item. An end with no open entry is kept as a plain character, and depth never goes
    // below zero.
    int depth = 0;
    for (const QChar c : AText) {
        if (c == ItemSeparator && depth == 0) {
            // Consecutive separators, and the separator that starts each StateItem, give empty
            // items, which are skipped.
            if (!item.isEmpty())
                items.append(item);
            item.clear();
            continue;
        }
        if (c == EntryStart)
            ++depth;
        else if (c == EntryEnd && depth > 0)
            --depth;
        item += c;
    }
    if (!item.isEmpty())
        items.append(item);
    return items;
}

// The outermost entries of a list's state text, without their start and end characters.
QStringList StateEntries(const QString& AText) {
    QStringList entries;
    QString entry;
    int depth = 0;
    for (const QChar c : AText) {
        // Only an outermost start opens a new entry. Inner starts and ends stay in the entry text,
        // for the nested list to parse.
        if (c == EntryStart && ++depth == 1) {
            entry.clear();
            continue;
        }
        if (c == EntryEnd && depth > 0 && --depth == 0) {
            // Text outside any entry is dropped, and an entry whose end never comes is not added.
            entries.append(entry);
            continue;
        }
        if (depth > 0)
            entry += c;
    }
    return entries;
}

// A value kept in a state text loses the characters that structure the text.
QString StateValue(QString AValue) {
    // FieldString is written through this, so a typed value cannot open, close or split an entry.
    AValue.remove(EntryStart);
    AValue.remove(EntryEnd);
    AValue.remove(ItemSeparator);
    return AValue;
}

bool InGroups(const TFilter& AFilter, const QList<int>& AGroups) {
    return AGroups.contains(AFilter.GroupIndex());
}

// "WHERE" alone on a line.
int WhereLine(const QStringList& ALines) {
    // Gives the index of the first such line, or -1 when there is none.
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines[i].trimmed().compare(u"WHERE", Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The first line of a statement with the row limit in force: "SELECT TOP n " in front of the
// rest of an uncapped line; a capped line loses its TOP n when there is no limit.
QString LimitedFirstLine(const QString& ALine, int ALimit) {
    static const QRegularExpression Capped(QStringLiteral("^SELECT\\s+TOP\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Top(QStringLiteral("^(SELECT\\s+)TOP\\s+\\d+ ?"),
                                        QRegularExpression::CaseInsensitiveOption);
    // A line that already carries TOP keeps its own n when there is a limit. The new limit is
    // written only on a line that has none.
    if (Capped.match(ALine).hasMatch()) {
        if (ALimit > 0)
            return ALine;
        QString line = ALine;
        // With no limit, "SELECT TOP 50 Name" loses "TOP 50 " and becomes "SELECT Name".
        return line.replace(Top, QStringLiteral("\\1"));
    }
    if (ALimit <= 0)
        return ALine;
    // The line from its seventh character on follows the new prefix, so "SELECT Name" with a limit
    // of 50 ends up with TOP 50 between SELECT and Name.
    return QStringLiteral("SELECT TOP ") + QString::number(ALimit) + u' ' + ALine.mid(6);
}

} // namespace

bool IsDateSet(const QDateTime& ADate) {
    // Both an invalid date and day zero count as unset.
    return Effective(ADate) != DayZero();
}

TSetofFilterType::TSetofFilterType(std::initializer_list<TVqFilterType> ATypes) {
    // Each type's value is the position of its bit.
    for (const TVqFilterType type : ATypes)
        FBits |= 1u << type;
}

EInvalidSearchValue::EInvalidSearchValue() : EVqError(QStringLiteral("Invalid search value.")) {}

// TFilter

TFilter::TFilter(const QString& AFieldName) : FFieldName(AFieldName), FFieldTitle(AFieldName) {}

TFilter::~TFilter() {
    // The view is told before the filter is gone.
    if (FView)
        FView->FilterDestroyed(*this);
}

void TFilter::SetFieldTitle(const QString& AValue) {
    FFieldTitle = AValue;
    // The maximum is never lowered, not even when a filter is destroyed, so summaries keep one
    // column width for the whole run.
    MaxTitle() = std::max(MaxTitle(), int(AValue.size()));
}

int TFilter::MaxTitleLength() {
    return MaxTitle();
}

void TFilter::SetEnabled(bool AValue) {
    FEnabled = AValue;
    // Any set of the enabled state, even to the same value, marks the filter modified. The view
    // hears of it after that.
    SetModified(true);
    if (FView)
        FView->EnabledChanged(*this);
}

void TFilter::SetModified(bool AValue) {
    FModified = AValue;
    // Clearing the flag makes the current state the one UndoChanges returns to. Subclasses do the
    // same for their values.
    if (!AValue)
        FOldEnabled = FEnabled;
}

QString TFilter::StateStr() const {
    // Has no leading separator; each StateItem a subclass adds brings its own.
    return QStringLiteral("Enabled=") + (Enabled() ? u'1' : u'0');
}

void TFilter::SetStateStr(const QString& AValue) {
    // Set for the whole load and put back even when an item throws.
    const QScopedValueRollback<bool> loading(FLoadingState, true);
    for (const QString& item : StateItems(AValue)) {
        // Splits at the first '=', so a value may itself hold '='. Items with no name before the
        // '=' are skipped, and ApplyStateValue returns false for names it does not know.
        const int equals = item.indexOf(u'=');
        if (equals > 0)
            ApplyStateValue(item.left(equals), item.mid(equals + 1));
    }
}

bool TFilter::ApplyStateValue(const QString& AName, const QString& AValue) {
    // Returns false for names it does not know, so each subclass handles its own names and passes
    // the rest down.
    if (AName.compare(u"ENABLED", Qt::CaseInsensitive) != 0)
        return false;
    SetEnabled(StateBool(AValue));
    return true;
}

QString TFilter::StateItem(const QString& AName, const QString& AValue) {
    return ItemSeparator + AName + u'=' + AValue;
}

bool TFilter::StateBool(const QString& AValue) {
    try {
        return StrToBool(AValue);
    } catch (const EVqError& e) {
        // A bad boolean surfaces as EFilterStateError, like a bad date.
        throw EFilterStateError(e.Message());
    }
}

QString TFilter::ApplyNullOption(const QString& ACondition) const {
    // The Only options replace the condition with a null test. The Or options widen a non-empty
    // condition: with condition "X = 1" on field F, fnoIsNull_Or gives "(X = 1 OR (F IS NULL))".
    // An empty condition stays empty under the Or options.
    switch (FNullOption) {
    case fnoIgnoreNulls:
        break;
    case fnoIsNull_Only:
        return u'(' + FFieldName + QStringLiteral(" IS NULL)");
    case fnoIsNotNull_Only:
        return u'(' + FFieldName + QStringLiteral(" IS NOT NULL)");
    case fnoIsNull_Or:
        if (!ACondition.isEmpty())
            return u'(' + ACondition + QStringLiteral(" OR (") + FFieldName +
                   QStringLiteral(" IS NULL))");
        break;
    case fnoIsNotNull_Or:
        if (!ACondition.isEmpty())
            return u'(' + ACondition + QStringLiteral(" OR (") + FFieldName +
                   QStringLiteral(" IS NOT NULL))");
        break;
    }
    return ACondition;
}

QString TFilter::SummaryLine(const QString& ADisplayText) const {
    // The title is padded to two more than the longest title, then ": " follows. With a longest
    // title of 10, "Name" gets 8 spaces, so the values line up in a fixed-pitch font.
    return FFieldTitle.leftJustified(MaxTitle() + 2) + QStringLiteral(": ") + ADisplayText;
}

void TFilter::UndoChanges() {
    // SetEnabled marks the filter modified, so SetModified(false) must come after it to leave the
    // filter unmodified. Subclasses restore their values before calling this.
    SetEnabled(FOldEnabled);
    SetModified(false);
}

void TFilter::SetGroupsEnabledToDefault(const QList<int>& AGroups) {
    // Only filters whose group index is in the list are reset.
    if (InGroups(*this, AGroups))
        SetEnabledToDefault();
}

// TStringFilter

TStringFilter::TStringFilter(const QString& AFieldName, const QString& ADefaultString)
    : TFilter(AFieldName), FFieldString(ADefaultString), FOldString(ADefaultString),
      FDefaultString(ADefaultString) {}

void TStringFilter::SetFieldString(const QString& AValue) {
    FFieldString = AValue;
    SetModified(true);
}

bool TStringFilter::UseSoundex() const {
    // A view that keeps the setting answers for it; an empty optional falls back to the filter's
    // own flag.
    if (View())
        if (const std::optional<bool> kept = View()->UseSoundex(*this))
            return *kept;
    return FUseSoundex;
}

void TStringFilter::SetUseSoundex(bool AValue) {
    // The filter keeps the flag itself only when there is no view, or when the view does not take
    // it.
    if (!View() || !View()->SetUseSoundex(*this, AValue))
        FUseSoundex = AValue;
}

void TStringFilter::SetModified(bool AValue) {
    TFilter::SetModified(AValue);
    if (!AValue)
        FOldString = FFieldString;
}

bool TStringFilter::LeftOut() const {
    // An empty value drops the filter, except for an exact match that is not set to be excluded.
    // In that one case the filter searches for empty or null values.
    return FFieldString.isEmpty() && (FExcludeIfEmpty || !FExactMatch);
}

QString TStringFilter::Comparison() const {
    const QString& field = FieldName();
    const bool soundex = UseSoundex();
    // With an empty value, soundex and quoted fields match empty or null rows, and an unquoted
    // field matches only null rows.
    if (FFieldString.isEmpty()) {
        if (soundex)
            return u'(' + field + QStringLiteral(" LIKE '%') OR (") + field +
                   QStringLiteral(" IS NULL)");
        if (FUseQuotes)
            return u'(' + field + QStringLiteral(" = '') or (") + field +
                   QStringLiteral(" IS NULL)");
        return field + QStringLiteral(" IS NULL");
    }
    QString value = FFieldString;
    // A partial match becomes a prefix search: "Sm" on LastName, quoted, gives "LastName LIKE
    // 'Sm%'". Soundex skips the wildcard and compares codes instead, as in SOUNDEX(LastName) =
    // SOUNDEX('Smith').
    if (!FExactMatch && !soundex)
        value += u'%';
    if (FUseQuotes)
        value = QuotedStr(value);
    if (soundex)
        return QStringLiteral("SOUNDEX(") + field + QStringLiteral(") = SOUNDEX(") + value + u')';
    return field + (FExactMatch ? QStringLiteral(" = ") : QStringLiteral(" LIKE ")) + value;
}

QString TStringFilter::Condition(bool& AInvalid) const {
    AInvalid = false;
    const QString& field = FieldName();
    // A left-out filter is not invalid: AInvalid stays false and the condition is empty.
    if (LeftOut())
        return QString();
    // Nobody types a line break or another control character into a search box; one pasted
    // or restored is refused rather than carried into the statement.
    if (std::any_of(FFieldString.cbegin(), FFieldString.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; })) {
        AInvalid = true;
        return QString();
    }
    if (!FFormatMask.isEmpty()) {
        QString pattern = FFormatMask;
        // The mask is a LIKE pattern in which [VALUE] stands for the value: mask "%-[VALUE]" with
        // value "12" gives F LIKE on the quoted pattern "%-12". An empty value matches anything
        // with "%".
        if (FFieldString.isEmpty())
            pattern = QStringLiteral("%");
        else
            pattern.replace(QStringLiteral("[VALUE]"), FFieldString);
        return field + QStringLiteral(" LIKE ") + QuotedStr(pattern);
    }
    // Text that goes in unquoted could carry any SQL; only a list of numbers may.
    const bool unquoted = FMultipleValues || (!FUseQuotes && !FFieldString.isEmpty());
    // A list of values always goes in unquoted, as does a non-empty unquoted value, so both must
    // read as a list of numbers or the value is refused.
    if (unquoted && !IsNumberList(FFieldString)) {
        AInvalid = true;
        return QString();
    }
    // The checked list goes inside IN as typed, and the null option does not apply to it.
    if (FMultipleValues)
        return field + QStringLiteral(" IN (") + FFieldString + u')';
    // The null option applies only to a single comparison.
    return ApplyNullOption(Comparison());
}

QString TStringFilter::FilterStr() const {
    bool invalid = false;
    // An empty condition, whether left out or invalid, adds nothing. Otherwise the prefix and
    // suffix go around the condition inside one pair of brackets.
    const QString condition = Condition(invalid);
    if (condition.isEmpty())
        return condition;
    return u'(' + FilterStrPrefix() + condition + FilterStrSuffix() + u')';
}

bool TStringFilter::InvalidValue() const {
    bool invalid = false;
    // Builds the whole condition only to read its flag.
    Condition(invalid);
    return invalid;
}

QString TStringFilter::StateStr() const {
    // The saved value is stripped of the structure characters. The soundex flag is saved as
    // UseSoundex reports it, which may be the view's setting.
    return TFilter::StateStr() +
           StateItem(QStringLiteral("FieldString"), StateValue(FFieldString)) +
           StateItem(QStringLiteral("UseSoundex"),
                     UseSoundex() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TStringFilter::ApplyStateValue(const QString& AName, const QString& AValue) {
    // Names are matched without regard to case; any other name goes to TFilter, which handles
    // Enabled.
    if (AName.compare(u"FIELDSTRING", Qt::CaseInsensitive) == 0)
        SetFieldString(AValue);
    else if (AName.compare(u"USESOUNDEX", Qt::CaseInsensitive) == 0)
        SetUseSoundex(StateBool(AValue));
    else
        return TFilter::ApplyStateValue(AName, AValue);
    return true;
}

QString TStringFilter::DisplayText() const {
    // A view may supply the text; otherwise the filter's own display value is used.
    if (View())
        if (std::optional<QString> shown = View()->DisplayText(*this))
            return *std::move(shown);
    return FDisplayValue;
}

QString TStringFilter::Summary() const {
    if (LeftOut())
        return QString();
    // A left-out filter gives no line, so the summary lists only what narrows the search.
    return SummaryLine(DisplayText() + (UseSoundex() ? QStringLiteral(" (soundex)") : QString()));
}

void TStringFilter::UndoChanges() {
    // The string is set directly, not through SetFieldString. TFilter::UndoChanges then clears the
    // flag through the virtual SetModified, which records the string as old again.
    FFieldString = FOldString;
    TFilter::UndoChanges();
}

void TStringFilter::ResetValue() {
    // Goes through the setters, so a reset counts as a change.
    SetFieldString(FDefaultString);
    SetUseSoundex(FDefaultUseSoundex);
}

// TBaseDateRangeFilter

TBaseDateRangeFilter::TBaseDateRangeFilter(const QString& AFieldName,
                                           const TDateRange& ADefaultDateRange)
    : TFilter(AFieldName), FFieldDateRange(ADefaultDateRange), FOldDateRange(ADefaultDateRange),
      FDefaultDateRange(ADefaultDateRange) {}

// Defaults to the current year, from its first day to its last, both at midnight.
TBaseDateRangeFilter::TBaseDateRangeFilter(const QString& AFieldName)
    : TBaseDateRangeFilter(AFieldName,
                           {QDateTime(QDate(QDate::currentDate().year(), 1, 1), QTime(0, 0)),
                            QDateTime(QDate(QDate::currentDate().year(), 12, 31), QTime(0, 0))}) {}

void TBaseDateRangeFilter::SetFieldDateRange(TDateRange AValue) {
    // A reference to the current range, read before the range is replaced below.
    const TDateRange& old = FFieldDateRange;
    // A backward range is mended toward the end the caller changed. With an old range from day 5
    // to day 10: a new start of day 12 with the end still day 10 moves the end to 12; a new end of
    // day 3 with the start still day 5 moves the start to 3.
    if (Effective(AValue.FromDate) > Effective(AValue.ToDate)) {
        if (Effective(AValue.ToDate) == Effective(old.ToDate) ||
            Effective(AValue.FromDate) != Effective(old.FromDate))
            AValue.ToDate = AValue.FromDate;
        else
            AValue.FromDate = AValue.ToDate;
    }
    FFieldDateRange = AValue;
    SetModified(true);
}

void TBaseDateRangeFilter::SetModified(bool AValue) {
    TFilter::SetModified(AValue);
    if (!AValue)
        FOldDateRange = FFieldDateRange;
}

QString TBaseDateRangeFilter::FilterStr() const {
    const TDateRange& range = FFieldDateRange;
    QString condition;
    // When one end is unset, that end is written as day zero, so a missing start means from day
    // zero. With neither end set, the condition is empty and only a null option can add a test.
    if (IsDateSet(range.FromDate) || IsDateSet(range.ToDate))
        condition = u'(' + FilterStrPrefix() + FieldName() + QStringLiteral(" BETWEEN ") +
                    SqlDate(range.FromDate) + QStringLiteral(" AND ") + SqlDate(range.ToDate) +
                    FilterStrSuffix() + u')';
    return ApplyNullOption(condition);
}

QString TBaseDateRangeFilter::DisplayText() const {
    const TDateRange& range = FFieldDateRange;
    if (!IsDateSet(range.FromDate) && !IsDateSet(range.ToDate))
        return QString();
    // With no real start, the range shows as before its end. An end at the open end shows as after
    // the start, and a start and end on the same day show as one date.
    if (Effective(range.FromDate) <= DayZero())
        return QStringLiteral("Before ") + ShownDate(range.ToDate);
    if (IsOpenEnd(range.ToDate))
        return QStringLiteral("After ") + ShownDate(range.FromDate);
    if (range.FromDate.date() == Effective(range.ToDate).date())
        return ShownDate(range.FromDate);
    return ShownDate(range.FromDate) + QStringLiteral(" to ") + ShownDate(range.ToDate);
}

QString TBaseDateRangeFilter::Summary() const {
    const QString text = DisplayText();
    return text.isEmpty() ? text : SummaryLine(text);
}

// Written as "FieldDateRange=from,to" in ISO form, with an unset end written as nothing.
QString TBaseDateRangeFilter::StateStr() const {
    return TFilter::StateStr() +
           StateItem(QStringLiteral("FieldDateRange"), StateDate(FFieldDateRange.FromDate) + u',' +
                                                           StateDate(FFieldDateRange.ToDate));
}

bool TBaseDateRangeFilter::ApplyStateValue(const QString& AName, const QString& AValue) {
    if (AName.compare(u"FIELDDATERANGE", Qt::CaseInsensitive) != 0)
        return TFilter::ApplyStateValue(AName, AValue);
    const int comma = AValue.indexOf(u',');
    // Without a comma the item counts as handled but changes nothing. A bad date throws from
    // ReadStateDate.
    if (comma >= 0)
        SetFieldDateRange(
            {ReadStateDate(AValue.left(comma)), ReadStateDate(AValue.mid(comma + 1))});
    return true;
}

void TBaseDateRangeFilter::UndoChanges() {
    // Set directly, as in TStringFilter::UndoChanges, before the base class clears the flag.
    FFieldDateRange = FOldDateRange;
    TFilter::UndoChanges();
}

void TBaseDateRangeFilter::ResetValue() {
    SetFieldDateRange(FDefaultDateRange);
}

// TBaseFilterList

TBaseFilterList::TBaseFilterList() = default;

TBaseFilterList::~TBaseFilterList() = default;

int TBaseFilterList::Add(TFilter* AFilter) {
    // The list takes the filter into FItems and returns its index, which is the last.
    FItems.emplace_back(AFilter);
    return Count() - 1;
}

int TBaseFilterList::IndexOf(const TFilter* AFilter) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == AFilter)
            return i;
    return -1;
}

void TBaseFilterList::Insert(int AIndex, TFilter* AFilter) {
    FItems.emplace(FItems.begin() + AIndex, AFilter);
}

int TBaseFilterList::Remove(TFilter* AFilter) {
    // Returns the former index, or -1 when the filter is not in the list.
    const int index = IndexOf(AFilter);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return index;
}

QString TBaseFilterList::FilterStr() const {
    QString text;
    // A sentinel unlike any usual group index, so the first condition opens a bracket.
    int lastGroup = -9999;
    for (int i = 0; i < Count(); ++i) {
        const TFilter& filter = *FItems[i];
        if (!filter.Enabled())
            continue;
        const QString condition = filter.FilterStr();
        if (condition.isEmpty())
            continue;
        QString open, close;
        // A new group closes the previous bracket and opens a new one. The final bracket is closed
        // after the loop.
        if (filter.GroupIndex() != lastGroup) {
            open = QStringLiteral("(");
            if (!text.isEmpty())
                close = QStringLiteral(")");
        }
        QString conjunction;
        // Item 1 also takes OR when item 0 is OR, so an OR set on item 0 takes effect between
        // items 0 and 1. Trace: A and B in group 0 and C in group 1 with OR give "(a AND b) OR
        // (c)".
        if (!text.isEmpty())
            conjunction =
                filter.Conjunction() == fcOr || (i == 1 && FItems[0]->Conjunction() == fcOr)
                    ? QStringLiteral(" OR ")
                    : QStringLiteral(" AND ");
        text += close + conjunction + open + condition;
        lastGroup = filter.GroupIndex();
    }
    return text.isEmpty() ? text : text + u')';
}

QString TBaseFilterList::StateStr() const {
    QString text;
    // Only filters that add to the search are saved. Each is saved as an entry holding the field
    // name, a separator and the filter's own state.
    for (const auto& filter : FItems)
        if (filter->Enabled() && !filter->FilterStr().isEmpty())
            text +=
                EntryStart + filter->FieldName() + ItemSeparator + filter->StateStr() + EntryEnd;
    return text;
}

void TBaseFilterList::SetStateStr(const QString& AValue) {
    // The text is parsed before the reset. Unknown field names are skipped, and filters that are
    // not named keep their reset values and stay marked not in use.
    const QStringList entries = StateEntries(AValue);
    ResetAllValues({ftFilter});
    for (const QString& entry : entries) {
        const int separator = entry.indexOf(ItemSeparator);
        TFilter* filter = FindByFieldName(separator < 0 ? entry : entry.left(separator));
        if (!filter)
            continue;
        // The filter is marked in use before its state is applied.
        filter->SetFilterInUse(true);
        filter->SetStateStr(separator < 0 ? QString() : entry.mid(separator + 1));
    }
}

QString TBaseFilterList::Summary() const {
    QStringList lines;
    for (const auto& filter : FItems) {
        if (!filter->Enabled())
            continue;
        const QString line = filter->Summary();
        if (!line.isEmpty())
            lines.append(line);
    }
    // Puts CR LF between lines and none after the last.
    return lines.join(CrLf);
}

int TBaseFilterList::MaxFieldTitleWidth() const {
    // Unlike MaxTitleLength, counts only the enabled filters of this list.
    int width = 0;
    for (const auto& filter : FItems)
        if (filter->Enabled())
            width = std::max(width, int(filter->FieldTitle().size()));
    return width;
}

bool TBaseFilterList::Modified() const {
    // The list is modified when any filter is. Enabled and InvalidValue below also look for any
    // filter, and InvalidValue counts only enabled filters.
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& f) { return f->Modified(); });
}

void TBaseFilterList::SetModified(bool AValue) {
    for (const auto& filter : FItems)
        filter->SetModified(AValue);
}

bool TBaseFilterList::Enabled() const {
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& f) { return f->Enabled(); });
}

void TBaseFilterList::SetEnabled(bool AValue) {
    for (const auto& filter : FItems)
        filter->SetEnabled(AValue);
}

bool TBaseFilterList::InvalidValue() const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [](const auto& f) { return f->Enabled() && f->InvalidValue(); });
}

// Returns the first match, ignoring case.
TFilter* TBaseFilterList::FindByFieldName(const QString& AFieldName) const {
    for (const auto& filter : FItems)
        if (filter->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return filter.get();
    return nullptr;
}

bool TBaseFilterList::IsFiltered(TSetofFilterType ATypes) const {
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto& f) {
        return f->Enabled() && ATypes.Contains(f->FilterType());
    });
}

void TBaseFilterList::ResetAllValues(TSetofFilterType ATypes) {
    for (const auto& filter : FItems) {
        // Filters for which Mask() is true keep their values. The others return to their defaults
        // and are marked not in use.
        if (!ATypes.Contains(filter->FilterType()) || filter->Mask())
            continue;
        filter->ResetValue();
        filter->SetFilterInUse(false);
    }
}

void TBaseFilterList::UndoAllChanges() {
    for (const auto& filter : FItems)
        filter->UndoChanges();
}

bool TBaseFilterList::GetGroupsEnabled(const QList<int>& AGroups) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [&](const auto& f) { return f->Enabled() && InGroups(*f, AGroups); });
}

void TBaseFilterList::SetGroupsEnabled(const QList<int>& AGroups, bool AValue) {
    for (const auto& filter : FItems)
        if (InGroups(*filter, AGroups))
            filter->SetEnabled(AValue);
}

void TBaseFilterList::SetGroupsEnabledToDefault(const QList<int>& AGroups) {
    for (const auto& filter : FItems)
        filter->SetGroupsEnabledToDefault(AGroups);
}

// Resets values only; enabled states are left alone.
void TBaseFilterList::ResetGroupsValues(const QList<int>& AGroups) {
    for (const auto& filter : FItems)
        if (InGroups(*filter, AGroups))
            filter->ResetValue();
}

// TFilterList

QString TFilterList::FilterStr() const {
    const QString condition = TBaseFilterList::FilterStr();
    // With no condition, the list searches with FEntireDataSetCondition.
    return condition.isEmpty() ? FEntireDataSetCondition : condition;
}

void TFilterList::ApplyFilter() {
    // Refuses before the dataset is touched, so an invalid value never reaches the statement.
    if (InvalidValue())
        throw EInvalidSearchValue();
    OpenWith(FilterStr(), true);
}

void TFilterList::OpenEmptyDataSet() {
    // Opens with the empty-set condition and without the row limit.
    OpenWith(FEmptyDataSetCondition, false);
}

void TFilterList::OpenWith(const QString& ACondition, bool ALimitRows) {
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("The search has no dataset"));
    QStringList lines = FDataSet->SQL();
    const int where = WhereLine(lines);
    // The statement needs SELECT on its first line and a WHERE line with at least one more line
    // after it.
    if (where < 0 || where + 1 >= lines.size() ||
        !lines[0].startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("The statement of a search must begin with SELECT and "
                                            "have a line WHERE followed by a condition line"));
    // The condition stays one line, so the next search replaces all of it, also after the
    // sorter has rebuilt the text.
    lines[where + 1] = SqlOnOneLine(ACondition);
    // Only filtered searches get the row limit.
    if (ALimitRows)
        lines[0] = LimitedFirstLine(lines[0], FResultsLimit);
    FDataSet->SetSQL(lines);
    FDataSet->Open();
}

// TSubQueryFilterList

QString TSubQueryFilterList::FinalSQL() const {
    const QString condition = TBaseFilterList::FilterStr();
    // No condition gives no SQL, and TSubQueryFilter then adds nothing.
    if (condition.isEmpty())
        return condition;
    QString sql = FSQL.join(u'\n');
    // Each &Where, in any case, becomes the condition, and the result is trimmed.
    return sql.replace(QStringLiteral("&Where"), condition, Qt::CaseInsensitive).trimmed();
}

// TSubQueryFilter

TSubQueryFilter::TSubQueryFilter(const QString& AFieldName) : TFilter(AFieldName) {}

bool TSubQueryFilter::Enabled() const {
    // Counts as enabled when any sub-filter is enabled.
    return FSubQueryFilterList.Enabled();
}

void TSubQueryFilter::SetEnabled(bool AValue) {
    if (!AValue) {
        FSubQueryFilterList.SetEnabled(false);
        return;
    }
    // Enabling puts each sub-filter back to its default enabled state rather than enabling them
    // all.
    for (int i = 0; i < FSubQueryFilterList.Count(); ++i)
        FSubQueryFilterList.Items(i)->SetEnabledToDefault();
}

bool TSubQueryFilter::Modified() const {
    return FSubQueryFilterList.Modified();
}

void TSubQueryFilter::SetModified(bool AValue) {
    FSubQueryFilterList.SetModified(AValue);
}

QString TSubQueryFilter::FilterStr() const {
    const QString sql = FSubQueryFilterList.FinalSQL();
    if (sql.isEmpty())
        return sql;
    // Gives the field compared with "= ANY" against the sub-query, with prefix and suffix, all in
    // one pair of brackets.
    return u'(' + FilterStrPrefix() + FieldName() + QStringLiteral(" = ANY (") + sql + u')' +
           FilterStrSuffix() + u')';
}

bool TSubQueryFilter::InvalidValue() const {
    return FSubQueryFilterList.InvalidValue();
}

QString TSubQueryFilter::StateStr() const {
    // The nested list's state carries its own entry characters, and StateItems keeps it inside one
    // item by counting depth.
    return TFilter::StateStr() +
           StateItem(QStringLiteral("SubQueryFilterList"), FSubQueryFilterList.StateStr());
}

bool TSubQueryFilter::ApplyStateValue(const QString& AName, const QString& AValue) {
    if (AName.compare(u"SUBQUERYFILTERLIST", Qt::CaseInsensitive) != 0)
        return TFilter::ApplyStateValue(AName, AValue);
    FSubQueryFilterList.SetStateStr(AValue);
    return true;
}

QString TSubQueryFilter::Summary() const {
    return FSubQueryFilterList.Summary();
}

// The sub-filters hold the enabled states and values, so undoing them undoes this filter.
void TSubQueryFilter::UndoChanges() {
    FSubQueryFilterList.UndoAllChanges();
}

void TSubQueryFilter::ResetValue() {
    // Resets only the ftFilter sub-filters, as the top list does when it loads state.
    FSubQueryFilterList.ResetAllValues({ftFilter});
}

void TSubQueryFilter::SetGroupsEnabledToDefault(const QList<int>& AGroups) {
    // Applies to this filter and to each sub-filter, each by its own group index.
    TFilter::SetGroupsEnabledToDefault(AGroups);
    FSubQueryFilterList.SetGroupsEnabledToDefault(AGroups);
}
