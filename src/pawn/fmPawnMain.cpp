/*
 * The main pawn window: a tab widget with the ticket search and list page, the hit review page and
 * the purge page, plus menus, a toolbar and a four-panel status bar, all built in the constructor
 * around the shared pawn data module. Signing in waits until the window is first shown: showEvent
 * posts FormShow, which logs in, reads the access levels, shows or hides features and restores the
 * window placement, and a failed sign-in ends the program. Opening, adding and deleting tickets go
 * through the modal ticket window and TPawnTickets, after which the ticket list is read again and
 * the cursor is put back on a row. Changing tabs switches which menus and actions are live and
 * refreshes that page's list, and the user's window placement is saved to an INI file on close.
 */
#include "fmPawnMain.h"

#include "VqBusyCursor.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqGridSortLib.h"
#include "VqPrompts.h"
#include "VqVersion.h"
#include "VqWindowFactories.h"
#include "dmAccess.h"
#include "dmMastCfg.h"
#include "dmPawn.h"
#include "fmViewPawn.h"
#include "fraPawnHits.h"
#include "fraPawnPurge.h"
#include "fraPawnSearch.h"
#include "fraSavedSearches.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The suite name passed to every access-level check in FormShow.
const QString Suite = QStringLiteral("RMS");
// Fifteen blanks that separate the parts of the window title.
const QString Blanks15 = QString(15, u' ');

// Where each user's window placement is kept: the user's own configuration folder.
QString PlacementFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("windows.ini"));
}

// QSettings treats '/' as a group separator, so it is replaced to keep each user in one flat
// group: user "ab/cd" gives group "frmPawnMain.ab_cd".
QString PlacementGroup(const QString& AUser) {
    return QStringLiteral("frmPawnMain.") + QString(AUser).replace(u'/', u'_');
}

// The parent owns the action and deletes it. The object name makes the action findable by name.
QAction* action(QObject* AParent, const char* AName, const QString& AText,
                const QList<QKeySequence>& AShortcuts = {}) {
    auto* a = new QAction(AText, AParent);
    a->setObjectName(QLatin1String(AName));
    a->setShortcuts(AShortcuts);
    return a;
}
} // namespace

// The order of the calls matters. createActions must come first because the pages and the toolbar
// wire actOpen, actExit and the rest. createMenus hands items to fraSavedSearches1 and
// fraPawnHits1, so it must follow the pages. SetSearchVisible and SetToolbarVisible write to menu
// items that createMenus makes. FormShow fills the status panels, and offerFeatures runs again
// there once the access levels are read.
TfrmPawnMain::TfrmPawnMain(QWidget* AParent) : TKdvMainThemeForm(AParent) {
    setObjectName(QStringLiteral("frmPawnMain"));
    setMinimumSize(800, 600);
    createActions();
    pcPawn = new QTabWidget(this);
    pcPawn->setObjectName(QStringLiteral("pcPawn"));
    tsSearch = new QWidget;
    tsSearch->setObjectName(QStringLiteral("tsSearch"));
    tsHits = new QWidget;
    tsHits->setObjectName(QStringLiteral("tsHits"));
    tsPurge = new QWidget;
    tsPurge->setObjectName(QStringLiteral("tsPurge"));
    pcPawn->addTab(tsSearch, QStringLiteral("Pawn"));
    pcPawn->addTab(tsHits, QStringLiteral("Pawn Hits"));
    pcPawn->addTab(tsPurge, QStringLiteral("Pawn Ticket Purge"));
    setCentralWidget(pcPawn);
    createPawnTab();
    createHitAndPurgeTabs();
    createMenus();
    createStatusBar();
    connect(pcPawn, &QTabWidget::currentChanged, this, &TfrmPawnMain::pcPawnChange);
    actOpenUpdate();
    SetSearchVisible(true);
    SetToolbarVisible(true);
    offerFeatures();
    updateCaption();
    // The wanted size is capped to the screen's free area, then raised to the minimum: a wanted
    // 1400x700 on a 1280x984 area becomes 1280x700.
    const QRect screenArea = screen()->availableGeometry();
    resize(ContentsSize().boundedTo(screenArea.size()).expandedTo(minimumSize()));
}

