/*
 * Exercises filters that carry their own Qt widgets, bound through setters on the filter: a line
 * edit or combo box for the value, check boxes for soundex and for enabling, and a pair of date
 * pickers for a range. Data moves one filter at a time with UpdateFromControls and UpdateControls,
 * or over a whole TFilterList with UpdateAllFromControls and UpdateAllControls, which also reach
 * filters inside a sub-query. Enabling and the soundex setting reach their widgets at once. The
 * list keeps its updates from nesting, and widgets destroyed while bound leave the filter's value
 * alone.
 */
#include "FilterFixture.h"
#include "QtPrinters.h"
#include "utFilter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The filters bound to real widgets, headless.

namespace {

TEST(FilterControls, LineEditIsReadWrittenAndEnabledWithItsFilter) {
    QWidget form;
    // The edit is a child of form, which deletes it.
    auto* edit = new QLineEdit(&form);
    form.show();
    TFilterList list;
    auto* filter = new TStringFilter(QStringLiteral("NAME"), QString());
    filter->SetExactMatch(false);
    // The filter is made with new and handed to the list; the test never deletes it itself.
    list.Add(filter);
    // The filter is still disabled, so binding disables the edit straight away.
    filter->SetCustomEdit(edit);
    EXPECT_FALSE(edit->isEnabled());
    // Enabling the filter enables the edit without any update call.
    filter->SetEnabled(true);
    EXPECT_TRUE(edit->isEnabled());

    QTest::keyClicks(edit, QStringLiteral("smi"));
    // The typed "smi" is read in; with exact match off the clause is LIKE 'smi%', inside an outer
    // pair of parentheses from the list.
    list.UpdateAllFromControls();
    EXPECT_EQ(filter->FieldString(), "smi");
    EXPECT_EQ(list.FilterStr(), "((NAME LIKE 'smi%'))");

    filter->SetFieldString(QStringLiteral("JONES"));
    list.UpdateAllControls();
    EXPECT_EQ(edit->text(), "JONES");
    // The summary shows what the control shows, not the display value.
    filter->SetDisplayValue(QStringLiteral("unused"));
    EXPECT_EQ(filter->DisplayText(), "JONES");

    // Disabling the filter disables the edit again at once.
    filter->SetEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
}

TEST(FilterControls, FilterThatMayNotSetItsControlOnlyReadsIt) {
    QLineEdit edit;
    TStringFilter filter(QStringLiteral("NAME"), QStringLiteral("DEFAULT"));
    // With this off, the filter never changes the edit's enabled state or text, so it stays
    // enabled and blank despite a disabled filter holding DEFAULT, yet reading still takes typed
    // text.
    filter.SetCanSetControlProperties(false);
    filter.SetCustomEdit(&edit);
    EXPECT_TRUE(edit.isEnabled());
    filter.SetEnabled(false);
    filter.UpdateControls();
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.text(), "");
    edit.setText(QStringLiteral("TYPED"));
    filter.UpdateFromControls();
    EXPECT_EQ(filter.FieldString(), "TYPED");
}

