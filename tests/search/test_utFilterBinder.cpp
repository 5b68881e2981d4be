/*
 * Exercises TFilterBinder, which ties filters to Qt widgets held outside the filter: a line edit
 * or combo box for the value, check boxes for soundex and for enabling, and a pair of date pickers
 * for a range. Each test binds widgets through the binder and then moves data both ways,
 * UpdateFromControls or UpdateAllFromControls reading widgets into filters and UpdateControls or
 * UpdateAllControls writing filters back. Enabling and the soundex setting reach their widgets at
 * once, with no update call. The binder also keeps list updates from nesting, and widgets
 * destroyed while bound leave the filter's value alone.
 */
#include "FilterFixture.h"
#include "QtPrinters.h"
#include "utFilterBinder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The filters bound to real widgets through the binder, headless.

namespace {

TEST(FilterControls, LineEditIsReadWrittenAndEnabledWithItsFilter) {
    QWidget form;
    // The edit is a child of form, so Qt deletes it with the form.
    auto* edit = new QLineEdit(&form);
    form.show();
    TFilterList list;
    TFilterBinder binder;
    auto* filter = new TStringFilter(QStringLiteral("NAME"), QString());
    filter->SetExactMatch(false);
    // The filter is made with new and handed to the list; the test never deletes it itself.
    list.Add(filter);
    // The filter starts disabled, so binding disables the edit at once.
    binder.SetCustomEdit(*filter, edit);
    EXPECT_FALSE(edit->isEnabled());
    // Enabling the filter enables its edit with no update call.
    filter->SetEnabled(true);
    EXPECT_TRUE(edit->isEnabled());

    QTest::keyClicks(edit, QStringLiteral("smi"));
    // Reading copies the typed "smi" into the filter; with exact match off it becomes the prefix
    // test LIKE 'smi%', and the list adds an outer pair of parentheses.
    binder.UpdateAllFromControls(list);
    EXPECT_EQ(filter->FieldString(), "smi");
    EXPECT_EQ(list.FilterStr(), "((NAME LIKE 'smi%'))");

    filter->SetFieldString(QStringLiteral("JONES"));
    binder.UpdateAllControls(list);
    EXPECT_EQ(edit->text(), "JONES");
    // The summary shows what the control shows, not the display value.
    filter->SetDisplayValue(QStringLiteral("unused"));
    EXPECT_EQ(filter->DisplayText(), "JONES");

    // Disabling the filter disables the edit again, still without an update call.
    filter->SetEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
}

TEST(FilterControls, FilterThatMayNotSetItsControlOnlyReadsIt) {
    QLineEdit edit;
    TStringFilter filter(QStringLiteral("NAME"), QStringLiteral("DEFAULT"));
    TFilterBinder binder;
    // With this off, the binder leaves the edit's enabled state and text alone, so the edit stays
    // enabled and blank though the filter is disabled and holds DEFAULT, while reading still
    // copies typed text in.
    binder.SetCanSetControlProperties(filter, false);
    binder.SetCustomEdit(filter, &edit);
    EXPECT_TRUE(edit.isEnabled());
    filter.SetEnabled(false);
    binder.UpdateControls(filter);
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.text(), "");
    edit.setText(QStringLiteral("TYPED"));
    binder.UpdateFromControls(filter);
    EXPECT_EQ(filter.FieldString(), "TYPED");
}