// Disconnecting here keeps the focusChanged handler from reaching gbSearch and the actions after
// they are deleted.
TfrmPawnMain::~TfrmPawnMain() {
    // Closing the window moves the focus once more, after the members are gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Starts from the window's own hint and only ever widens it, so that every grid column is visible
// without scrolling.
QSize TfrmPawnMain::ContentsSize() const {
    QSize wanted = sizeHint();
    // A grid's own hint is a default size; this one wants all of its columns.
    const int gridWidth = DBGridPawn->horizontalHeader()->length() +
                          DBGridPawn->verticalScrollBar()->sizeHint().width() +
                          2 * DBGridPawn->frameWidth();
    // The room outside the search page is the window hint less the page hint, plus the page's left
    // and right margins. With a header of 900, a scroll bar of 17, a frame of 1 and 20 around, the
    // window asks for at least 939 pixels.
    const QMargins margins = tsSearch->layout()->contentsMargins();
    const int around =
        sizeHint().width() - tsSearch->sizeHint().width() + margins.left() + margins.right();
    wanted.setWidth(std::max(wanted.width(), gridWidth + around));
    return wanted;
}

// Builds the commands shared by the toolbar, the menus, the grid and the hit and purge frames.
void TfrmPawnMain::createActions() {
    actNew = action(this, "actNew", QStringLiteral("&New"), {QKeySequence(Qt::ALT | Qt::Key_A)});
    actOpen = action(this, "actOpen", QStringLiteral("Open Pawn Ticket"),
                     {QKeySequence(Qt::ALT | Qt::Key_V)});
    actDelete =
        action(this, "actDelete", QStringLiteral("&Delete"), {QKeySequence(Qt::ALT | Qt::Key_D)});
    actFind = action(this, "actFind", QStringLiteral("Find"), {QKeySequence(Qt::Key_Space)});
    actExit = action(this, "actExit", QStringLiteral("E&xit"),
                     {QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::Key_Escape)});
    // Shortcuts work while the toolbar is hidden too.
    addActions({actNew, actOpen, actDelete, actFind, actExit});
    // Find shows the search box if it is hidden and puts the cursor in its first field.
    connect(actFind, &QAction::triggered, this, [this] {
        SetSearchVisible(true);
        if (fraPawnSearch1)
            fraPawnSearch1->FocusFirstSearchField();
    });
    actSort = action(this, "actSort", QStringLiteral("&Sort"), {QKeySequence(Qt::Key_F4)});
    addAction(actSort);
    connect(actSort, &QAction::triggered, this, &TfrmPawnMain::actSortExecute);
    connect(actNew, &QAction::triggered, this, &TfrmPawnMain::actNewExecute);
    connect(actDelete, &QAction::triggered, this, &TfrmPawnMain::actDeleteExecute);
    connect(actOpen, &QAction::triggered, this, &TfrmPawnMain::actOpenExecute);
    // Find's shortcut is a plain Space and Delete's is Alt+D. searchFocusChanged lifts both while
    // a search field has focus, so typing there does not fire them.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* ANow) { searchFocusChanged(ANow); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
}

