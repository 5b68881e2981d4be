#include "fmPawnMain.h"

#include "VqPrompts.h"
#include "VqUniqueID.h"
#include "VqVersion.h"
#include "dmAccess.h"
#include "dmMastCfg.h"
#include "dmPawn.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString Suite = QStringLiteral("RMS");
const QString Blanks15 = QString(15, u' ');

QAction* action(QObject* AParent, const char* AName, const QString& AText,
                const QList<QKeySequence>& AShortcuts = {}) {
    auto* a = new QAction(AText, AParent);
    a->setObjectName(QLatin1String(AName));
    a->setShortcuts(AShortcuts);
    return a;
}
} // namespace

TfrmPawnMain::TfrmPawnMain(QWidget* AParent) : TKdvMainThemeForm(AParent) {
    setObjectName(QStringLiteral("frmPawnMain"));
    setMinimumSize(800, 600);
    qryPawnUser.setObjectName(QStringLiteral("qryPawnUser"));
    if (dtmPawn()) {
        qryPawnUser.SetConnection(&dtmPawn()->dbPawn);
        FHelpFile = QDir(dtmPawn()->VqConfigInfo.HelpFilePath())
                        .filePath(QStringLiteral("VelqoraRMS_Pawn.chm"));
    }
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
    createMenus();
    createStatusBar();
    connect(pcPawn, &QTabWidget::currentChanged, this, &TfrmPawnMain::pcPawnChange);
    SetSearchVisible(true);
    SetToolbarVisible(true);
}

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
    connect(actFind, &QAction::triggered, this, [this] { SetSearchVisible(true); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
}

void TfrmPawnMain::createPawnTab() {
    gbSearch = new QGroupBox(QStringLiteral("Search"), tsSearch);
    gbSearch->setObjectName(QStringLiteral("gbSearch"));
    DBGridPawn = new QTableView(tsSearch);
    DBGridPawn->setObjectName(QStringLiteral("DBGridPawn"));
    DBGridPawn->setSelectionBehavior(QAbstractItemView::SelectRows);
    ToolBar1 = new QToolBar(tsSearch);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {actOpen, actNew, actDelete, actFind, actExit})
        ToolBar1->addAction(a);
    auto* layout = new QVBoxLayout(tsSearch);
    layout->addWidget(gbSearch);
    layout->addWidget(DBGridPawn, 1);
    layout->addWidget(ToolBar1);
}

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
    miShowHideSearch = mnuViewPawnRecords->addAction(QString(), this,
                                                     [this] { SetSearchVisible(!FSearchVisible); });
    miShowHideSearch->setObjectName(QStringLiteral("miShowHideSearch"));
    miShowHideToolbar = mnuViewPawnRecords->addAction(
        QString(), this, [this] { SetToolbarVisible(!FToolbarVisible); });
    miShowHideToolbar->setObjectName(QStringLiteral("miShowHideToolbar"));

    mnuPawnOptions = menuBar()->addMenu(QStringLiteral("Pawn &Options"));
    mnuPawnOptions->setObjectName(QStringLiteral("mnuPawnOptions"));
    mnuPawnOptions->addAction(actFind);

    mnuPawnHitOptions = menuBar()->addMenu(QStringLiteral("Pawn Hit Options"));
    mnuPawnHitOptions->setObjectName(QStringLiteral("mnuPawnHitOptions"));

    mnuImport = menuBar()->addMenu(QStringLiteral("Import"));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    miImport = mnuImport->addAction(QStringLiteral("Import"));
    miImport->setObjectName(QStringLiteral("miImport"));
}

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

