/*
 * Lists pawn hits from the shared pawn data module in a read-only grid, with the current hit's
 * text shown below, and offers commands to open its ticket, view its offense report, archive,
 * change its status, delete, refresh, find by date and print. The constructor builds the actions
 * first, then the grid, menus and toolbar that use them. It ties the hit table's scroll and row
 * signals to updateActions, so the memo and the enabled states follow the current row. SetUser and
 * SetInFront feed the same method. Commands run through run, which turns an EVqError into an error
 * prompt instead of letting it escape the slot.
 */
#include "fraPawnHits.h"

#include "VqBusyCursor.h"
#include "VqDataSetModel.h"
#include "VqErrors.h"
#include "VqPrompts.h"
#include "dmPawn.h"
#include "fmInputBoxDate.h"
#include "fmReportPreview.h"
#include "utPawnHits.h"
#include "utUserAccess.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The pictures of the status menus, by STATUS_INDEX.
enum TPicture { Confirmed = 0, Pending = 1, NotConfirmed = 2, Unrelated = 3, OpenTicket = 4 };

// Each action is parented to AOwner and deleted with it; the default empty key sequence leaves it
// without a shortcut.
QAction* newAction(QWidget* AOwner, const char* AName, const QString& AText,
                   const QKeySequence& AShortcut = {}) {
    auto* a = new QAction(AText, AOwner);
    a->setObjectName(QLatin1String(AName));
    a->setShortcut(AShortcut);
    // Shortcuts act only while the hit tab, and with it this frame, is on the screen.
    AOwner->addAction(a);
    return a;
}
} // namespace

// FHits is built over dtmPawn() at once, so the pawn data module must exist before this frame is
// created. AOpen and AExit belong to the caller and are only shared here.
TfraPawnHits::TfraPawnHits(QAction* AOpen, QAction* AExit, const QList<QIcon>& AImages,
                           QWidget* AParent)
    : QWidget(AParent), FHits(std::make_unique<TPawnHits>(*dtmPawn())) {
    setObjectName(QStringLiteral("fraPawnHits"));
    createActions(AImages);
    dbgrHit = NewReadOnlyGrid(this, QStringLiteral("dbgrHit"));
    TdtmPawn* pawn = dtmPawn();
    pawn->dsPawnHitRep.SetColumns(
        {{QStringLiteral("ARCHIVE"), 5, QStringLiteral("Archive")},
         {QStringLiteral("STATUS_INDEX"), 5, QStringLiteral("Hit Status"), true},
         {QStringLiteral("DATE"), 15, QStringLiteral("Date")},
         {QStringLiteral("TIME"), 8, QStringLiteral("Time")},
         {QStringLiteral("DESCRIPT"), 85, QStringLiteral("Description")}});
    pawn->dsPawnHitRep.SetImageList(AImages);
    pawn->dsPawnHitRep.AttachToView(dbgrHit);
    // A double-click runs the caller's open action, the same one the toolbar and the context
    // menu's default item use.
    connect(dbgrHit, &QAbstractItemView::doubleClicked, AOpen, &QAction::trigger);
    DBMemoPawnHit = new QPlainTextEdit(this);
    DBMemoPawnHit->setObjectName(QStringLiteral("DBMemoPawnHit"));
    DBMemoPawnHit->setReadOnly(true);
    createMenus(AOpen, AImages);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar2->addAction(AOpen);
    ToolBar2->addAction(actViewOffRep);
    ToolBar2->addAction(actArchive);
    btnStatus = new QToolButton(ToolBar2);
    btnStatus->setObjectName(QStringLiteral("btnStatus"));
    btnStatus->setText(QStringLiteral("Change Hit Status"));
    // The status menu pops up at the mouse position rather than under the button.
    connect(btnStatus, &QToolButton::clicked, this, [this] { pmStatus->popup(QCursor::pos()); });
    ToolBar2->addWidget(btnStatus);
    ToolBar2->addAction(AExit);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(dbgrHit);
    splitter->addWidget(DBMemoPawnHit);
    // Extra height is split three to one between the grid and the memo.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(ToolBar2);

    // Both signals re-run updateActions, so the memo text, the print state and the offense-report
    // state always reflect the row now current.
    for (auto signal : {&TVqDataSet::Scrolled, &TVqDataSet::RowsChanged})
        connect(&pawn->tblPawnHitRep, signal, this, &TfraPawnHits::updateActions);
    // This call sets the initial state before any table signal has arrived.
    updateActions();
}