// Without a data module, no search frame or grid model is built and fraPawnSearch1 stays unset.
// The later checks of fraPawnSearch1 cover that case.
void TfrmPawnMain::createPawnTab() {
    gbSearch = new QGroupBox(QStringLiteral("Search"), tsSearch);
    gbSearch->setObjectName(QStringLiteral("gbSearch"));
    if (TdtmPawn* pawn = dtmPawn()) {
        TfraPawnSearch::TSources sources;
        sources.Tickets = &pawn->tblPawn;
        sources.ArticleTypes = &pawn->tblCfgPropertyType;
        sources.HitStatuses = &pawn->qryHitStatus;
        sources.StatusImages = imgStatus();
        // A function rather than a value, so the agency abbreviation is read whenever the search
        // asks for it.
        sources.AgencyAbbrev = [] { return GetAgencyValue(QStringLiteral("ABBREV")); };
        fraPawnSearch1 = new TfraPawnSearch(sources, gbSearch);
        fraPawnSearch1->setObjectName(QStringLiteral("fraPawnSearch1"));
        // After a search runs, the focus moves to the result grid so the keyboard can move through
        // the rows.
        fraPawnSearch1->SetOnSearchComplete([this] { DBGridPawn->setFocus(); });
        (new QVBoxLayout(gbSearch))->addWidget(fraPawnSearch1);
    }
    // The saved searches sit at the right of the search box, with a splitter between them.
    SavedSearchesSplitter = new QSplitter(tsSearch);
    SavedSearchesSplitter->setObjectName(QStringLiteral("SavedSearchesSplitter"));
    SavedSearchesSplitter->addWidget(gbSearch);
    fraSavedSearches1 = new TfraSavedSearches(SavedSearchesSplitter);
    fraSavedSearches1->setObjectName(QStringLiteral("fraSavedSearches1"));
    SavedSearchesSplitter->addWidget(fraSavedSearches1);
    SavedSearchesSplitter->setStretchFactor(0, 1);
    fraSavedSearches1->SetSavedSearchesSplitter(SavedSearchesSplitter);
    fraSavedSearches1->SetUseWindowsFontsAndColors(true);
    // Opening a saved search shows the search box and loads the saved state string into the search
    // frame.
    fraSavedSearches1->SetOnOpenSearch([this](const QString& AState) {
        SetSearchVisible(true);
        if (fraPawnSearch1)
            fraPawnSearch1->SetSearchString(AState);
    });
    // The search frame's Save command stores its state and summary through the saved-searches
    // frame.
    if (fraPawnSearch1)
        fraPawnSearch1->SetOnSaveSearch([this](const QString& AState, const QString& ASummary) {
            fraSavedSearches1->SaveSearch(AState, ASummary);
        });
    DBGridPawn = new QTableView(tsSearch);
    DBGridPawn->setObjectName(QStringLiteral("DBGridPawn"));
    DBGridPawn->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridPawn->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridPawn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridPawn->verticalHeader()->hide();
    if (TdtmPawn* pawn = dtmPawn()) {
        // STATUS_INDEX is a hit code less Confirmed and picks an icon from imgStatus. For example,
        // HitPending 108002 gives index 1, the "pending" image.
        pawn->dsPawn.SetColumns({{QStringLiteral("STATUS_INDEX"), 5, QStringLiteral("Hits"), true},
                                 {QStringLiteral("PAWNTICKNO"), 17, QStringLiteral("Pawn Number")},
                                 {QStringLiteral("LNAME"), 20, QStringLiteral("Last Name")},
                                 {QStringLiteral("FNAME"), 15, QStringLiteral("First Name")},
                                 {QStringLiteral("MNAME"), 15, QStringLiteral("Middle Name")},
                                 {QStringLiteral("BBUSINESS"), 30, QStringLiteral("Pawn Shop")},
                                 {QStringLiteral("CONTROLNO"), 15, QStringLiteral("Ticket #")},
                                 {QStringLiteral("TRANSDATE"), 18, QStringLiteral("Date")},
                                 {QStringLiteral("TRANSTIME"), 5, QStringLiteral("Time")}});
        pawn->dsPawn.SetImageList(imgStatus());
        pawn->dsPawn.AttachToView(DBGridPawn);
        // The secondary fields break ties in every sort. The alternate definitions name two
        // composite keys, DATETIME and CUSTOMER, each with a caption in brackets and its field
        // list, and the sort menu uses these keys.
        GridSorter = new TVqGridSorter(this, DBGridPawn);
        GridSorter->setObjectName(QStringLiteral("GridSorter"));
        GridSorter->SetSecondarySortFields(QStringLiteral("TRANSDATE, TRANSTIME, UNIQUEKEY"));
        GridSorter->SetAltSortDefs({QStringLiteral("DATETIME=[Date + Time]TRANSDATE, TRANSTIME"),
                                    QStringLiteral("CUSTOMER=[Pawn Customer]LNAME, FNAME, MNAME")});
        GridSorter->SetSortOrder(QStringLiteral("PAWNTICKNO"), false);
        // After each sort, the sort menu's check mark and the window caption follow the sorter.
        GridSorter->SetAfterSort([this](TVqGridSorter&) { afterSort(); });
        // Open is enabled or disabled as the ticket list gains or loses rows.
        connect(&pawn->tblPawn, &TVqDataSet::RowsChanged, this, &TfrmPawnMain::actOpenUpdate);
    }
    connect(DBGridPawn, &QAbstractItemView::doubleClicked, actOpen, &QAction::trigger);
    // Enter opens the ticket too. The grid takes the key itself: the view would only signal the
    // activation and pass the key on to the window.
    auto* openByEnter = new QAction(DBGridPawn);
    openByEnter->setObjectName(QStringLiteral("actOpenByEnter"));
    openByEnter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    openByEnter->setShortcutContext(Qt::WidgetShortcut);
    DBGridPawn->addAction(openByEnter);
    connect(openByEnter, &QAction::triggered, actOpen, &QAction::trigger);
    // Must come after GridSorter is set up, because createSortMenu ends with afterSort, which
    // reads the sorter.
    createSortMenu();
    ToolBar1 = new QToolBar(tsSearch);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {actOpen, actNew, actDelete, actFind, actExit})
        ToolBar1->addAction(a);
    auto* layout = new QVBoxLayout(tsSearch);
    layout->addWidget(SavedSearchesSplitter);
    layout->addWidget(DBGridPawn, 1);
    layout->addWidget(ToolBar1);
}

// Without a data module, the hit and purge pages stay empty and their frames stay unset. Later
// code checks fraPawnHits1 and fraPawnPurge1 before using them.
void TfrmPawnMain::createHitAndPurgeTabs() {
    if (!dtmPawn())
        return;
    fraPawnHits1 = new TfraPawnHits(actOpen, actExit, imgStatus(), tsHits);
    // The hit frame can ask for its own tab to be brought to the front.
    fraPawnHits1->SetOnBringForward([this] { pcPawn->setCurrentWidget(tsHits); });
    (new QVBoxLayout(tsHits))->addWidget(fraPawnHits1);
    fraPawnPurge1 = new TfraPawnPurge(actOpen, tsPurge);
    (new QVBoxLayout(tsPurge))->addWidget(fraPawnPurge1);
}

