#pragma once

#include "VqMSAccess.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class TVqSQLDatabase;
class TdtmAccess;

// What a saved-search entry of the list holds besides its caption.
struct TVqSavedSearch {
    // A search not stored yet: it gets a new row key.
    TVqSavedSearch(const QString& AStateStr, const QString& ASummary);
    TVqSavedSearch(const QString& AStateStr, const QString& ASummary, const QString& AUniqueKey);

    QString StateStr;
    QString Summary;
    QString UniqueKey;
};

// The signed-in user's saved searches of this program, beside the search frame: stores the
// search the search frame hands over under a "Search n" name the user can change at once, and
// hands a stored search's state text back to the host on Open. Rows live in SavedSearches of
// the personnel database, per program and personnel number.
class TfraSavedSearches : public QWidget {
    Q_OBJECT
public:
    using TVqOpenSearchEvent = std::function<void(const QString& ASearchState)>;

    explicit TfraSavedSearches(QWidget* AParent = nullptr);
    ~TfraSavedSearches() override;

    // Stores a search under the first free "Search n" name and starts editing that name.
    void SaveSearch(const QString& ASearchState, const QString& ASearchSummary);
    // Builds the list again from the database.
    void LoadSearchList();
    // Builds the list again, keeping the selection where it can.
    void RefreshSavedList();

    void SetOnOpenSearch(const TVqOpenSearchEvent& AEvent) { FOnOpenSearch = AEvent; }

    // Setting either reloads the list.
    const QString& ProgramName() const { return FProgramName; }
    void SetProgramName(const QString& AValue);
    const QString& PerNo() const { return FPerNo; }
    void SetPerNo(const QString& AValue);

    // The database the searches are kept in; without one the list stays empty.
    TVqSQLDatabase* Connection() const { return qrySavedSearches.Connection(); }
    void SetConnection(TVqSQLDatabase* AValue);

    // Hiding the frame also hides its pane in the splitter and recaptions the show/hide item.
    void setVisible(bool AVisible) override;

    // The menu item whose click shows and hides the frame.
    QAction* ShowHideSavedSearchesMenuItem() const { return FShowHideSavedSearchesMenuItem; }
    void SetShowHideSavedSearchesMenuItem(QAction* AValue);
    // The splitter that has the frame in one of its panes; that pane is shown and hidden with
    // the frame.
    QSplitter* SavedSearchesSplitter() const;
    void SetSavedSearchesSplitter(QSplitter* AValue);

    // False: the list is white on black; true: the standard window colours.
    bool UseWindowsFontsAndColors() const { return FUseWindowsFontsAndColors; }
    void SetUseWindowsFontsAndColors(bool AValue);

    TVqMSQuery qrySavedSearches;

private:
    void miSavedSearchOpenClick();
    void miSavedSearchDeleteClick();
    void miSavedSearchRenameClick();
    // The rule for a name typed in place: false keeps the old name.
    bool RenameEntry(QListWidgetItem* AItem, const QString& ANewName);
    // Runs the query for the current program and personnel number and lists its rows.
    void FillList();
    QListWidgetItem* AddEntry(const QString& ACaption, const TVqSavedSearch& ASearch);
    QListWidgetItem* SelectedEntry() const;
    QListWidgetItem* EntryWithKey(const QString& AUniqueKey) const;
    // The first "Search n" that no entry is called, letter case aside.
    QString NewSearchName() const;
    bool CaptionTaken(const QString& ACaption, const QListWidgetItem* AExcept = nullptr) const;
    void ScrollSelectedIntoView();
    // The pane of the splitter that is or holds the frame; none when it is elsewhere.
    QWidget* SplitterPane();
    // Lists the searches of the user who signed in to AAccess.
    void UseSignedInUser(TdtmAccess& AAccess);

    QGroupBox* gbSavedSearches;
    QListWidget* lvSavedSearches;
    QMenu* pmSavedSearches;
    QAction* miSavedSearchOpen;
    QAction* miSavedSearchDelete;
    QAction* miSavedSearchRename;
    QAction* miRefreshSearches;
    // Scrolls a renamed entry into view once the list has sorted it into place.
    QTimer FMakeVisibleTimer;

    TVqOpenSearchEvent FOnOpenSearch;
    QString FProgramName;
    QString FPerNo;
    QPointer<QAction> FShowHideSavedSearchesMenuItem;
    QMetaObject::Connection FMenuItemConnection;
    QPointer<QSplitter> FSavedSearchesSplitter;
    bool FUseWindowsFontsAndColors = false;
};