TEST(FilterControls, ComboBoxGivesItsKeyValueOrItsText) {
    QComboBox combo;
    // Items carry keys as data; item 0's key is a comma-separated list.
    combo.addItem(QStringLiteral("Any Status"), QStringLiteral("108001, 108002, 108003, 108004"));
    combo.addItem(QStringLiteral("Hit"), 108002);
    combo.addItem(QStringLiteral("Cleared"), 108004);
    TStringFilter status(QStringLiteral("HITSTATUS"), QString());
    status.SetExactMatch(false);
    status.SetMultipleValues(true);
    // Lookup makes the filter read the current item's data instead of its text, and multiple
    // values turn it into an IN clause, so item 0 yields all four keys.
    status.SetUseLookupValue(true);
    status.SetCustomEdit(&combo);
    status.SetEnabled(true);

    combo.setCurrentIndex(1);
    status.UpdateFromControls();
    EXPECT_EQ(status.FieldString(), "108002");
    EXPECT_EQ(status.FilterStr(), "(HITSTATUS IN (108002))");
    combo.setCurrentIndex(0);
    status.UpdateFromControls();
    EXPECT_EQ(status.FilterStr(), "(HITSTATUS IN (108001, 108002, 108003, 108004))");

    const struct {
        const char* Key;
        int Index;
        const char* Shown;
    } keys[] = {{"108004", 2, "Cleared"},
                {"108001, 108002, 108003, 108004", 0, "Any Status"},
                {"999", -1, ""},
                {"", -1, ""}};
    // Writing a key selects the item with that data and DisplayText shows its text; an unmatched
    // or empty key gives index -1 and an empty display text.
    for (const auto& k : keys) {
        status.SetFieldString(k.Key);
        status.UpdateControls();
        EXPECT_EQ(combo.currentIndex(), k.Index) << k.Key;
        EXPECT_EQ(status.DisplayText(), k.Shown) << k.Key;
    }

    TStringFilter text(QStringLiteral("ARTICLE"), QString());
    // Without lookup the combo works by item text: index 2 reads "Cleared", and "Hit" selects
    // index 1.
    text.SetCustomEdit(&combo);
    combo.setCurrentIndex(2);
    text.UpdateFromControls();
    EXPECT_EQ(text.FieldString(), "Cleared");
    text.SetFieldString(QStringLiteral("Hit"));
    text.UpdateControls();
    EXPECT_EQ(combo.currentIndex(), 1);

    // An editable combo takes a value matching no item as its current text.
    combo.setEditable(true);
    text.SetFieldString(QStringLiteral("RING"));
    text.UpdateControls();
    EXPECT_EQ(combo.currentText(), "RING");
}

TEST(FilterControls, OtherControlsAreRefused) {
    QCheckBox box;
    TStringFilter filter(QStringLiteral("NAME"), QString());
    // A check box cannot be the value control: EVqError is thrown and CustomEdit stays null.
    EXPECT_THROW(filter.SetCustomEdit(&box), EVqError);
    EXPECT_EQ(filter.CustomEdit(), nullptr);
}

TEST(FilterControls, SoundexCheckBoxHoldsTheSettingAndIsSetSilently) {
    QCheckBox box;
    // The spy tells silent box changes from those that reach its handlers.
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    TStringFilter filter(QStringLiteral("NAME"), QStringLiteral("ABC"));
    filter.SetEnabled(true);
    filter.SetSoundexCheckBox(&box);
    // Turning soundex on checks the box silently, and the clause wraps field and value in SOUNDEX.
    filter.SetUseSoundex(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(filter.FilterStr(), "(SOUNDEX(NAME) = SOUNDEX('ABC'))");

    // The click alone switches soundex off, and the clause becomes plain equality.
    box.click();
    EXPECT_FALSE(filter.UseSoundex());
    EXPECT_EQ(filter.FilterStr(), "(NAME = 'ABC')");

    filter.SetDefaultUseSoundex(true);
    // Resetting to a soundex default of true checks the box; the count stays at the click's one,
    // so it was silent.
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
    filter.SetEnabledCheckBox(&box);

    // Checking the box and reading makes the filter enabled and in use.
    box.setChecked(true);
    filter.UpdateFromControls();
    EXPECT_TRUE(filter.Enabled());
    EXPECT_TRUE(filter.FilterInUse());

    // Only a filter in use shows its state, and then the box's handlers see the change.
    filter.SetEnabled(false);
    filter.SetFilterInUse(false);
    filter.UpdateControls();
    EXPECT_TRUE(box.isChecked());
    filter.SetFilterInUse(true);
    toggled.clear();
    filter.UpdateControls();
    EXPECT_FALSE(box.isChecked());
    // This write goes through the box's signals, unlike the soundex box.
    EXPECT_EQ(toggled.count(), 1);

    toggled.clear();
    // Across these calls the box is checked only when the argument and the default enabled state
    // are both true, and toggled never fires.
    filter.SetEnabledCheckBoxToDefault(true);
    EXPECT_TRUE(box.isChecked());
    filter.SetEnabledCheckBoxToDefault(false);
    EXPECT_FALSE(box.isChecked());
    filter.SetDefaultEnabled(false);
    filter.SetEnabledCheckBoxToDefault(true);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);

    // A sub-query hands the call to its filters.
    QCheckBox subBox;
    TSubQueryFilter items(QStringLiteral("/*T2*/ID"));
    auto* description = new TStringFilter(QStringLiteral("DESCRIPT"), QString());
    description->SetEnabledCheckBox(&subBox);
    items.SubQueryFilterList().Add(description);
    // The sub-query passes the call down to the box of its child filter.
    items.SetEnabledCheckBoxToDefault(true);
    EXPECT_TRUE(subBox.isChecked());
}