TfraPawnHits::~TfraPawnHits() = default;

void TfraPawnHits::createActions(const QList<QIcon>& AImages) {
    actViewOffRep = newAction(this, "actViewOffRep", QStringLiteral("View Offense Report"));
    actArchive = newAction(this, "actArchive", QStringLiteral("Archive Hit Record"),
                           QKeySequence(Qt::ALT | Qt::Key_R));
    actViewArchived = newAction(this, "actViewArchived", QStringLiteral("View Archived"));
    actViewArchived->setCheckable(true);
    actMarkAsConfirmed = newAction(this, "actMarkAsConfirmed", QStringLiteral("Mark Hit Confirmed"),
                                   QKeySequence(Qt::ALT | Qt::Key_C));
    actMarkAsPending = newAction(this, "actMarkAsPending", QStringLiteral("Mark Hit Pending"),
                                 QKeySequence(Qt::ALT | Qt::Key_P));
    actMarkAsUnrelated = newAction(this, "actMarkAsUnrelated", QStringLiteral("Mark Hit Unrelated"),
                                   QKeySequence(Qt::ALT | Qt::Key_U));
    actMarkAsUnconfirmed =
        newAction(this, "actMarkAsUnconfirmed", QStringLiteral("Mark Not Confirmed"));
    miDeleteHits = newAction(this, "miDeleteHits", QStringLiteral("Delete"));
    miRefreshHits = newAction(this, "miRefreshHits", QStringLiteral("Refresh"));
    miFindHits = newAction(this, "miFindHits", QStringLiteral("Find Hits by Date"),
                           QKeySequence(Qt::CTRL | Qt::Key_F));
    miPrintHits = newAction(this, "miPrintHits", QStringLiteral("Print Hit Report"));
    // Pairs each mark action with its data-module status code and its picture. AImages.value
    // returns an empty icon when the index is past the end of the list.
    const struct {
        QAction* Action;
        int Code;
        TPicture Picture;
    } marks[] = {{actMarkAsConfirmed, TdtmPawn::HitConfirmed, Confirmed},
                 {actMarkAsPending, TdtmPawn::HitPending, Pending},
                 {actMarkAsUnrelated, TdtmPawn::HitUnrelated, Unrelated},
                 {actMarkAsUnconfirmed, TdtmPawn::HitNotConfirmed, NotConfirmed}};
    for (const auto& mark : marks) {
        mark.Action->setIcon(AImages.value(mark.Picture));
        // The code is captured by value, so each action marks its own status.
        connect(mark.Action, &QAction::triggered, this, [this, code = mark.Code] { markAs(code); });
    }
    connect(actViewOffRep, &QAction::triggered, this, &TfraPawnHits::viewOffenseReport);
    // The grid gets the focus back even when the archive failed, because run has already reported
    // the error.
    connect(actArchive, &QAction::triggered, this, [this] {
        run([this] { FHits->Archive(); });
        FocusGrid();
    });
    // This reacts to toggled, so a change of the checked state from the mirrored menu item also
    // switches the archived filter.
    connect(actViewArchived, &QAction::toggled, this,
            [this](bool AOn) { run([AOn] { dtmPawn()->SetHitsShowArchived(AOn); }); });
    connect(miDeleteHits, &QAction::triggered, this,
            [this] { run([this] { FHits->DeleteHit(); }); });
    connect(miRefreshHits, &QAction::triggered, this, &TfraPawnHits::Refresh);
    connect(miFindHits, &QAction::triggered, this, &TfraPawnHits::findHits);
    connect(miPrintHits, &QAction::triggered, this, &TfraPawnHits::printHitReport);
}

