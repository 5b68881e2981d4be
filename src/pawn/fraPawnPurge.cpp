/*
 * Builds the purge tab's button panel and grid and drives a TPawnPurge over the pawn data module's
 * purge query. Refresh, Retain and Purge each run under a busy cursor and show any EVqError
 * through the prompts. All three then end in showListState, so the label, the buttons and the
 * focus always match what the query holds afterwards. ReturnTo refreshes first and moves the query
 * to the key only when rows remain.
 */
#include "fraPawnPurge.h"

#include "VqBusyCursor.h"
#include "VqDataSetModel.h"
#include "VqErrors.h"
#include "VqPrompts.h"
#include "dmPawn.h"
#include "utPawnPurge.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// FPurge is made in the initializer list, before any widget, so the showListState call at the end
// of the constructor can already ask it whether the list is empty.
TfraPawnPurge::TfraPawnPurge(QAction* AOpen, QWidget* AParent)
    : QWidget(AParent), FPurge(std::make_unique<TPawnPurge>(*dtmPawn())) {
    setObjectName(QStringLiteral("fraPawnPurge"));
    pnlPurge = new QWidget(this);
    pnlPurge->setObjectName(QStringLiteral("pnlPurge"));
    lblNoEligRecs = new QLabel(pnlPurge);
    lblNoEligRecs->setObjectName(QStringLiteral("lblNoEligRecs"));
    // Hidden until showListState finds the list empty; it then shows in place of the stretch's
    // left side.
    lblNoEligRecs->hide();
    auto* caption =
        new QLabel(QStringLiteral("Designate Selected Record as One NOT to Purge:"), pnlPurge);
    caption->setObjectName(QStringLiteral("lblDesignate"));
    btnPurge = new QPushButton(QStringLiteral("Purge"), pnlPurge);
    btnPurge->setObjectName(QStringLiteral("btnPurge"));
    btnRetain = new QPushButton(QStringLiteral("Retain"), pnlPurge);
    btnRetain->setObjectName(QStringLiteral("btnRetain"));
    connect(btnPurge, &QPushButton::clicked, this, &TfraPawnPurge::btnPurgeClick);
    connect(btnRetain, &QPushButton::clicked, this, &TfraPawnPurge::btnRetainClick);
    auto* panel = new QHBoxLayout(pnlPurge);
    panel->addWidget(lblNoEligRecs);
    panel->addStretch(1);
    panel->addWidget(caption);
    panel->addWidget(btnRetain);
    panel->addWidget(btnPurge);

    dbgPawnPurge = NewReadOnlyGrid(this, QStringLiteral("dbgPawnPurge"));
    TVqDataSetModel& dsPurge = dtmPawn()->dsPurge;
    // Each entry pairs a field of the shared purge dataset with its grid heading; the dataset
    // lives in the data module, so it is attached to this grid once, here.
    dsPurge.SetColumns({{QStringLiteral("lname"), 20, QStringLiteral("Last Name")},
                        {QStringLiteral("fname"), 15, QStringLiteral("First Name")},
                        {QStringLiteral("mname"), 15, QStringLiteral("Middle Name")},
                        {QStringLiteral("dob"), 18, QStringLiteral("Birthday")},
                        {QStringLiteral("race"), 1, QStringLiteral("Race")},
                        {QStringLiteral("sex"), 1, QStringLiteral("Sex")},
                        {QStringLiteral("article"), 25, QStringLiteral("Article")},
                        {QStringLiteral("brand"), 40, QStringLiteral("Brand")},
                        {QStringLiteral("modelno"), 20, QStringLiteral("Model #")},
                        {QStringLiteral("descript"), 40, QStringLiteral("Description")}});
    dsPurge.AttachToView(dbgPawnPurge);
    // A double click fires the main window's Open action rather than a handler of this tab, so the
    // ticket opens the same way as from the menu.
    connect(dbgPawnPurge, &QAbstractItemView::doubleClicked, AOpen, &QAction::trigger);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlPurge);
    layout->addWidget(dbgPawnPurge, 1);
    // Before the first Refresh the query is not active, which IsEmpty counts as empty: the label
    // shows and both buttons start disabled.
    showListState();
}

TfraPawnPurge::~TfraPawnPurge() = default;

void TfraPawnPurge::Refresh() {
    try {
        TVqBusyCursor busy;
        // When this throws, the message is shown and showListState still runs, so the buttons
        // follow whatever state the query was left in.
        FPurge->Refresh();
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    showListState();
}

void TfraPawnPurge::ReturnTo(const QString& AKey) {
    Refresh();
    // Locate is skipped on an empty list, where there is no row to move to.
    if (!FPurge->IsEmpty())
        dtmPawn()->qryPurgablePawnRecord.Locate(QStringLiteral("UniqueKey"), {AKey});
}

void TfraPawnPurge::showListState() {
    const bool empty = FPurge->IsEmpty();
    // The text is cleared when rows exist, so a label shown earlier carries nothing stale.
    lblNoEligRecs->setText(empty ? QStringLiteral("There are no qualifying records to display.")
                                 : QString());
    lblNoEligRecs->setVisible(empty);
    btnRetain->setEnabled(!empty);
    btnPurge->setEnabled(!empty);
    // The grid takes the focus only when there is a row for Retain or a double click to act on.
    if (!empty)
        dbgPawnPurge->setFocus();
}

void TfraPawnPurge::btnRetainClick() {
    try {
        TVqBusyCursor busy;
        // CurrentKey is empty on an empty list, and Retain then does nothing; the button is
        // disabled in that case anyway.
        FPurge->Retain(FPurge->CurrentKey());
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    // The list is read again even after a failure, so the grid shows what the database now holds.
    Refresh();
}

void TfraPawnPurge::btnPurgeClick() {
    // Purge acts on every eligible record, not only the selected one. It therefore asks first, and
    // any answer but OK leaves the data untouched.
    if (Prompts().confirm(QStringLiteral("Are you sure you want to purge eligible records?\n\r"
                                         "(WARNING: There will be no way to recover the data "
                                         "once purged!)"),
                          TVqButtons::OkCancel) != TVqAnswer::Ok)
        return;
    try {
        TVqBusyCursor busy;
        // FUser is named in the log row the purge writes.
        FPurge->Purge(FUser);
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    Refresh();
}