TEST(FilterControls, ComboBoxGivesItsKeyValueOrItsText) {
    QComboBox combo;
    // Each item carries a key as its data; the first item's key is a comma-separated list.
    combo.addItem(QStringLiteral("Any Status"), QStringLiteral("108001, 108002, 108003, 108004"));
    combo.addItem(QStringLiteral("Hit"), 108002);
    combo.addItem(QStringLiteral("Cleared"), 108004);
    TStringFilter status(QStringLiteral("HITSTATUS"), QString());
    TFilterBinder binder;
    status.SetExactMatch(false);
    status.SetMultipleValues(true);
    // With lookup on, the filter takes the current item's data, not its text, and with multiple
    // values on it builds an IN clause, so item 0 puts all four keys in it.
    status.SetUseLookupValue(true);
    binder.SetCustomEdit(status, &combo);
    status.SetEnabled(true);

    combo.setCurrentIndex(1);
    binder.UpdateFromControls(status);
    EXPECT_EQ(status.FieldString(), "108002");
    EXPECT_EQ(status.FilterStr(), "(HITSTATUS IN (108002))");
    combo.setCurrentIndex(0);
    binder.UpdateFromControls(status);
    EXPECT_EQ(status.FilterStr(), "(HITSTATUS IN (108001, 108002, 108003, 108004))");

    const struct {
        const char* Key;
        int Index;
        const char* Shown;
    } keys[] = {{"108004", 2, "Cleared"},
                {"108001, 108002, 108003, 108004", 0, "Any Status"},
                {"999", -1, ""},
                {"", -1, ""}};
    // Writing a key selects the item whose data matches it and DisplayText shows that item's text;
    // a key matching no item, or an empty one, leaves index -1 and an empty display text.
    for (const auto& k : keys) {
        status.SetFieldString(k.Key);
        binder.UpdateControls(status);
        EXPECT_EQ(combo.currentIndex(), k.Index) << k.Key;
        EXPECT_EQ(status.DisplayText(), k.Shown) << k.Key;
    }

    TStringFilter text(QStringLiteral("ARTICLE"), QString());
    // Without lookup the same combo gives and takes item text: index 2 reads "Cleared", and
    // writing "Hit" selects index 1.
    binder.SetCustomEdit(text, &combo);
    combo.setCurrentIndex(2);
    binder.UpdateFromControls(text);
    EXPECT_EQ(text.FieldString(), "Cleared");
    text.SetFieldString(QStringLiteral("Hit"));
    binder.UpdateControls(text);
    EXPECT_EQ(combo.currentIndex(), 1);

    // Once editable, the combo shows a value that matches no item as its current text.
    combo.setEditable(true);
    text.SetFieldString(QStringLiteral("RING"));
    binder.UpdateControls(text);
    EXPECT_EQ(combo.currentText(), "RING");
}

TEST(FilterControls, OtherControlsAreRefused) {
    QCheckBox box;
    TStringFilter filter(QStringLiteral("NAME"), QString());
    TFilterBinder binder;
    // A check box is not accepted as the value control: the call throws EVqError and leaves
    // nothing bound.
    EXPECT_THROW(binder.SetCustomEdit(filter, &box), EVqError);
    EXPECT_EQ(binder.CustomEdit(filter), nullptr);
}

TEST(FilterControls, SoundexCheckBoxHoldsTheSettingAndIsSetSilently) {
    QCheckBox box;
    // The spy counts toggled signals, telling silent changes from ones the box's handlers see.
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    TStringFilter filter(QStringLiteral("NAME"), QStringLiteral("ABC"));
    TFilterBinder binder;
    filter.SetEnabled(true);
    binder.SetSoundexCheckBox(filter, &box);
    // Turning soundex on checks the bound box without a toggled signal, and the clause applies
    // SOUNDEX to both the field and the value.
    filter.SetUseSoundex(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(filter.FilterStr(), "(SOUNDEX(NAME) = SOUNDEX('ABC'))");

    // A click turns the setting off through the box's own signal, with no update call, and the
    // clause falls back to plain equality.
    box.click();
    EXPECT_FALSE(filter.UseSoundex());
    EXPECT_EQ(filter.FilterStr(), "(NAME = 'ABC')");

    filter.SetDefaultUseSoundex(true);
    // Reset restores the soundex default and checks the box; the count stays at one, the click's,
    // so the reset was silent.
    filter.ResetValue();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 1);
    filter.SetDisplayValue(QStringLiteral("ABC"));
    EXPECT_TRUE(filter.Summary().endsWith(u": ABC (soundex)"));
}

TEST(FilterControls, EnableCheckBox) {
    QCheckBox box;
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    TStringFilter filter(QStringLiteral("NAME"), QString());
    TFilterBinder binder;
    binder.SetEnabledCheckBox(filter, &box);

    // Checking the box and reading it makes the filter both enabled and in use.
    box.setChecked(true);
    binder.UpdateFromControls(filter);
    EXPECT_TRUE(filter.Enabled());
    EXPECT_TRUE(filter.FilterInUse());

    // Only a filter in use shows its state, and then the box's handlers see the change.
    filter.SetEnabled(false);
    filter.SetFilterInUse(false);
    binder.UpdateControls(filter);
    EXPECT_TRUE(box.isChecked());
    filter.SetFilterInUse(true);
    toggled.clear();
    binder.UpdateControls(filter);
    EXPECT_FALSE(box.isChecked());
    // Unlike the soundex box, this box is written with its signals on.
    EXPECT_EQ(toggled.count(), 1);

    toggled.clear();
    // In these three calls the box ends checked only when both the argument and the filter's
    // default enabled state are true, and no call emits toggled.
    binder.SetEnabledCheckBoxToDefault(filter, true);
    EXPECT_TRUE(box.isChecked());
    binder.SetEnabledCheckBoxToDefault(filter, false);
    EXPECT_FALSE(box.isChecked());
    filter.SetDefaultEnabled(false);
    binder.SetEnabledCheckBoxToDefault(filter, true);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);

    // A sub-query hands the call to its filters.
    QCheckBox subBox;
    TSubQueryFilter items(QStringLiteral("/*T2*/ID"));
    auto* description = new TStringFilter(QStringLiteral("DESCRIPT"), QString());
    binder.SetEnabledCheckBox(*description, &subBox);
    items.SubQueryFilterList().Add(description);
    // The call on the sub-query reaches the box bound to its child filter.
    binder.SetEnabledCheckBoxToDefault(items, true);
    EXPECT_TRUE(subBox.isChecked());
}