void TfraPawnHits::createMenus(QAction* AOpen, const QList<QIcon>& AImages) {
    pmHit = new QMenu(this);
    pmHit->setObjectName(QStringLiteral("pmHit"));
    // This is a separate menu action that forwards to AOpen. Its enabled state copies AOpen's
    // whenever AOpen emits changed.
    QAction* open =
        pmHit->addAction(AImages.value(OpenTicket), AOpen->text(), AOpen, &QAction::trigger);
    open->setObjectName(QStringLiteral("miOpenPawnTicket"));
    connect(AOpen, &QAction::changed, open,
            [open, AOpen] { open->setEnabled(AOpen->isEnabled()); });
    pmHit->setDefaultAction(open);
    pmHit->addAction(actViewOffRep);
    pmHit->addSeparator();
    pmHit->addAction(actArchive);
    pmHit->addSeparator();
    pmHit->addActions({actMarkAsConfirmed, actMarkAsPending, actMarkAsUnrelated});
    // Not Confirmed has its shortcut on this item only.
    QAction* notConfirmed = newAction(this, "miMarkNotConfirmed", actMarkAsUnconfirmed->text(),
                                      QKeySequence(Qt::ALT | Qt::Key_F));
    notConfirmed->setIcon(actMarkAsUnconfirmed->icon());
    connect(notConfirmed, &QAction::triggered, actMarkAsUnconfirmed, &QAction::trigger);
    connect(actMarkAsUnconfirmed, &QAction::changed, notConfirmed,
            [this, notConfirmed] { notConfirmed->setEnabled(actMarkAsUnconfirmed->isEnabled()); });
    pmHit->addAction(notConfirmed);
    dbgrHit->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport and not from the grid.
    connect(dbgrHit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmHit->popup(dbgrHit->viewport()->mapToGlobal(APos)); });

    pmStatus = new QMenu(this);
    pmStatus->setObjectName(QStringLiteral("pmStatus"));
    pmStatus->addActions(
        {actMarkAsConfirmed, actMarkAsPending, actMarkAsUnrelated, actMarkAsUnconfirmed});
}

void TfraPawnHits::FillOptionsMenu(QMenu* AMenu) {
    // The menu bar's items only show the shortcuts; the actions above take them, on this tab.
    // Chosen from another tab, an item brings this one forward first.
    const auto item = [this, AMenu](QAction* AAction) {
        QAction* i = AMenu->addAction(AAction->text());
        i->setObjectName(AAction->objectName() + QStringLiteral("Item"));
        i->setShortcut(AAction->shortcut());
        // With the widget context, the copy's shortcut fires only while the menu itself has focus.
        // A key press is therefore handled once, by the frame's own action.
        i->setShortcutContext(Qt::WidgetShortcut);
        i->setCheckable(AAction->isCheckable());
        connect(i, &QAction::triggered, this, [this, AAction] {
            // FBringForward is optional; when it is not set, the action simply runs on whichever
            // tab is showing.
            if (FBringForward)
                FBringForward();
            AAction->trigger();
        });
        // Only toggles are mirrored, which keeps the View Archived check mark in step.
        connect(AAction, &QAction::toggled, i, &QAction::setChecked);
        return i;
    };
    item(actArchive);
    item(miDeleteHits);
    item(actViewArchived);
    item(miRefreshHits);
    AMenu->addSeparator();
    item(miFindHits);
    AMenu->addSeparator();
    QAction* print = item(miPrintHits);
    // Nothing to print while the list is empty.
    const auto updatePrint = [print] {
        // A missing data module or an inactive table counts as nothing to print. The state is
        // rechecked only when the rows change.
        print->setEnabled(dtmPawn() && dtmPawn()->tblPawnHitRep.Active() &&
                          !dtmPawn()->tblPawnHitRep.IsEmpty());
    };
    connect(&dtmPawn()->tblPawnHitRep, &TVqDataSet::RowsChanged, print, updatePrint);
    updatePrint();
}

void TfraPawnHits::SetUser(const QString& AUser, const QString& AUserPanel,
                           const QString& AOffenseReportsLevel) {
    FUser = AUser;
    FUserPanel = AUserPanel;
    FOffenseReportsLevel = AOffenseReportsLevel;
    updateActions();
}

