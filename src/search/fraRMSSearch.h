#pragma once

#include "utFilter.h"
#include "utFilterBinder.h"

#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// A records search: one tab per search category, Search / Clear / Save Search, the result
// counter, the advanced mode that keeps every tab's criteria, and the search-state text that
// saved searches keep. A derived frame adds the category tabs and their filters.
class TfraRMSSearch : public QWidget {
    Q_OBJECT
public:
    using TVqSaveSearchEvent =
        std::function<void(const QString& ASearchState, const QString& ASearchSummary)>;
    using TNotifyEvent = std::function<void()>;

    explicit TfraRMSSearch(QWidget* AParent = nullptr);
    ~TfraRMSSearch() override;

    TVqMSQuery* DataSet() const { return FFilterList.DataSet(); }
    void SetDataSet(TVqMSQuery* AValue) { FFilterList.SetDataSet(AValue); }
    TFilterList& FilterList() { return FFilterList; }
    void SetOnSaveSearch(const TVqSaveSearchEvent& AEvent) { FOnSaveSearch = AEvent; }
    void SetOnSearchComplete(const TNotifyEvent& AEvent) { FOnSearchComplete = AEvent; }
    bool AdvancedSearchEnabled() const { return FAdvancedSearchEnabled; }
    virtual void SetAdvancedSearchEnabled(bool AValue);

    // The active page, the mode and every filter's entries as one text (builds the summary too).
    QString SearchString();
    // Restores such a text and searches.
    void SetSearchString(const QString& AValue);
    const QString& SearchSummary() const { return sSearchSummary; }

    // Runs the search; false when it could not run (an invalid value was reported).
    virtual bool ExecuteSearch();
    void ClearAll();
    void FocusFirstSearchField();
    void UpdateResultCountDisplay(bool ShowWarning);
    virtual void ClearSearchResults();

    // Room for every category tab side by side, so that none hides behind the scroll arrows.
    QSize sizeHint() const override;

    QAction* actApply;
    QAction* actClearAll;
    QAction* actSave;

protected:
    // Creates the filters of the derived frame and binds them to its controls.
    virtual void InitializeFilters(TFilterList& AFilterList) = 0;
    // Shows the filters of the list in the frame's controls.
    TFilterBinder& Binder() { return FBinder; }
    // Called before the filters read their controls.
    virtual void PrepareSearch() {}
    virtual void DoSearchComplete();
    // Adds a category tab before the advanced tab.
    void AddSearchPage(QWidget* APage, const QString& ACaption);
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Cuts the frame's handlers off from its children and their events. Each destructor of the
    // frame calls it first: the window's own teardown moves the focus and closes pages after
    // the frame's members are gone, and those signals must reach nothing.
    void DisconnectHandlers();

    QTabWidget* pcSearch;
    QWidget* tsAdvancedSearch;

private:
    void pcSearchChange(int AIndex);
    void RefreshSummary();
    void SaveSearch();
    void ApplySearch();

    QLabel* lblCount;
    QLabel* lblResultCount;
    QPushButton* btnClearAll;
    QPushButton* btnApply;
    QPushButton* btnSave;
    QCheckBox* ckAdvancedSearchEnabled;
    QPlainTextEdit* mmSummary;
    TFilterList FFilterList;
    // After the list: lets go of the filters before they go.
    TFilterBinder FBinder;
    TVqSaveSearchEvent FOnSaveSearch;
    TNotifyEvent FOnSearchComplete;
    QString sSearchSummary;
    bool FAdvancedSearchEnabled = false;
    bool FChangingPage = false;
};
