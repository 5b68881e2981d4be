/*
 * Keeps a map from each bound filter to its controls and copies values between them in both
 * directions. Every setter goes through Bind, which creates the entry on first use and makes the
 * binder the filter's view. The filter then calls back through the view overrides when it is
 * enabled or disabled, when it asks for its soundex setting or display text, and when it is
 * destroyed. UpdateAllFromControls and UpdateAllControls walk a filter list and recurse into
 * sub-query filters. They share two flags, so a control handler that calls back during either pass
 * does nothing. Controls are held by QPointer, so a destroyed control reads as null and is
 * skipped.
 */
#include "utFilterBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {
// A picker on its minimum date shows no date.
QDateTime PickerDate(const QDateEdit& APicker) {
    // An unset picker yields a null QDateTime. Any other day yields that day at midnight, since
    // the picker holds only a date.
    return APicker.date() == APicker.minimumDate() ? QDateTime()
                                                   : QDateTime(APicker.date(), QTime(0, 0));
}

void SetPickerDate(QDateEdit& APicker, const QDateTime& ADate) {
    // This is the inverse of PickerDate: a value that IsDateSet rejects puts the picker on its
    // minimum, which PickerDate reads back as unset, so "no date" survives a round trip.
    APicker.setDate(IsDateSet(ADate) ? ADate.date() : APicker.minimumDate());
}

void SetCheckedSilently(QCheckBox& ABox, bool AValue) {
    // The blocker silences all of the box's signals until it goes out of scope, so its toggle
    // handlers do not react to this programmatic change.
    const QSignalBlocker silent(&ABox);
    ABox.setChecked(AValue);
}

template <typename AFunction> void ForEachSubFilter(TFilter& AFilter, AFunction AFunc) {
    // Only a sub-query filter has children; for any other filter this does nothing. Recursing
    // further is left to the lambda each caller passes.
    if (auto* sub = dynamic_cast<TSubQueryFilter*>(&AFilter)) {
        TSubQueryFilterList& list = sub->SubQueryFilterList();
        for (int i = 0; i < list.Count(); ++i)
            AFunc(*list.Items(i));
    }
}
} // namespace

TFilterBinder::TFilterBinder() = default;

TFilterBinder::~TFilterBinder() {
    // Every filter still bound loses its view pointer, so none is left pointing at the destroyed
    // binder.
    for (const auto& entry : FControls)
        entry.second.Filter->SetView(nullptr);
}

TFilterBinder::TControls& TFilterBinder::Bind(TFilter& AFilter) {
    // A filter has one view at a time. Binding it again to this same binder is allowed, which is
    // how repeated setters reuse one entry.
    if (AFilter.View() && AFilter.View() != this)
        throw EVqError(QStringLiteral("The filter %1 is bound elsewhere").arg(AFilter.FieldName()));
    AFilter.SetView(this);
    // operator[] creates a default entry the first time and returns the same entry afterwards, so
    // setters for different controls build up on one entry.
    TControls& controls = FControls[&AFilter];
    controls.Filter = &AFilter;
    return controls;
}

const TFilterBinder::TControls* TFilterBinder::Find(const TFilter& AFilter) const {
    const auto found = FControls.find(&AFilter);
    return found == FControls.end() ? nullptr : &found->second;
}

QCheckBox* TFilterBinder::EnabledCheckBox(const TFilter& AFilter) const {
    const TControls* controls = Find(AFilter);
    return controls ? controls->EnabledCheckBox.data() : nullptr;
}

void TFilterBinder::SetEnabledCheckBox(TFilter& AFilter, QCheckBox* AValue) {
    Bind(AFilter).EnabledCheckBox = AValue;
}

QWidget* TFilterBinder::CustomEdit(const TStringFilter& AFilter) const {
    const TControls* controls = Find(AFilter);
    return controls ? controls->CustomEdit.data() : nullptr;
}

void TFilterBinder::SetCustomEdit(TStringFilter& AFilter, QWidget* AValue) {
    // Null is accepted and unbinds the control. Any other widget type is refused before Bind runs,
    // so a refused widget leaves the filter unbound.
    if (AValue && !qobject_cast<QLineEdit*>(AValue) && !qobject_cast<QComboBox*>(AValue))
        throw EVqError(QStringLiteral("A string filter binds a line edit or a combo box, not ") +
                       QString::fromLatin1(AValue->metaObject()->className()));
    TControls& controls = Bind(AFilter);
    controls.CustomEdit = AValue;
    // The new control takes the filter's current enabled state at once, unless
    // CanSetControlProperties is false.
    EnableControls(controls);
}

void TFilterBinder::SetSoundexCheckBox(TStringFilter& AFilter, QCheckBox* AValue) {
    Bind(AFilter).SoundexCheckBox = AValue;
}