// ExclusiveOptional lets the group have no item checked. afterSort relies on this when the
// sorter's field is none of the five keys.
void TfrmPawnMain::createSortMenu() {
    pmSort = new QMenu(this);
    pmSort->setObjectName(QStringLiteral("pmSort"));
    FSortGroup = new QActionGroup(pmSort);
    FSortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct {
        const char* Caption;
        const char* Key;
    } items[] = {{"1) Pawn Tracking #", "PAWNTICKNO"},
                 {"2) Date + Time", "DATETIME"},
                 {"3) Pawn Customer", "CUSTOMER"},
                 {"4) Pawn Shop", "BBUSINESS"},
                 {"5) Ticket Control #", "CONTROLNO"}};
    for (const auto& item : items) {
        QAction* a = pmSort->addAction(QLatin1String(item.Caption));
        a->setCheckable(true);
        a->setData(QLatin1String(item.Key));
        FSortGroup->addAction(a);
    }
    // Each item carries its sort key in data(), so one handler serves all five items.
    connect(FSortGroup, &QActionGroup::triggered, this,
            [this](QAction* AItem) { sortBy(AItem->data().toString()); });
    pmSort->addAction(QStringLiteral("6) Cancel Sort"));
    DBGridPawn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridPawn, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        pmSort->popup(DBGridPawn->viewport()->mapToGlobal(APos));
    });
    // Checks the item that matches the initial PAWNTICKNO sort.
    afterSort();
}

// An error from the sorter is shown to the user as information rather than passed on.
void TfrmPawnMain::sortBy(const QString& AKey) {
    try {
        GridSorter->SetSortOrder(AKey, false);
    } catch (const EVqError& e) {
        Prompts().information(e.Message());
    }
}

// Checks only the item whose key equals the sorter's field name, ignoring case, so "pawnticketno"
// matches PAWNTICKNO. Without a sorter, every item is cleared. The caption then takes the sorter's
// display label.
void TfrmPawnMain::afterSort() {
    for (QAction* item : FSortGroup->actions())
        item->setChecked(GridSorter && item->data().toString().compare(GridSorter->SortFieldName(),
                                                                       Qt::CaseInsensitive) == 0);
    if (GridSorter)
        xsSortOption = GridSorter->SortFieldDisplayLabel();
    updateCaption();
}

void TfrmPawnMain::ShowHelp() {
    OpenRegisteredWindow(TVqWindowKind::Help, this);
}

void TfrmPawnMain::ShowAbout() {
    OpenRegisteredWindow(TVqWindowKind::About, this);
}

// F4 works only on the search tab. It pops the sort menu up at the window point found from the
// grid's half width and half height.
void TfrmPawnMain::actSortExecute() {
    if (pcPawn->currentWidget() != tsSearch)
        return;
    pmSort->popup(mapToGlobal(QPoint(DBGridPawn->width() / 2, DBGridPawn->height() / 2)));
}

// Builds the menu bar. The hit options menu is filled by the hit frame and the saved-searches
// toggle is handed to the saved-searches frame.
void TfrmPawnMain::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // The menu items carry the longer captions; the toolbar the actions' own.
    const auto item = [](QMenu* AMenu, QAction* AAction, const QString& ACaption) {
        QAction* i = AMenu->addAction(ACaption, AAction, &QAction::trigger);
        i->setShortcuts(AAction->shortcuts());
        i->setShortcutContext(Qt::WidgetShortcut);
        connect(AAction, &QAction::changed, i,
                [i, AAction] { i->setEnabled(AAction->isEnabled()); });
        return i;
    };
    item(file, actNew, QStringLiteral("&New Pawn Record"));
    item(file, actOpen, QStringLiteral("Open Pawn Ticket"));
    item(file, actDelete, QStringLiteral("&Delete Pawn Record"));
    file->addAction(actExit);

    mnuViewPawnRecords = menuBar()->addMenu(QStringLiteral("View Pawn Records"));
    mnuViewPawnRecords->setObjectName(QStringLiteral("mnuViewPawnRecords"));
    // The entry's text is set by SetSearchVisible, which the constructor calls after the menus
    // exist.
    miShowHideSearch = mnuViewPawnRecords->addAction(QString(), this,
                                                     [this] { SetSearchVisible(!FSearchVisible); });
    miShowHideSearch->setObjectName(QStringLiteral("miShowHideSearch"));
    miShowHideSavedSearches = mnuViewPawnRecords->addAction(QStringLiteral("Hide Saved Sear&ches"));
    miShowHideSavedSearches->setObjectName(QStringLiteral("miShowHideSavedSearches"));
    fraSavedSearches1->SetShowHideSavedSearchesMenuItem(miShowHideSavedSearches);
    // The entry's text is set by SetToolbarVisible, just as SetSearchVisible sets the search
    // entry's.
    miShowHideToolbar = mnuViewPawnRecords->addAction(
        QString(), this, [this] { SetToolbarVisible(!FToolbarVisible); });
    miShowHideToolbar->setObjectName(QStringLiteral("miShowHideToolbar"));

    mnuPawnOptions = menuBar()->addMenu(QStringLiteral("Pawn &Options"));
    mnuPawnOptions->setObjectName(QStringLiteral("mnuPawnOptions"));
    mnuPawnOptions->addAction(actFind);
    mnuPawnOptions->addAction(actSort);

    mnuPawnHitOptions = menuBar()->addMenu(QStringLiteral("Pawn Hit Options"));
    mnuPawnHitOptions->setObjectName(QStringLiteral("mnuPawnHitOptions"));
    if (fraPawnHits1)
        fraPawnHits1->FillOptionsMenu(mnuPawnHitOptions);

    mnuImport = menuBar()->addMenu(QStringLiteral("Import"));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    miImport = mnuImport->addAction(QStringLiteral("Import"), this,
                                    [this] { OpenRegisteredWindow(TVqWindowKind::Import, this); });
    miImport->setObjectName(QStringLiteral("miImport"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    miHelp = mnuHelp->addAction(QStringLiteral("&Help"), this, &TfrmPawnMain::ShowHelp);
    miHelp->setObjectName(QStringLiteral("miHelp"));
    miHelp->setShortcut(QKeySequence(Qt::Key_F1));
    miAbout = mnuHelp->addAction(QStringLiteral("About"), this, &TfrmPawnMain::ShowAbout);
    miAbout->setObjectName(QStringLiteral("miAbout"));
}

// FormShow fills the panels. Panel 0 holds the user name, 1 the access level, 2 the agency name
// and 3 the version.
void TfrmPawnMain::createStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    const int widths[] = {200, 75, 350, 75};
    for (int i = 0; i < 4; ++i) {
        FStatusPanels[i] = new QLabel(statusBar());
        FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        FStatusPanels[i]->setAlignment(Qt::AlignCenter);
        FStatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(FStatusPanels[i]);
    }
}