// A picker on its minimum date shows the blank special text: no date.
std::unique_ptr<QDateEdit> NewPicker(QWidget& AParent) {
    // The picker is parented to AParent yet owned by the unique_ptr; callers declare the form
    // first, so the pickers are destroyed first and leave their parent before it could delete
    // them.
    auto picker = std::make_unique<QDateEdit>(&AParent);
    picker->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    picker->setMinimumDate(QDate(1900, 1, 1));
    picker->setSpecialValueText(QStringLiteral(" "));
    return picker;
}

TEST(FilterControls, DatePickersShowTheRangeInOrder) {
    QWidget form;
    const auto from = NewPicker(form), to = NewPicker(form);
    form.show();
    TDateRangeFilter filter(QStringLiteral("TDATE"), TDateRange());
    TFilterBinder binder;
    binder.SetFromDatePicker(filter, from.get());
    binder.SetToDatePicker(filter, to.get());
    // Binding to a disabled filter disables both pickers; enabling the filter enables both.
    EXPECT_FALSE(from->isEnabled());
    EXPECT_FALSE(to->isEnabled());
    filter.SetEnabled(true);
    EXPECT_TRUE(from->isEnabled() && to->isEnabled());

    // A date set on the picker but not read is overwritten by the empty range: from goes to its
    // minimum and to shows the blank special text.
    from->setDate(QDate(2015, 3, 3));
    binder.UpdateControls(filter);
    EXPECT_EQ(from->date(), from->minimumDate());
    EXPECT_EQ(to->text(), " ");

    // With only from set and to blank, reading gives the one-day range 10 January to 10 January,
    // and writing back fills to with the same day.
    from->setDate(QDate(2015, 1, 10));
    binder.UpdateFromControls(filter);
    binder.UpdateControls(filter);
    EXPECT_EQ(filter.FieldDateRange(), TDateRange({Day(2015, 1, 10), Day(2015, 1, 10)}));
    EXPECT_EQ(to->date(), QDate(2015, 1, 10));

    // A to date of 5 January, before the from date of 10 January, yields the one-day range 5
    // January, and writing back moves from to match, keeping the bounds in order.
    to->setDate(QDate(2015, 1, 5));
    binder.UpdateFromControls(filter);
    binder.UpdateControls(filter);
    EXPECT_EQ(filter.FieldDateRange(), TDateRange({Day(2015, 1, 5), Day(2015, 1, 5)}));
    EXPECT_EQ(from->date(), QDate(2015, 1, 5));
    EXPECT_EQ(filter.FilterStr(), "(TDATE BETWEEN '2015-01-05' AND '2015-01-05')");
}

