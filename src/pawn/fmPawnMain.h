#pragma once

#include "KdvThemeForm.h"
#include "PawnFeatures.h"
#include "VqProcessWide.h"
#include "utPawnTickets.h"

#include <QIcon>
#include <QKeySequence>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QActionGroup;
class QTabWidget;
class QTableView;
class QToolBar;
class QSplitter;
class TfraPawnHits;
class TfraPawnPurge;
class TfraPawnSearch;
class TfraSavedSearches;
class TVqGridSorter;

// The main window: after sign-in it decides what the user may do, keeps the user's last-entry
// record, and offers the pawn tickets, the hit review and the gun purge on three tabs.
class TfrmPawnMain : public TKdvMainThemeForm, public TVqProcessWide<TfrmPawnMain> {
    Q_OBJECT
public:
    explicit TfrmPawnMain(QWidget* AParent = nullptr);
    ~TfrmPawnMain() override;

    // Called once, the first time the window is shown, before the sign-in (frees the splash).
    void SetOnFirstShow(const std::function<void()>& AHandler) { FOnFirstShow = AHandler; }
    // What the window does when it is first shown: signs the user in and applies the rights.
    // False when the program ends here (nobody signed in, or no right to run the module).
    bool FormShow();
    // Adapts the menus and actions to the tab in front: "PAWN", "PAWNHIT" or "PURGE".
    void ShowMenuItems(const QString& sTabDisplayed);

    // Values held for the run.
    const QString& UserName() const { return FUserName; }
    const QString& RunLevel() const { return FRunLevel; }
    const QString& HitsLevel() const { return FHitsLevel; }
    const QString& OffenseReportsLevel() const { return FOffenseReportsLevel; }
    const QString& PurgeLevel() const { return FPurgeLevel; }
    const QString& ImportLevel() const { return FImportLevel; }
    const QString& HitReportAgencyName() const { return FHitReportAgencyName; }
    // Whether the signed-in user's rights admit AFeature.
    bool UserMayUse(TPawnFeature AFeature) const;

    // The status pictures of every status grid: index i for STATUS_INDEX i (confirmed,
    // pending, not confirmed, unrelated), 4 the open-ticket picture.
    static const QList<QIcon>& imgStatus();

    // The ticket rules over the pawn data module, asking and warning through the prompts; the
    // ticket window works with them too.
    static TPawnTickets PawnTickets();
    // Help > Help and About, through the windows the program registered.
    void ShowHelp();
    void ShowAbout();

    // The size that shows the search box with all its tabs and every column of the ticket grid;
    // the window opens at it, as far as the screen allows.
    QSize ContentsSize() const;

    bool SearchVisible() const { return FSearchVisible; }
    void SetSearchVisible(bool AValue);
    bool ToolbarVisible() const { return FToolbarVisible; }
    void SetToolbarVisible(bool AValue);

    TfraPawnSearch* fraPawnSearch1 = nullptr;
    TfraPawnHits* fraPawnHits1 = nullptr;
    TfraPawnPurge* fraPawnPurge1 = nullptr;
    TfraSavedSearches* fraSavedSearches1 = nullptr;
    TVqGridSorter* GridSorter = nullptr;

signals:
    // The user signed in and the window is ready for work.
    void Ready();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void createActions();
    void actNewExecute();
    void actDeleteExecute();
    void actOpenExecute();
    void actOpenUpdate();
    // Shows the ticket window modally for ANumber (a new ticket when ANew) and returns the number
    // it hands back.
    QString showTicket(const QString& ANumber, bool ANew);
    // Brings the ticket list up to date and puts it on ANumber, searching for it when the list
    // does not hold it.
    void locateTicket(const QString& ANumber);
    // Reads the ticket list again, staying on the same ticket where it is still listed.
    void refreshTicketList();
    // Shows how many tickets the list holds now.
    void updateResultCount();
    // Shows or hides a feature's tab, menu and items by whether the user may use it.
    void offerFeatures();
    // Where the signed-in user last left the window; restored only when it is on a screen.
    void restorePlacement();
    void savePlacement();
    // Takes the Delete and Find shortcuts away while the focus is in the search box, and gives
    // them back when it leaves.
    void searchFocusChanged(QWidget* ANow);
    void createMenus();
    void createPawnTab();
    // The hit review and the purge, each on its tab.
    void createHitAndPurgeTabs();
    void createSortMenu();
    // Sorts the ticket list by a sort-menu key.
    void sortBy(const QString& AKey);
    void afterSort();
    void actSortExecute();
    void createStatusBar();
    void updateCaption();
    void pcPawnChange(int AIndex);
    // Ends the program without asking.
    void endProgram();

    QTabWidget* pcPawn;
    QWidget* tsSearch;
    QWidget* tsHits;
    QWidget* tsPurge;
    QGroupBox* gbSearch;
    QSplitter* SavedSearchesSplitter;
    QAction* miShowHideSavedSearches;
    QToolBar* ToolBar1;
    QTableView* DBGridPawn;
    QLabel* FStatusPanels[4];
    QAction* actNew;
    QAction* actOpen;
    QAction* actDelete;
    QAction* actFind;
    QAction* actExit;
    QAction* miShowHideSearch;
    QAction* miShowHideToolbar;
    QMenu* mnuViewPawnRecords;
    QMenu* mnuPawnOptions;
    QMenu* mnuPawnHitOptions;
    QMenu* pmSort;
    QActionGroup* FSortGroup = nullptr; // the sort menu's choices, each with its key as data
    QAction* actSort;
    QMenu* mnuImport;
    QAction* miImport;
    QMenu* mnuHelp;
    QAction* miHelp;
    QAction* miAbout;

    QList<QKeySequence> OldDeleteShortCut;
    QList<QKeySequence> OldSearchShortCut;
    bool FShortcutsHeld = false;
    std::function<void()> FOnFirstShow;
    bool FShown = false;
    bool FEnding = false;
    QString xsSortOption;
    QString xsScopeOption;
    bool FSearchVisible = true;
    bool FToolbarVisible = true;
    QString FUserName;
    QString FRunLevel;
    QString FHitsLevel;
    QString FOffenseReportsLevel;
    QString FPurgeLevel;
    QString FImportLevel;
    QString FHitReportAgencyName;
};

inline TfrmPawnMain* frmPawnMain() {
    return TfrmPawnMain::Instance();
}