// A picker on its minimum date shows the blank special text: no date.
std::unique_ptr<QDateEdit> NewPicker(QWidget& AParent) {
    // Parented to AParent but owned by the unique_ptr; with the form declared first, pickers are
    // destroyed first and leave the form before it could delete them.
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
    filter.SetFromDatePicker(from.get());
    filter.SetToDatePicker(to.get());
    // A disabled filter disables both pickers on binding; enabling it enables them.
    EXPECT_FALSE(from->isEnabled());
    EXPECT_FALSE(to->isEnabled());
    filter.SetEnabled(true);
    EXPECT_TRUE(from->isEnabled() && to->isEnabled());

    // An unread picker date is replaced by the empty range: from at its minimum, to blank.
    from->setDate(QDate(2015, 3, 3));
    filter.UpdateControls();
    EXPECT_EQ(from->date(), from->minimumDate());
    EXPECT_EQ(to->text(), " ");

    // With to blank, reading from alone gives 10 January to 10 January, and writing back fills to.
    from->setDate(QDate(2015, 1, 10));
    filter.UpdateFromControls();
    filter.UpdateControls();
    EXPECT_EQ(filter.FieldDateRange(), TDateRange({Day(2015, 1, 10), Day(2015, 1, 10)}));
    EXPECT_EQ(to->date(), QDate(2015, 1, 10));

    // A to date of 5 January, earlier than from, gives the one-day range 5 January, and from is
    // moved back to it.
    to->setDate(QDate(2015, 1, 5));
    filter.UpdateFromControls();
    filter.UpdateControls();
    EXPECT_EQ(filter.FieldDateRange(), TDateRange({Day(2015, 1, 5), Day(2015, 1, 5)}));
    EXPECT_EQ(from->date(), QDate(2015, 1, 5));
    EXPECT_EQ(filter.FilterStr(), "(TDATE BETWEEN '2015-01-05' AND '2015-01-05')");
}