// Keeps the flag, the search box and the menu text in step. The menu toggles on FSearchVisible, so
// the three must not drift apart.
void TfrmPawnMain::SetSearchVisible(bool AValue) {
    FSearchVisible = AValue;
    gbSearch->setVisible(AValue);
    miShowHideSearch->setText(AValue ? QStringLiteral("Hide &Search Bar")
                                     : QStringLiteral("Show &Search Bar"));
}

void TfrmPawnMain::SetToolbarVisible(bool AValue) {
    FToolbarVisible = AValue;
    ToolBar1->setVisible(AValue);
    miShowHideToolbar->setText(AValue ? QStringLiteral("Hide &Toolbar")
                                      : QStringLiteral("Show &Toolbar"));
}

// FShown makes later shows, such as a restore after minimizing, skip the sign-in. A zero timer
// runs the sign-in from the event loop after the show has finished.
void TfrmPawnMain::showEvent(QShowEvent* AEvent) {
    TKdvMainThemeForm::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    // Signing in shows dialogs of its own: it runs once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        // Ready is sent only after a successful sign-in. A failed or refused sign-in ends the
        // program.
        if (FormShow())
            emit Ready();
        else
            endProgram();
    });
}

// The first-show hook runs once and is then cleared. The agency name loses only its trailing
// blanks.
bool TfrmPawnMain::FormShow() {
    FShown = true;
    if (FOnFirstShow) {
        FOnFirstShow();
        FOnFirstShow = nullptr;
    }
    FStatusPanels[3]->setText(QStringLiteral("Version: [%1]").arg(QStringLiteral(VQ_FILE_VERSION)));
    const QString agencyName = [] {
        QString name = GetAgencyValue(QStringLiteral("NAME"));
        while (name.endsWith(u' '))
            name.chop(1);
        return name;
    }();
    FStatusPanels[2]->setText(agencyName);

    // An empty user name means the sign-in did not succeed, and returning false makes the caller
    // end the program.
    FUserName = dtmAccess()->Login(QStringLiteral("Pawn Transactions"), true);
    if (FUserName.isEmpty())
        return false;
    const auto level = [this](const char* AModule, const char* ASection) {
        return dtmAccess()->GetAccessLevel(FUserName, Suite, QLatin1String(AModule),
                                           QLatin1String(ASection));
    };
    FRunLevel = level("PAWN", "RUN");
    FHitsLevel = level("PAWN", "HITS");
    FOffenseReportsLevel = level("OFFENSE", "OFFENSE_REPORTS");
    FPurgeLevel = level("PAWN", "PURGE");
    FImportLevel = level("PAWN", "IMPORT");
    // An empty run level is refused just like AccessNone. The later levels only decide which extra
    // features are offered.
    if (FRunLevel.isEmpty() || FRunLevel == AccessNone) {
        Prompts().error(QStringLiteral("You do not have sufficient rights to access this module"));
        return false;
    }
    FStatusPanels[2]->setText(agencyName);
    FStatusPanels[0]->setText(QStringLiteral("Username: [%1]").arg(FUserName));
    FStatusPanels[1]->setText(QStringLiteral("Access: [%1]").arg(FRunLevel));
    if (fraPawnHits1) {
        // The hit frame gets the name, the full "Username: [...]" panel text and the
        // offense-report level.
        fraPawnHits1->SetUser(FUserName, FStatusPanels[0]->text(), FOffenseReportsLevel);
        fraPawnPurge1->SetUser(FUserName);
    }
    // Adding and deleting tickets need full run access. ShowMenuItems applies the same rule again
    // on each tab change.
    actNew->setEnabled(FRunLevel == AccessFull);
    actDelete->setEnabled(FRunLevel == AccessFull);
    // Loads the signed-in user's last-entry record, whose key showTicket passes to the ticket
    // window.
    PawnTickets().OpenLastEntry(FUserName);
    xsScopeOption = QStringLiteral("NONE");
    xsSortOption = QStringLiteral("Pawn Number");
    updateCaption();
    pcPawn->setCurrentWidget(tsSearch);
    ShowMenuItems(QStringLiteral("PAWN"));
    offerFeatures();
    // Placement is kept per user, so it can only be restored once FUserName is known.
    restorePlacement();
    return true;
}