TEST(FilterControls, UnfinishedDateKeepsTheRangeAndShowsItAgain) {
    QWidget form;
    const auto from = NewPicker(form), to = NewPicker(form);
    form.show();
    TDateRangeFilter filter(QStringLiteral("TDATE"), {Day(2015, 1, 1), Day(2015, 1, 31)});
    TFilterBinder binder;
    binder.SetFromDatePicker(filter, from.get());
    binder.SetToDatePicker(filter, to.get());
    filter.SetEnabled(true);
    binder.UpdateControls(filter);
    // Clearing the flag lets the check below see only what the read does.
    filter.SetModified(false);

    to->setFocus();
    // Select all then backspace leaves text the picker cannot parse; the assert stops the test if
    // the keys did not get there.
    QTest::keyClick(to.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(to.get(), Qt::Key_Backspace);
    ASSERT_FALSE(to->hasAcceptableInput()) << to->text().toStdString();
    // Reading an unfinished date keeps the stored range unmodified and writes it back, so to shows
    // 31 January and is acceptable again.
    binder.UpdateFromControls(filter);
    EXPECT_EQ(filter.FieldDateRange(), TDateRange({Day(2015, 1, 1), Day(2015, 1, 31)}));
    EXPECT_FALSE(filter.Modified());
    EXPECT_TRUE(to->hasAcceptableInput());
    EXPECT_EQ(to->date(), QDate(2015, 1, 31));
}

TEST(FilterControls, HandlersRunBeforeTheControlsAreUsed) {
    QLineEdit edit;
    TStringFilter filter(QStringLiteral("NAME"), QString());
    TFilterBinder binder;
    binder.SetCustomEdit(filter, &edit);
    // A frame's handler may put the typed text into upper case before it is read.
    binder.SetOnUpdateFromControls(filter,
                                   [&edit](TFilter&) { edit.setText(edit.text().toUpper()); });
    QString shownBefore;
    binder.SetOnUpdateControls(filter,
                               [&edit, &shownBefore](TFilter&) { shownBefore = edit.text(); });

    // The read handler upper-cases "smith" before it is read; the write handler runs before
    // writing, so it records the old "SMITH".
    edit.setText(QStringLiteral("smith"));
    binder.UpdateFromControls(filter);
    EXPECT_EQ(filter.FieldString(), "SMITH");
    filter.SetFieldString(QStringLiteral("JONES"));
    binder.UpdateControls(filter);
    EXPECT_EQ(shownBefore, "SMITH");
    EXPECT_EQ(edit.text(), "JONES");
}

// A control's handler that copies the controls back while the filters write them does not
// undo what is being written.
TEST(FilterControls, ListUpdatesDoNotNest) {
    QLineEdit first, second, third;
    TFilterList list;
    TFilterBinder binder;
    auto* a = new TStringFilter(QStringLiteral("A"), QString());
    binder.SetCustomEdit(*a, &first);
    list.Add(a);
    auto* items = new TSubQueryFilter(QStringLiteral("/*T2*/ID"));
    auto* b = new TStringFilter(QStringLiteral("B"), QString());
    binder.SetCustomEdit(*b, &second);
    items->SubQueryFilterList().Add(b);
    list.Add(items);
    auto* c = new TStringFilter(QStringLiteral("C"), QString());
    binder.SetCustomEdit(*c, &third);
    list.Add(c);
    int calls = 0;
    // The handler fires when the list writes "NEW A" into first; the checks below show its nested
    // read left c at "NEW C" rather than the typed "TYPED C".
    QObject::connect(&first, &QLineEdit::textChanged, [&] {
        ++calls;
        EXPECT_TRUE(binder.UpdatingControls());
        binder.UpdateAllFromControls(list);
        binder.UpdateAllControls(list);
    });

    a->SetFieldString(QStringLiteral("NEW A"));
    b->SetFieldString(QStringLiteral("NEW B"));
    c->SetFieldString(QStringLiteral("NEW C"));
    third.setText(QStringLiteral("TYPED C"));
    // The list write also reaches b inside the sub-query and clears its flag afterwards.
    binder.UpdateAllControls(list);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(binder.UpdatingControls());
    EXPECT_EQ(c->FieldString(), "NEW C");
    EXPECT_EQ(third.text(), "NEW C");
    EXPECT_EQ(second.text(), "NEW B");

    second.setText(QStringLiteral("TYPED B"));
    // Outside a write, reading works normally and again reaches b through the sub-query.
    binder.UpdateAllFromControls(list);
    EXPECT_EQ(b->FieldString(), "TYPED B");
    EXPECT_FALSE(binder.UpdatingFromControls());
}

TEST(FilterControls, DestroyedControlsAreLetGo) {
    TStringFilter text(QStringLiteral("NAME"), QStringLiteral("X"));
    TDateRangeFilter date(QStringLiteral("TDATE"), TDateRange());
    TFilterBinder binder;
    {
        QLineEdit edit;
        QCheckBox box;
        QWidget form;
        const auto from = NewPicker(form), to = NewPicker(form);
        binder.SetCustomEdit(text, &edit);
        binder.SetSoundexCheckBox(text, &box);
        // One box serves as both the soundex and the enabled box.
        binder.SetEnabledCheckBox(text, &box);
        binder.SetFromDatePicker(date, from.get());
        binder.SetToDatePicker(date, to.get());
    }
    // The updates find no widgets: the value stays "X", the display text, which follows the edit,
    // is empty, and soundex stays off.
    text.SetEnabled(true);
    binder.UpdateControls(text);
    binder.UpdateFromControls(text);
    date.SetEnabled(true);
    binder.UpdateControls(date);
    binder.UpdateFromControls(date);
    EXPECT_EQ(text.FieldString(), "X");
    EXPECT_EQ(text.DisplayText(), "");
    EXPECT_FALSE(text.UseSoundex());
}

} // namespace