TEST(FilterControls, UnfinishedDateKeepsTheRangeAndShowsItAgain) {
    QWidget form;
    const auto from = NewPicker(form), to = NewPicker(form);
    form.show();
    TDateRangeFilter filter(QStringLiteral("TDATE"), {Day(2015, 1, 1), Day(2015, 1, 31)});
    filter.SetFromDatePicker(from.get());
    filter.SetToDatePicker(to.get());
    filter.SetEnabled(true);
    filter.UpdateControls();
    // The flag is cleared so the check below reflects only the read.
    filter.SetModified(false);

    to->setFocus();
    // Select all and backspace leave unparsable text; the assert stops the test otherwise.
    QTest::keyClick(to.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(to.get(), Qt::Key_Backspace);
    ASSERT_FALSE(to->hasAcceptableInput()) << to->text().toStdString();
    // The read keeps the range unmodified and rewrites the picker, so to shows 31 January and is
    // acceptable again.
    filter.UpdateFromControls();
    EXPECT_EQ(filter.FieldDateRange(), TDateRange({Day(2015, 1, 1), Day(2015, 1, 31)}));
    EXPECT_FALSE(filter.Modified());
    EXPECT_TRUE(to->hasAcceptableInput());
    EXPECT_EQ(to->date(), QDate(2015, 1, 31));
}

TEST(FilterControls, HandlersRunBeforeTheControlsAreUsed) {
    QLineEdit edit;
    TStringFilter filter(QStringLiteral("NAME"), QString());
    filter.SetCustomEdit(&edit);
    // A frame's handler may put the typed text into upper case before it is read.
    filter.SetOnUpdateFromControls([&edit](TFilter&) { edit.setText(edit.text().toUpper()); });
    QString shownBefore;
    filter.SetOnUpdateControls([&edit, &shownBefore](TFilter&) { shownBefore = edit.text(); });

    // The read handler upper-cases the text first; the write handler sees the old "SMITH" before
    // "JONES" is written.
    edit.setText(QStringLiteral("smith"));
    filter.UpdateFromControls();
    EXPECT_EQ(filter.FieldString(), "SMITH");
    filter.SetFieldString(QStringLiteral("JONES"));
    filter.UpdateControls();
    EXPECT_EQ(shownBefore, "SMITH");
    EXPECT_EQ(edit.text(), "JONES");
}

// A control's handler that copies the controls back while the filters write them does not
// undo what is being written.
TEST(FilterControls, ListUpdatesDoNotNest) {
    QLineEdit first, second, third;
    TFilterList list;
    auto* a = new TStringFilter(QStringLiteral("A"), QString());
    a->SetCustomEdit(&first);
    list.Add(a);
    auto* items = new TSubQueryFilter(QStringLiteral("/*T2*/ID"));
    auto* b = new TStringFilter(QStringLiteral("B"), QString());
    b->SetCustomEdit(&second);
    items->SubQueryFilterList().Add(b);
    list.Add(items);
    auto* c = new TStringFilter(QStringLiteral("C"), QString());
    c->SetCustomEdit(&third);
    list.Add(c);
    int calls = 0;
    // The list's write of "NEW A" fires this handler; afterwards c is still "NEW C", not "TYPED
    // C", so its nested read did not take effect.
    QObject::connect(&first, &QLineEdit::textChanged, [&] {
        ++calls;
        EXPECT_TRUE(list.UpdatingControls());
        list.UpdateAllFromControls();
        list.UpdateAllControls();
    });

    a->SetFieldString(QStringLiteral("NEW A"));
    b->SetFieldString(QStringLiteral("NEW B"));
    c->SetFieldString(QStringLiteral("NEW C"));
    third.setText(QStringLiteral("TYPED C"));
    // The write also reaches b in the sub-query and leaves the flag cleared.
    list.UpdateAllControls();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(list.UpdatingControls());
    EXPECT_EQ(c->FieldString(), "NEW C");
    EXPECT_EQ(third.text(), "NEW C");
    EXPECT_EQ(second.text(), "NEW B");

    second.setText(QStringLiteral("TYPED B"));
    // A read outside any write reaches b through the sub-query as usual.
    list.UpdateAllFromControls();
    EXPECT_EQ(b->FieldString(), "TYPED B");
    EXPECT_FALSE(list.UpdatingFromControls());
}

TEST(FilterControls, DestroyedControlsAreLetGo) {
    TStringFilter text(QStringLiteral("NAME"), QStringLiteral("X"));
    TDateRangeFilter date(QStringLiteral("TDATE"), TDateRange());
    {
        QLineEdit edit;
        QCheckBox box;
        QWidget form;
        const auto from = NewPicker(form), to = NewPicker(form);
        text.SetCustomEdit(&edit);
        text.SetSoundexCheckBox(&box);
        // One box is bound both as soundex and as enabled box.
        text.SetEnabledCheckBox(&box);
        date.SetFromDatePicker(from.get());
        date.SetToDatePicker(to.get());
    }
    // With the widgets gone, updates leave the value "X", an empty display text and soundex off.
    text.SetEnabled(true);
    text.UpdateControls();
    text.UpdateFromControls();
    date.SetEnabled(true);
    date.UpdateControls();
    date.UpdateFromControls();
    EXPECT_EQ(text.FieldString(), "X");
    EXPECT_EQ(text.DisplayText(), "");
    EXPECT_FALSE(text.UseSoundex());
}

} // namespace