void TFilterBinder::SetCanSetControlProperties(TStringFilter& AFilter, bool AValue) {
    Bind(AFilter).CanSetControlProperties = AValue;
}

void TFilterBinder::SetFromDatePicker(TDateRangeFilter& AFilter, QDateEdit* AValue) {
    Bind(AFilter).FromDatePicker = AValue;
    if (AValue)
        AValue->setEnabled(AFilter.Enabled());
}

void TFilterBinder::SetToDatePicker(TDateRangeFilter& AFilter, QDateEdit* AValue) {
    Bind(AFilter).ToDatePicker = AValue;
    if (AValue)
        AValue->setEnabled(AFilter.Enabled());
}

void TFilterBinder::SetOnUpdateControls(TFilter& AFilter, TNotifyEvent AEvent) {
    Bind(AFilter).OnUpdateControls = std::move(AEvent);
}

void TFilterBinder::SetOnUpdateFromControls(TFilter& AFilter, TNotifyEvent AEvent) {
    Bind(AFilter).OnUpdateFromControls = std::move(AEvent);
}

void TFilterBinder::EnableControls(const TControls& AControls) {
    const bool enabled = AControls.Filter->Enabled();
    // The custom edit honours CanSetControlProperties, but the pickers are switched whatever that
    // flag says.
    if (AControls.CustomEdit && AControls.CanSetControlProperties)
        AControls.CustomEdit->setEnabled(enabled);
    for (QDateEdit* picker : {AControls.FromDatePicker.data(), AControls.ToDatePicker.data()})
        if (picker)
            picker->setEnabled(enabled);
}

// Only string filters have a custom edit and only date filters have pickers, as the setters
// take them.
void TFilterBinder::ReadControls(TControls& AControls) {
    TFilter& filter = *AControls.Filter;
    // The handler runs before any control is read, so it sees the filter as it was before this
    // read.
    if (AControls.OnUpdateFromControls)
        AControls.OnUpdateFromControls(filter);
    if (AControls.EnabledCheckBox) {
        // FilterInUse follows the box, so a later WriteControls, which writes only for a filter in
        // use, writes this box back.
        filter.SetEnabled(AControls.EnabledCheckBox->isChecked());
        filter.SetFilterInUse(filter.Enabled());
    }
    // qobject_cast of a null pointer gives null, so a filter without a custom edit skips both
    // branches.
    if (const auto* edit = qobject_cast<const QLineEdit*>(AControls.CustomEdit.data())) {
        static_cast<TStringFilter&>(filter).SetFieldString(edit->text());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(AControls.CustomEdit.data())) {
        auto& text = static_cast<TStringFilter&>(filter);
        // With UseLookupValue the current item's data is stored as the key, for example "42" for
        // an item showing a name with data 42; otherwise the visible text is stored.
        text.SetFieldString(text.UseLookupValue() ? combo->currentData().toString()
                                                  : combo->currentText());
    }
    QDateEdit* from = AControls.FromDatePicker;
    QDateEdit* to = AControls.ToDatePicker;
    // A range needs both pickers; with only one of them bound, the range is neither read here nor
    // written in WriteControls.
    if (!from || !to)
        return;
    if (!from->hasAcceptableInput() || !to->hasAcceptableInput()) {
        // This calls UpdateControls rather than UpdateAllControls, so the running flags do not
        // stop it. It writes the filter's unchanged range back over the unfinished text, and
        // OnUpdateControls runs as well.
        UpdateControls(filter);
        return;
    }
    static_cast<TDateRangeFilter&>(filter).SetFieldDateRange({PickerDate(*from), PickerDate(*to)});
}

void TFilterBinder::WriteControls(TControls& AControls) {
    TFilter& filter = *AControls.Filter;
    if (AControls.OnUpdateControls)
        AControls.OnUpdateControls(filter);
    // A filter that is not in use leaves its box as the user set it.
    if (AControls.EnabledCheckBox && filter.FilterInUse())
        AControls.EnabledCheckBox->setChecked(filter.Enabled());
    // With CanSetControlProperties false, the control's value is never written.
    if (AControls.CustomEdit && AControls.CanSetControlProperties) {
        const auto& text = static_cast<const TStringFilter&>(filter);
        if (auto* edit = qobject_cast<QLineEdit*>(AControls.CustomEdit.data())) {
            edit->setText(text.FieldString());
        } else if (auto* combo = qobject_cast<QComboBox*>(AControls.CustomEdit.data())) {
            if (text.UseLookupValue()) {
                // Keys compared as text: a combo may hold numbers where the filter holds text.
                int index = combo->count() - 1;
                // The search runs from the last item down. With no match the index ends at -1,
                // which clears the combo's current item. For example, item data 1, 2, 3 and
                // FieldString "2" stop at index 1.
                while (index >= 0 && combo->itemData(index).toString() != text.FieldString())
                    --index;
                combo->setCurrentIndex(index);
            } else if (combo->isEditable()) {
                // An editable combo shows the text even when no item holds it.
                combo->setEditText(text.FieldString());
            } else {
                // findText gives -1 for text that is not in the list, which leaves no item
                // selected.
                combo->setCurrentIndex(combo->findText(text.FieldString()));
            }
        }
    }
    if (AControls.FromDatePicker && AControls.ToDatePicker) {
        const TDateRange& range = static_cast<const TDateRangeFilter&>(filter).FieldDateRange();
        SetPickerDate(*AControls.FromDatePicker, range.FromDate);
        SetPickerDate(*AControls.ToDatePicker, range.ToDate);
    }
}

