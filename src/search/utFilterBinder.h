#pragma once

#include "utFilter.h"

#include <QPointer>
#include <functional>
#include <unordered_map>

class QCheckBox;
class QDateEdit;
class QWidget;

// Shows filters in controls and copies values between them: UpdateFromControls takes what the
// user entered into the filters, UpdateControls shows the filters' values. While a filter is
// bound, the binder is its view: its controls are enabled and disabled with it, and a soundex
// check box keeps its UseSoundex setting.
//
// A string filter binds a QLineEdit (its text) or a QComboBox (its text, or with UseLookupValue
// the current item's data as the key value). A date filter binds two QDateEdit pickers; a
// picker showing its minimumDate() means "no date" (give it a specialValueText such as a blank
// so the user sees an empty field). Enable and soundex check boxes are QCheckBoxes. A control
// that is destroyed is let go; a filter that is destroyed is forgotten.
class TFilterBinder : private TFilterView {
public:
    using TNotifyEvent = std::function<void(TFilter& ASender)>;

    TFilterBinder();
    ~TFilterBinder();
    TFilterBinder(const TFilterBinder&) = delete;
    TFilterBinder& operator=(const TFilterBinder&) = delete;

    // An optional check box that mirrors the filter's Enabled.
    QCheckBox* EnabledCheckBox(const TFilter& AFilter) const;
    void SetEnabledCheckBox(TFilter& AFilter, QCheckBox* AValue);
    // The string filter's control: a QLineEdit or a QComboBox (anything else raises EVqError).
    // It is enabled and disabled with the filter, and the summary shows what it shows.
    QWidget* CustomEdit(const TStringFilter& AFilter) const;
    void SetCustomEdit(TStringFilter& AFilter, QWidget* AValue);
    // A check box that holds the filter's UseSoundex; several filters may share one.
    void SetSoundexCheckBox(TStringFilter& AFilter, QCheckBox* AValue);
    // False: the binder never writes to the filter's control (neither value nor enabled state).
    void SetCanSetControlProperties(TStringFilter& AFilter, bool AValue);
    // Each picker takes the filter's enabled state when it is bound.
    void SetFromDatePicker(TDateRangeFilter& AFilter, QDateEdit* AValue);
    void SetToDatePicker(TDateRangeFilter& AFilter, QDateEdit* AValue);
    // Called first by UpdateControls and UpdateFromControls.
    void SetOnUpdateControls(TFilter& AFilter, TNotifyEvent AEvent);
    void SetOnUpdateFromControls(TFilter& AFilter, TNotifyEvent AEvent);

    // Control to filter. A date filter whose picker holds unfinished input keeps its range and
    // shows it again. A sub-query filter goes on with its own filters.
    void UpdateFromControls(TFilter& AFilter);
    // Filter to control; an enable check box only for a filter in use (its handlers see it).
    void UpdateControls(TFilter& AFilter);
    // The same for every filter of a list; each does nothing while either runs already (a
    // control's handler calling back).
    void UpdateAllFromControls(TBaseFilterList& AList);
    void UpdateAllControls(TBaseFilterList& AList);
    bool UpdatingControls() const { return FUpdatingControls; }
    bool UpdatingFromControls() const { return FUpdatingFromControls; }
    // Sets the enable check box, silently, to DefaultEnabled or to unchecked; a sub-query
    // filter passes this on to its filters.
    void SetEnabledCheckBoxToDefault(TFilter& AFilter, bool AUseDefault);
    void SetAllEnabledCheckBoxToDefault(TBaseFilterList& AList, bool AUseDefault);

private:
    struct TControls {
        TFilter* Filter = nullptr;
        QPointer<QCheckBox> EnabledCheckBox;
        QPointer<QWidget> CustomEdit;
        QPointer<QCheckBox> SoundexCheckBox;
        bool CanSetControlProperties = true;
        QPointer<QDateEdit> FromDatePicker, ToDatePicker;
        TNotifyEvent OnUpdateControls, OnUpdateFromControls;
    };

    // The filter's entry, made on first use; the binder becomes the filter's view.
    TControls& Bind(TFilter& AFilter);
    // The filter's entry; null when nothing of it is bound.
    const TControls* Find(const TFilter& AFilter) const;
    void EnableControls(const TControls& AControls);
    void ReadControls(TControls& AControls);
    void WriteControls(TControls& AControls);

    void FilterDestroyed(TFilter& AFilter) override;
    void EnabledChanged(TFilter& AFilter) override;
    std::optional<bool> UseSoundex(const TStringFilter& AFilter) const override;
    bool SetUseSoundex(TStringFilter& AFilter, bool AValue) override;
    std::optional<QString> DisplayText(const TStringFilter& AFilter) const override;

    std::unordered_map<const TFilter*, TControls> FControls;
    bool FUpdatingControls = false;
    bool FUpdatingFromControls = false;
};