// Only AccessFull grants a feature, and Help is always allowed. The final false covers a value
// outside the enum.
bool TfrmPawnMain::UserMayUse(TPawnFeature AFeature) const {
    switch (AFeature) {
    case TPawnFeature::HitReview:
        return FHitsLevel == AccessFull;
    case TPawnFeature::Purge:
        return FPurgeLevel == AccessFull;
    case TPawnFeature::Import:
        return FImportLevel == AccessFull;
    case TPawnFeature::Help:
        return true;
    }
    return false;
}

// Hides the tabs and menus the user may not use instead of disabling them, so they cannot be
// reached at all.
void TfrmPawnMain::offerFeatures() {
    pcPawn->setTabVisible(pcPawn->indexOf(tsHits), UserMayUse(TPawnFeature::HitReview));
    pcPawn->setTabVisible(pcPawn->indexOf(tsPurge), UserMayUse(TPawnFeature::Purge));
    // The hit commands are for those who may review hits, like the tab.
    mnuPawnHitOptions->menuAction()->setVisible(UserMayUse(TPawnFeature::HitReview));
    const bool import = UserMayUse(TPawnFeature::Import);
    mnuImport->menuAction()->setVisible(import);
    mnuImport->setEnabled(import);
    miImport->setVisible(import);
    miImport->setEnabled(import);
    // Hidden items take their shortcuts (F1) with them.
    const bool help = UserMayUse(TPawnFeature::Help);
    mnuHelp->menuAction()->setVisible(help);
    miHelp->setVisible(help);
    miAbout->setVisible(help);
}

// Does nothing when no valid rectangle is saved, leaving the size set by the constructor.
void TfrmPawnMain::restorePlacement() {
    QSettings settings(PlacementFile(), QSettings::IniFormat);
    settings.beginGroup(PlacementGroup(FUserName));
    const QRect saved = settings.value(QStringLiteral("Geometry")).toRect();
    if (!saved.isValid())
        return;
    // A place on a screen that is gone, or too little of the window left on one, is not used:
    // the user could not reach the window to move it back.
    const QSize reachable(100, 50);
    // Uses the first screen that shows at least 100x50 of the saved rectangle. For example, a
    // window saved at x 1900 with width 800 shows only 20 pixels on a 1920-wide screen, so that
    // screen is passed over. The size is capped to the chosen screen's area.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect seen = area.intersected(saved);
        if (seen.width() < reachable.width() || seen.height() < reachable.height())
            continue;
        setGeometry(QRect(saved.topLeft(), saved.size().boundedTo(area.size())));
        // The maximized state is set after the geometry, so un-maximizing goes back to the saved
        // normal size.
        if (settings.value(QStringLiteral("Maximized")).toBool())
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
}

// Nothing is saved before sign-in, because there is no user group to save into.
void TfrmPawnMain::savePlacement() {
    if (FUserName.isEmpty())
        return;
    QSettings settings(PlacementFile(), QSettings::IniFormat);
    settings.beginGroup(PlacementGroup(FUserName));
    // normalGeometry stores the un-maximized rectangle even while the window is maximized. The
    // Maximized flag carries that state separately.
    settings.setValue(QStringLiteral("Geometry"), normalGeometry());
    settings.setValue(QStringLiteral("Maximized"), isMaximized());
}

// After sign-in, scope "NONE" and sort "Pawn Number" give "Pawn Ticket Transactions", 15 blanks,
// "[FILTER OPTION: NONE]", 15 blanks and "[SORT OPTION: PAWN NUMBER]".
void TfrmPawnMain::updateCaption() {
    // The filter and sort options mean something once a user works with the list.
    if (FUserName.isEmpty()) {
        setWindowTitle(QStringLiteral("Pawn Ticket Transactions"));
        return;
    }
    setWindowTitle(QStringLiteral("Pawn Ticket Transactions") + Blanks15 +
                   QStringLiteral("[FILTER OPTION: ") + xsScopeOption.trimmed() +
                   QStringLiteral("]") + Blanks15 + QStringLiteral("[SORT OPTION: ") +
                   xsSortOption.trimmed().toUpper() + QStringLiteral("]"));
}

// The hit tab reads the agency name again each time it is shown, and the purge tab refreshes its
// list. Open's enabled state depends on the tab, so it is updated last.
void TfrmPawnMain::pcPawnChange(int AIndex) {
    QWidget* page = pcPawn->widget(AIndex);
    if (page == tsHits) {
        ShowMenuItems(QStringLiteral("PAWNHIT"));
        FHitReportAgencyName = GetAgencyValue(QStringLiteral("NAME")).trimmed();
        if (fraPawnHits1) {
            fraPawnHits1->SetAgencyName(FHitReportAgencyName);
            fraPawnHits1->FocusGrid();
        }
    } else if (page == tsSearch) {
        ShowMenuItems(QStringLiteral("PAWN"));
    } else if (page == tsPurge) {
        ShowMenuItems(QStringLiteral("PURGE"));
        if (fraPawnPurge1)
            fraPawnPurge1->Refresh();
    }
    actOpenUpdate();
}