void TFilterBinder::UpdateFromControls(TFilter& AFilter) {
    if (const auto found = FControls.find(&AFilter); found != FControls.end())
        ReadControls(found->second);
    ForEachSubFilter(AFilter, [this](TFilter& ASub) { UpdateFromControls(ASub); });
}

void TFilterBinder::UpdateControls(TFilter& AFilter) {
    if (const auto found = FControls.find(&AFilter); found != FControls.end())
        WriteControls(found->second);
    ForEachSubFilter(AFilter, [this](TFilter& ASub) { UpdateControls(ASub); });
}

void TFilterBinder::UpdateAllFromControls(TBaseFilterList& AList) {
    // Either flag blocks both passes. A handler fired while the controls are being written must
    // not read half-written controls back, and a handler fired while the controls are being read
    // must not write over them.
    if (FUpdatingControls || FUpdatingFromControls)
        return;
    // The rollback restores false even when a handler throws.
    const QScopedValueRollback<bool> running(FUpdatingFromControls, true);
    for (int i = 0; i < AList.Count(); ++i)
        UpdateFromControls(*AList.Items(i));
}

void TFilterBinder::UpdateAllControls(TBaseFilterList& AList) {
    if (FUpdatingControls || FUpdatingFromControls)
        return;
    const QScopedValueRollback<bool> running(FUpdatingControls, true);
    for (int i = 0; i < AList.Count(); ++i)
        UpdateControls(*AList.Items(i));
}

void TFilterBinder::SetEnabledCheckBoxToDefault(TFilter& AFilter, bool AUseDefault) {
    // A sub-query filter's own check box is never set; only the boxes of its sub-filters are.
    if (dynamic_cast<TSubQueryFilter*>(&AFilter)) {
        ForEachSubFilter(AFilter,
                         [&](TFilter& ASub) { SetEnabledCheckBoxToDefault(ASub, AUseDefault); });
        return;
    }
    if (QCheckBox* box = EnabledCheckBox(AFilter))
        SetCheckedSilently(*box, AUseDefault && AFilter.DefaultEnabled());
}

void TFilterBinder::SetAllEnabledCheckBoxToDefault(TBaseFilterList& AList, bool AUseDefault) {
    for (int i = 0; i < AList.Count(); ++i)
        SetEnabledCheckBoxToDefault(*AList.Items(i), AUseDefault);
}

void TFilterBinder::FilterDestroyed(TFilter& AFilter) {
    // The filter calls this as it is destroyed. Dropping its entry keeps later passes and
    // destructor cleanup from dereferencing it.
    FControls.erase(&AFilter);
}

void TFilterBinder::EnabledChanged(TFilter& AFilter) {
    // A filter with no entry is ignored.
    if (const TControls* controls = Find(AFilter))
        EnableControls(*controls);
}

std::optional<bool> TFilterBinder::UseSoundex(const TStringFilter& AFilter) const {
    const TControls* controls = Find(AFilter);
    // nullopt tells the filter that no box holds its setting. A box that has been destroyed reads
    // as null through its QPointer.
    if (!controls || !controls->SoundexCheckBox)
        return std::nullopt;
    return controls->SoundexCheckBox->isChecked();
}

bool TFilterBinder::SetUseSoundex(TStringFilter& AFilter, bool AValue) {
    const TControls* controls = Find(AFilter);
    if (!controls || !controls->SoundexCheckBox)
        return false;
    // A box shared by several filters changes for all of them. false is returned when there is no
    // box to hold the value.
    SetCheckedSilently(*controls->SoundexCheckBox, AValue);
    return true;
}

std::optional<QString> TFilterBinder::DisplayText(const TStringFilter& AFilter) const {
    const TControls* controls = Find(AFilter);
    if (!controls)
        return std::nullopt;
    if (const auto* edit = qobject_cast<const QLineEdit*>(controls->CustomEdit.data()))
        return edit->text();
    // A combo reports its visible text, not the lookup key that ReadControls may store.
    if (const auto* combo = qobject_cast<const QComboBox*>(controls->CustomEdit.data()))
        return combo->currentText();
    return std::nullopt;
}