void TfrmPawnMain::showEvent(QShowEvent* AEvent) {
    TKdvMainThemeForm::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    // Signing in shows dialogs of its own: it runs once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (FormShow())
            emit Ready();
        else
            endProgram();
    });
}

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
    if (FRunLevel.isEmpty() || FRunLevel == AccessNone) {
        Prompts().error(QStringLiteral("You do not have sufficient rights to access this module"));
        return false;
    }
    FStatusPanels[2]->setText(agencyName);
    FStatusPanels[0]->setText(QStringLiteral("Username: [%1]").arg(FUserName));
    FStatusPanels[1]->setText(QStringLiteral("Access: [%1]").arg(FRunLevel));
    actNew->setEnabled(FRunLevel == AccessFull);
    actDelete->setEnabled(FRunLevel == AccessFull);
    openPawnUser();
    xsScopeOption = QStringLiteral("NONE");
    xsSortOption = QStringLiteral("Pawn Number");
    updateCaption();
    pcPawn->setCurrentWidget(tsSearch);
    ShowMenuItems(QStringLiteral("PAWN"));
    pcPawn->setTabVisible(pcPawn->indexOf(tsHits), FHitsLevel == AccessFull);
    pcPawn->setTabVisible(pcPawn->indexOf(tsPurge), FPurgeLevel == AccessFull);
    const bool import = FImportLevel == AccessFull;
    mnuImport->menuAction()->setVisible(import);
    mnuImport->setEnabled(import);
    miImport->setVisible(import);
    miImport->setEnabled(import);
    return true;
}

void TfrmPawnMain::openPawnUser() {
    qryPawnUser.SetSQLText(QStringLiteral("SELECT * FROM PAWN_USR WHERE USERNAME = :UserName"));
    qryPawnUser.ParamByName(QStringLiteral("UserName")).SetValue(FUserName);
    qryPawnUser.Open();
    if (!qryPawnUser.IsEmpty())
        return;
    qryPawnUser.Close();
    qryPawnUser.Connection()->ExecSQL(
        QStringLiteral("INSERT INTO PAWN_USR (USERNAME, UNIQUEKEY) VALUES (:UserName, :Key)"),
        {FUserName, NewUniqueKey()});
    qryPawnUser.Open();
}

void TfrmPawnMain::updateCaption() {
    setWindowTitle(QStringLiteral("Pawn Ticket Transactions") + Blanks15 +
                   QStringLiteral("[FILTER OPTION: ") + xsScopeOption.trimmed() +
                   QStringLiteral("]") + Blanks15 + QStringLiteral("[SORT OPTION: ") +
                   xsSortOption.trimmed().toUpper() + QStringLiteral("]"));
}

void TfrmPawnMain::pcPawnChange(int AIndex) {
    QWidget* page = pcPawn->widget(AIndex);
    if (page == tsHits) {
        ShowMenuItems(QStringLiteral("PAWNHIT"));
        FHitReportAgencyName = GetAgencyValue(QStringLiteral("NAME")).trimmed();
    } else if (page == tsSearch) {
        ShowMenuItems(QStringLiteral("PAWN"));
    } else if (page == tsPurge) {
        ShowMenuItems(QStringLiteral("PURGE"));
    }
}

void TfrmPawnMain::ShowMenuItems(const QString& sTabDisplayed) {
    const bool pawn = sTabDisplayed == u"PAWN";
    mnuViewPawnRecords->menuAction()->setVisible(pawn);
    mnuPawnOptions->menuAction()->setVisible(pawn);
    actNew->setEnabled(pawn && FRunLevel == AccessFull);
    actDelete->setEnabled(pawn && FRunLevel == AccessFull);
    actFind->setEnabled(pawn);
    if (sTabDisplayed == u"PAWNHIT")
        mnuPawnHitOptions->menuAction()->setVisible(true);
    menuBar()->update();
}

void TfrmPawnMain::endProgram() {
    FEnding = true;
    close();
    QCoreApplication::exit(0);
}

void TfrmPawnMain::closeEvent(QCloseEvent* AEvent) {
    if (FEnding ||
        Prompts().confirm(QStringLiteral("Are you sure you want to exit?")) == TVqAnswer::Yes) {
        AEvent->accept();
        return;
    }
    AEvent->ignore();
}