// Built once and shared by the grid, the search and the hit frame. The first four images follow
// the hit codes Confirmed to Unrelated, matching STATUS_INDEX, and "openticket" comes fifth.
const QList<QIcon>& TfrmPawnMain::imgStatus() {
    static const QList<QIcon> images = [] {
        QList<QIcon> list;
        for (const char* name : {"confirmed", "pending", "notconfirmed", "unrelated", "openticket"})
            list.append(QIcon(QStringLiteral(":/pawn/images/%1.png").arg(QLatin1String(name))));
        return list;
    }();
    return images;
}

// On the hit and purge tabs, Open stays enabled and actOpenExecute checks their lists itself.
void TfrmPawnMain::actOpenUpdate() {
    const bool pawnTab = pcPawn->currentWidget() == tsSearch;
    actOpen->setEnabled(!pawnTab || (dtmPawn() && !dtmPawn()->tblPawn.IsEmpty()));
}

// The tab decides which list is read. Hit rows give their ticket number in PAWNREPNO and the
// others in PAWNTICKNO. The count against PAWN_FRM catches a ticket removed since the list was
// read.
void TfrmPawnMain::actOpenExecute() {
    TdtmPawn* pawn = dtmPawn();
    QWidget* page = pcPawn->currentWidget();
    // The ticket number, and the key of the hit or purge row to come back to.
    TVqMSQuery& list = page == tsHits    ? pawn->tblPawnHitRep
                       : page == tsPurge ? pawn->qryPurgablePawnRecord
                                         : pawn->tblPawn;
    if (!list.Active() || list.IsEmpty())
        return;
    const QString number = list.FieldByName(page == tsHits ? QStringLiteral("PAWNREPNO")
                                                           : QStringLiteral("PAWNTICKNO"))
                               ->AsString()
                               .trimmed();
    const QVariant key =
        page == tsSearch ? QVariant() : list.FieldByName(QStringLiteral("UNIQUEKEY"))->Value();
    if (QueryScalar(pawn->dbPawn,
                    QStringLiteral("SELECT COUNT(*) FROM PAWN_FRM WHERE PawnTickNo = :PawnTickNo"),
                    {number})
            .toInt() == 0) {
        Prompts().information(
            QStringLiteral("The pawn ticket %1 is no longer available.").arg(number));
        return;
    }
    // The search tab looks up the number the window returns. The hit and purge tabs go back to the
    // row with the saved UNIQUEKEY.
    const QString shown = showTicket(number, false);
    if (page == tsSearch)
        locateTicket(shown);
    else if (page == tsHits)
        fraPawnHits1->ReturnTo(key.toString());
    else
        fraPawnPurge1->ReturnTo(key.toString());
}

// The scope guard restores the grid's update state even if the window throws. The busy cursor
// lasts only while the window is built, not while the user works in it. The returned number is the
// one the window holds when it closes.
QString TfrmPawnMain::showTicket(const QString& ANumber, bool ANew) {
    // The list holds still under the ticket window, which may add tickets to it; the caller
    // brings it up to date once the window has closed.
    const bool updates = DBGridPawn->updatesEnabled();
    DBGridPawn->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([&] { DBGridPawn->setUpdatesEnabled(updates); });
    std::unique_ptr<TfrmViewPawn> window;
    {
        TVqBusyCursor busy;
        window = std::make_unique<TfrmViewPawn>(this);
        window->SetPawnTickNo(ANumber);
        window->SetUserUniqueKey(PawnTickets().LastEntryKey());
        window->SetUserAccess(FRunLevel);
        window->SetUser(FUserName);
        window->SetModified(ANew);
    }
    window->exec();
    return window->PawnTickNo();
}

// Reopening picks up tickets that were added or changed. If the list is closed or the ticket is
// not in it, the search frame is asked to search for that number instead.
void TfrmPawnMain::locateTicket(const QString& ANumber) {
    TVqMSQuery& tblPawn = dtmPawn()->tblPawn;
    bool listed = false;
    {
        TVqBusyCursor busy;
        if (tblPawn.Active()) {
            tblPawn.Close();
            tblPawn.Open();
            listed = tblPawn.Locate(QStringLiteral("PawnTickNo"), {ANumber});
        }
    }
    if (!listed)
        fraPawnSearch1->SearchForPawnNumber(ANumber);
    updateResultCount();
    DBGridPawn->setFocus();
}

// Skipped when there is no module, the list is closed or the list is not in browse state.
// Otherwise it refreshes the list and its result count.
void TfrmPawnMain::refreshTicketList() {
    TdtmPawn* pawn = dtmPawn();
    if (!pawn || !pawn->tblPawn.Active() || pawn->tblPawn.State() != TDataSetState::dsBrowse)
        return;
    {
        TVqBusyCursor busy;
        pawn->tblPawn.Refresh();
    }
    updateResultCount();
}