void TfraPawnHits::SetInFront(bool AValue) {
    FInFront = AValue;
    updateActions();
}

void TfraPawnHits::updateActions() {
    // The memo is cleared when the list is empty, so it never shows text from a hit that is no
    // longer listed.
    DBMemoPawnHit->setPlainText(FHits->IsEmpty() ? QString() : FHits->CurrentHit().HitText);
    for (QAction* a :
         {actArchive, actViewArchived, actMarkAsConfirmed, actMarkAsPending, actMarkAsUnrelated,
          actMarkAsUnconfirmed, miDeleteHits, miRefreshHits, miFindHits})
        a->setEnabled(FInFront);
    btnStatus->setEnabled(FInFront);
    miPrintHits->setEnabled(FInFront && !FHits->IsEmpty());
    // Viewing needs an offense-report level that is set and is not AccessNone, plus a report
    // number on the current hit. For example, an empty level keeps the action disabled even while
    // the tab is in front.
    actViewOffRep->setEnabled(FInFront && !FOffenseReportsLevel.isEmpty() &&
                              FOffenseReportsLevel != AccessNone &&
                              !FHits->OffenseReportNumber().isEmpty());
}

// Only EVqError is caught and prompted; any other exception still propagates to the caller.
void TfraPawnHits::run(const std::function<void()>& ACommand) {
    try {
        ACommand();
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
}

void TfraPawnHits::Refresh() {
    run([this] {
        TVqBusyCursor busy;
        // The View Archived check state is applied before reloading, so the refreshed list matches
        // the check mark. The busy cursor is restored when the lambda's scope ends, even on an
        // error.
        dtmPawn()->SetHitsShowArchived(actViewArchived->isChecked());
        FHits->Refresh();
    });
}

void TfraPawnHits::ReturnTo(const QString& AKey) {
    Refresh();
    // Repositions on the hit with key AKey after the reload; the Locate result is not checked, and
    // the lookup is skipped on an empty list.
    if (!FHits->IsEmpty())
        dtmPawn()->tblPawnHitRep.Locate(QStringLiteral("UNIQUEKEY"), {AKey});
    FocusGrid();
}

void TfraPawnHits::FocusGrid() {
    dbgrHit->setFocus();
}

void TfraPawnHits::markAs(int ACode) {
    run([this, ACode] { FHits->MarkStatus(ACode); });
    FocusGrid();
}

void TfraPawnHits::viewOffenseReport() {
    const QString number = FHits->OffenseReportNumber();
    if (number.isEmpty())
        return;
    // Capturing number by reference is sound because run calls the command before returning.
    run([this, &number] {
        TVqBusyCursor busy;
        // The report library is named and enabled only on first use; later views reuse it and just
        // change the number, user and copy flag.
        if (!OffenseReport.Enabled()) {
            OffenseReport.SetLibraryFileName(QStringLiteral("OffPrintDetailed.dll"));
            OffenseReport.SetEnabled(true);
        }
        OffenseReport.SetReportNumber(number);
        OffenseReport.SetUserName(FUser);
        OffenseReport.SetIsCopy(true);
        OffenseReport.Preview();
    });
}

void TfraPawnHits::findHits() {
    const std::optional<QDate> date = TfrmInputBoxDate::InputDate(
        QStringLiteral("FIND BY REPORTED DATE"), QStringLiteral("Reported Date"), window());
    // A cancelled date prompt gives no value, so no search runs, but the grid still takes the
    // focus.
    if (date)
        FHits->FindByDate(*date);
    FocusGrid();
}

void TfraPawnHits::printHitReport() {
    // An empty list prints nothing. Otherwise the report covers the current hit only, with a
    // printed-by line built from FUserPanel and the time of printing.
    if (FHits->IsEmpty())
        return;
    TfrmReportPreview::PreviewReport(
        PawnHitReport(FHits->CurrentHit(), FAgencyName,
                      HitPrintedByLine(FUserPanel, QDateTime::currentDateTime())),
        window());
}