void TfrmPawnMain::updateResultCount() {
    if (fraPawnSearch1)
        fraPawnSearch1->UpdateResultCountDisplay(false);
}

// Works only on the search tab and only after a Yes. NoNextNumber means no ticket number could be
// given, and then no window opens. A new ticket opens with its modified flag set.
void TfrmPawnMain::actNewExecute() {
    if (pcPawn->currentWidget() != tsSearch ||
        Prompts().confirm(QStringLiteral("Add a New Pawn Slip?"), TVqButtons::YesNo,
                          TVqPromptIcon::Warning) != TVqAnswer::Yes)
        return;
    QString number;
    {
        TVqBusyCursor busy;
        number = PawnTickets().NewPawnTicket(FUserName);
    }
    if (number != TdtmMastCfg::NoNextNumber)
        locateTicket(showTicket(number, true));
}

// A new helper is built around the data module on each call. Its confirm callback counts only Yes
// as agreement, and its warning callback shows the text as a warning.
TPawnTickets TfrmPawnMain::PawnTickets() {
    return TPawnTickets(
        *dtmPawn(),
        [](const QString& AQuestion) { return Prompts().confirm(AQuestion) == TVqAnswer::Yes; },
        [](const QString& AText) { Prompts().warning(AText); });
}

// The number, row and key are read before deleting, because reopening the list moves the cursor. A
// false result from DeletePawnTicket leaves the list untouched.
void TfrmPawnMain::actDeleteExecute() {
    TVqMSQuery& tblPawn = dtmPawn()->tblPawn;
    if (!tblPawn.Active() || tblPawn.IsEmpty()) {
        Prompts().information(QStringLiteral("There is no Pawn Transaction to Delete."));
        return;
    }
    const QString number = tblPawn.FieldByName(QStringLiteral("PAWNTICKNO"))->AsString().trimmed();
    const int row = tblPawn.RecNo();
    const QVariant key = tblPawn.FieldByName(QStringLiteral("UNIQUEKEY"))->Value();
    try {
        if (!PawnTickets().DeletePawnTicket(number))
            return;
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
        return;
    }
    {
        TVqBusyCursor busy;
        tblPawn.Close();
        tblPawn.Open();
        // If the old key is gone, the cursor goes to the same row number, capped to the row count.
        // For example, after deleting row 5 of 5, four rows remain and the cursor lands on row 4.
        if (!tblPawn.Locate(QStringLiteral("UNIQUEKEY"), {key}))
            tblPawn.SetRecNo(std::min(row, tblPawn.RecordCount()));
    }
    updateResultCount();
}

// FShortcutsHeld makes the shortcuts be saved only on entering the search area. Without it, a
// second focus move inside the area would save the empty lists and lose the originals.
void TfrmPawnMain::searchFocusChanged(QWidget* ANow) {
    const bool inSearch =
        ANow && (gbSearch->isAncestorOf(ANow) || fraSavedSearches1->isAncestorOf(ANow));
    if (inSearch && !FShortcutsHeld) {
        OldDeleteShortCut = actDelete->shortcuts();
        OldSearchShortCut = actFind->shortcuts();
        actDelete->setShortcuts({});
        actFind->setShortcuts({});
        FShortcutsHeld = true;
    } else if (!inSearch && FShortcutsHeld) {
        actDelete->setShortcuts(OldDeleteShortCut);
        actFind->setShortcuts(OldSearchShortCut);
        FShortcutsHeld = false;
    }
}

// The tab codes are "PAWN", "PAWNHIT" and "PURGE". Any code other than PAWN hides the view and
// options menus and disables New, Delete and Find. The hit frame counts as in front only for users
// who may review hits.
void TfrmPawnMain::ShowMenuItems(const QString& sTabDisplayed) {
    const bool pawn = sTabDisplayed == u"PAWN";
    mnuViewPawnRecords->menuAction()->setVisible(pawn);
    mnuPawnOptions->menuAction()->setVisible(pawn);
    actNew->setEnabled(pawn && FRunLevel == AccessFull);
    actDelete->setEnabled(pawn && FRunLevel == AccessFull);
    actFind->setEnabled(pawn);
    if (pawn)
        refreshTicketList();
    if (fraPawnHits1) {
        const bool hits = sTabDisplayed == u"PAWNHIT";
        fraPawnHits1->SetInFront(hits && UserMayUse(TPawnFeature::HitReview));
        if (hits)
            fraPawnHits1->Refresh();
    }
    menuBar()->update();
}

// FEnding lets closeEvent skip its question, and exit(0) then ends the event loop.
void TfrmPawnMain::endProgram() {
    FEnding = true;
    close();
    QCoreApplication::exit(0);
}

// Placement is saved only when the close goes ahead. An answer other than Yes keeps the window
// open.
void TfrmPawnMain::closeEvent(QCloseEvent* AEvent) {
    if (FEnding ||
        Prompts().confirm(QStringLiteral("Are you sure you want to exit?")) == TVqAnswer::Yes) {
        savePlacement();
        AEvent->accept();
        return;
    }
    AEvent->ignore();
}
