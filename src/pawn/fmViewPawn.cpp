/*
 * The ticket window shows one pawn ticket (the tblPawnView row for sPawnTickNo), its property
 * items in a grid over tblPawnProp, the linked business and person, and the ticket's attachments.
 * The first show runs FormShow, which lays out the item grid, opens both datasets for the ticket,
 * and enables the buttons and menu items by xsUserAccess and the attachment rights. Header fields
 * write to the ticket only while it is in edit state, which Ticket Info starts through editTicket.
 * postTicket saves the row and reports a ticket that another user deleted. Person and business
 * links go through linkIndex, the index windows and copyLink. Create Pawn Ticket saves, records
 * the last entry and moves the same window to a new number, and closing stays open while a pending
 * edit cannot be saved.
 */
#include "fmViewPawn.h"

#include "VqBusyCursor.h"
#include "VqDBLib.h"
#include "VqDateEdit.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqPrompts.h"
#include "VqRecordLock.h"
#include "VqWindowFactories.h"
#include "dmAccess.h"
#include "dmMNI.h"
#include "dmMastCfg.h"
#include "dmPawn.h"
#include "fmPawnMain.h"
#include "fmPawnProp.h"
#include "fraAttachments.h"
#include "utMNILink.h"
#include "utUserAccess.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The suite passed to GetAccessLevel together with the module "PAWN".
const QString Suite = QStringLiteral("RMS");
// Shown both when the ticket has no number and when no next number can be had.
const QString NoNumber = QStringLiteral("Error getting new Pawn Number");
// The module name under which the index windows record the link.
const QString LinkModule = QStringLiteral("Pawn Transaction");
// The ticket's person fields. Linking copies each from the MNI record field of the same name, and
// Clear Person empties them all.
const QStringList PersonFields{QStringLiteral("ORSKID"), QStringLiteral("LNAME"),
                               QStringLiteral("FNAME"),  QStringLiteral("MNAME"),
                               QStringLiteral("TITLE"),  QStringLiteral("DOB"),
                               QStringLiteral("RACE"),   QStringLiteral("SEX")};
// The ticket's business fields, emptied by Clear Bus.; linking fills them from ORSKBID and
// BUSINESS of the MBI record.
const QStringList BusinessFields{QStringLiteral("BORSKBID"), QStringLiteral("BBUSINESS")};

// Makes one named button of the ticket tab's button bar.
QPushButton* button(QWidget* AParent, const char* AName, const QString& ACaption) {
    auto* b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(AName));
    // Enter belongs to the fields and the item grid, not to a default button.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfrmViewPawn::TfrmViewPawn(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmViewPawn"));
    setWindowTitle(QStringLiteral("Pawn Transaction Record View"));
    pcPawn = new QTabWidget(this);
    pcPawn->setObjectName(QStringLiteral("pcPawn"));
    tsTicket = new QWidget;
    tsTicket->setObjectName(QStringLiteral("tsTicket"));
    tsAttachments = new QWidget;
    tsAttachments->setObjectName(QStringLiteral("tsAttachments"));
    pcPawn->addTab(tsTicket, QStringLiteral("Ticket"));
    pcPawn->addTab(tsAttachments, QStringLiteral("Attachments"));
    // Attachments are rows of PawnAttachments in the pawn database, keyed by PawnTickNo;
    // openTicket sets the key value for each ticket shown.
    fraAttachments = new TfraAttachments(tsAttachments);
    fraAttachments->SetConnection(&dtmPawn()->dbPawn);
    fraAttachments->SetTableName(QStringLiteral("PawnAttachments"));
    fraAttachments->SetAttachedToFKeyFields(QStringLiteral("PawnTickNo"));
    // Alt+E belongs to the Edit menu; the button keeps its caption but does not bind the key.
    fraAttachments->btnEditComments->setShortcut(QKeySequence());
    (new QVBoxLayout(tsAttachments))->addWidget(fraAttachments);

    // createButtons gives tsTicket its QVBoxLayout, which the cast below takes back through
    // layout(), so it must run first.
    createButtons(tsTicket);
    auto* panels = new QHBoxLayout;
    panels->addWidget(createHeader());
    panels->addWidget(createPerson(), 1);
    DBGridProp = new QTableView(tsTicket);
    DBGridProp->setObjectName(QStringLiteral("DBGridProp"));
    DBGridProp->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridProp->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridProp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridProp->verticalHeader()->hide();
    // The filter turns Enter in the grid into opening the current item.
    DBGridProp->installEventFilter(this);
    connect(DBGridProp, &QAbstractItemView::doubleClicked, this, &TfrmViewPawn::btnPropClick);
    auto* ticket = static_cast<QVBoxLayout*>(tsTicket->layout());
    ticket->addLayout(panels);
    ticket->addWidget(DBGridProp, 1);

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    // Pixel widths of the entered-by, date-entered and time-entered panels that loadTicket fills.
    const int widths[] = {260, 260, 50};
    for (int i = 0; i < 3; ++i) {
        FStatusPanels[i] = new QLabel(statusBar);
        FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        FStatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar->addWidget(FStatusPanels[i]);
    }
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    createMenus(menuBar);
    layout->setMenuBar(menuBar);
    layout->addWidget(pcPawn, 1);
    layout->addWidget(statusBar);

    // Only the library is named here; Print enables it the first time it is used.
    FPawnPrint.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
}

void TfrmViewPawn::createButtons(QWidget* ATicket) {
    btnHeader = button(ATicket, "btnHeader", QStringLiteral("&Ticket Info"));
    btnSaveClose = button(ATicket, "btnSaveClose", QStringLiteral("E&xit"));
    btnClearPerson = button(ATicket, "btnClearPerson", QStringLiteral("&Clear Person"));
    btnLinkPerson = button(ATicket, "btnLinkPerson", QStringLiteral("M&NI"));
    btnClearBus = button(ATicket, "btnClearBus", QStringLiteral("Clear B&us."));
    btnLinkBus = button(ATicket, "btnLinkBus", QStringLiteral("M&BI"));
    btnProp = button(ATicket, "btnProp", QStringLiteral("&Property"));
    btnDelProp = button(ATicket, "btnDelProp", QStringLiteral("&Delete Property"));
    btnAddAnother = button(ATicket, "btnAddAnother", QStringLiteral("Cre&ate Pawn Ticket"));
    // Alt+X belongs to the Close menu item, which works on every tab; the button keeps its
    // caption but does not bind the key again (a key bound twice does nothing).
    btnSaveClose->setShortcut(QKeySequence());
    connect(btnHeader, &QPushButton::clicked, this, &TfrmViewPawn::btnHeaderClick);
    connect(btnSaveClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnClearPerson, &QPushButton::clicked, this, &TfrmViewPawn::btnClearPersonClick);
    connect(btnLinkPerson, &QPushButton::clicked, this, &TfrmViewPawn::btnLinkPersonClick);
    connect(btnLinkBus, &QPushButton::clicked, this, &TfrmViewPawn::btnLinkBusClick);
    connect(btnClearBus, &QPushButton::clicked, this, &TfrmViewPawn::btnClearBusClick);
    connect(btnProp, &QPushButton::clicked, this, &TfrmViewPawn::btnPropClick);
    connect(btnDelProp, &QPushButton::clicked, this, &TfrmViewPawn::btnDelPropClick);
    connect(btnAddAnother, &QPushButton::clicked, this, &TfrmViewPawn::btnAddAnotherClick);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnHeader, btnSaveClose, btnClearPerson, btnLinkPerson, btnClearBus,
                           btnLinkBus, btnProp, btnDelProp, btnAddAnother}) {
        // Every button is watched, so Escape on any of them leaves header editing instead of
        // closing the window.
        b->installEventFilter(this);
        bar->addWidget(b);
    }
    bar->addStretch();
    // Everything that changes the ticket waits for the run level.
    for (QPushButton* b :
         {btnHeader, btnClearPerson, btnClearBus, btnProp, btnDelProp, btnAddAnother})
        b->setEnabled(false);
    (new QVBoxLayout(ATicket))->addLayout(bar);
}

QGroupBox* TfrmViewPawn::createHeader() {
    // F1 is the Edit menu's Ticket Info shortcut.
    pnlHeader = new QGroupBox(QStringLiteral("Ticket Info (F1)"), tsTicket);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    // Locked until Ticket Info puts the ticket into edit; leaveHeader locks it again.
    pnlHeader->setEnabled(false);
    auto* form = new QFormLayout(pnlHeader);
    edtPawnTickNo = new QLineEdit(pnlHeader);
    edtPawnTickNo->setObjectName(QStringLiteral("edtPAWNTICKNO"));
    // The ticket number is shown but never edited here.
    edtPawnTickNo->setReadOnly(true);
    form->addRow(QStringLiteral("Pawn Number"), edtPawnTickNo);
    edtControlNo = new QLineEdit(pnlHeader);
    edtControlNo->setObjectName(QStringLiteral("edtCONTROLNO"));
    // textEdited comes only from typing, so loadTicket's setText never writes; headerChanged also
    // ignores it unless the ticket is in edit.
    connect(edtControlNo, &QLineEdit::textEdited, this,
            [this](const QString& AText) { headerChanged("CONTROLNO", AText); });
    form->addRow(QStringLiteral("Shop Ticket #"), edtControlNo);
    dtpTransDate = new TVqDateEdit(pnlHeader);
    dtpTransDate->setObjectName(QStringLiteral("dtpTRANSDATE"));
    // A transaction is recent: two-digit years are read as 2000-2099.
    dtpTransDate->SetCenturyStart(2000);
    dtpTransDate->installEventFilter(this);
    // Keys reach the box's own text field first.
    FDateText = dtpTransDate->findChild<QLineEdit*>();
    FDateText->installEventFilter(this);
    // dateChanged also fires on loadTicket's SetValue, which FLoading holds back.
    connect(dtpTransDate, &QDateEdit::dateChanged, this,
            [this] { headerChanged("TRANSDATE", dtpTransDate->Value()); });
    form->addRow(QStringLiteral("Date"), dtpTransDate);
    edtTransTime = new QLineEdit(pnlHeader);
    edtTransTime->setObjectName(QStringLiteral("edtTRANSTIME"));
    // Two digits, a colon and two digits, with blanks shown as spaces. An empty field's text is
    // ":", which the handler below stores as a null.
    edtTransTime->setInputMask(QStringLiteral("99:99; "));
    edtTransTime->installEventFilter(this);
    // textChanged rather than textEdited, so the time filled in by "*" or ":" is written too,
    // while loadTicket's setText is held back by FLoading.
    connect(edtTransTime, &QLineEdit::textChanged, this, [this](const QString& AText) {
        headerChanged("TRANSTIME", AText == u":" ? QVariant() : QVariant(AText));
    });
    form->addRow(QStringLiteral("Time"), edtTransTime);
    cmbTransType = new QComboBox(pnlHeader);
    cmbTransType->setObjectName(QStringLiteral("cmbTRANSTYPE"));
    // The empty first entry is chosen for a stored type that is not listed, and choosing it stores
    // a null.
    cmbTransType->addItem(QString());
    cmbTransType->addItems({QStringLiteral("BUY"), QStringLiteral("CONSIGN"),
                            QStringLiteral("LOAN"), QStringLiteral("OTHER"), QStringLiteral("PAWN"),
                            QStringLiteral("SELL"), QStringLiteral("TRADE")});
    FTypePopup = cmbTransType->view()->window();
    FTypePopup->installEventFilter(this);
    cmbTransType->installEventFilter(this);
    connect(cmbTransType, &QComboBox::currentTextChanged, this, [this](const QString& AText) {
        headerChanged("TRANSTYPE", AText.isEmpty() ? QVariant() : QVariant(AText));
    });
    form->addRow(QStringLiteral("Transaction Type"), cmbTransType);
    // Watched so that Escape in these fields leaves header editing, as the other header fields do.
    for (QWidget* w : {static_cast<QWidget*>(edtPawnTickNo), static_cast<QWidget*>(edtControlNo)})
        w->installEventFilter(this);
    return pnlHeader;
}

QWidget* TfrmViewPawn::createPerson() {
    auto* pnlPerson = new QWidget(tsTicket);
    pnlPerson->setObjectName(QStringLiteral("pnlPerson"));
    // Each field gets a read-only edit that takes no focus, kept in FPersonEdits under the field's
    // name; loadTicket fills it from the ticket field of that name.
    const auto group = [&](const char* AName, const QString& ACaption,
                           const QList<QPair<QString, QString>>& AFields) {
        auto* box = new QGroupBox(ACaption, pnlPerson);
        box->setObjectName(QLatin1String(AName));
        auto* form = new QFormLayout(box);
        for (const auto& [field, label] : AFields) {
            auto* edit = new QLineEdit(box);
            edit->setObjectName(QStringLiteral("edt") + field);
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            form->addRow(label, edit);
            FPersonEdits.insert(field, edit);
        }
        return box;
    };
    auto* layout = new QVBoxLayout(pnlPerson);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group("gbBusiness", QStringLiteral("Business (F2)"),
                            {{QStringLiteral("BORSKBID"), QStringLiteral("MBI Number:")},
                             {QStringLiteral("BBUSINESS"), QString()}}));
    layout->addWidget(group("gbPerson", QStringLiteral("Person (F4)"),
                            {{QStringLiteral("ORSKID"), QStringLiteral("MNI Number:")},
                             {QStringLiteral("LNAME"), QStringLiteral("Last name")},
                             {QStringLiteral("FNAME"), QStringLiteral("First Name")},
                             {QStringLiteral("MNAME"), QStringLiteral("Middle Name")},
                             {QStringLiteral("TITLE"), QStringLiteral("Title")},
                             {QStringLiteral("DOB"), QStringLiteral("DOB")},
                             {QStringLiteral("RACE"), QStringLiteral("Race")},
                             {QStringLiteral("SEX"), QStringLiteral("Sex")}}));
    return pnlPerson;
}

void TfrmViewPawn::createMenus(QMenuBar* AMenuBar) {
    // Adds a menu item that runs AHandler and carries AKey, and returns it so that FormShow can
    // enable it later.
    const auto item = [this](QMenu* AMenu, const char* AName, const QString& ACaption,
                             const QKeySequence& AKey, auto AHandler) {
        QAction* a = AMenu->addAction(ACaption, this, AHandler);
        a->setObjectName(QLatin1String(AName));
        a->setShortcut(AKey);
        return a;
    };
    QMenu* file = AMenuBar->addMenu(QStringLiteral("&File"));
    item(file, "miClose", QStringLiteral("Close"), QKeySequence(Qt::ALT | Qt::Key_X),
         [this] { close(); });
    item(file, "miPrint", QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P),
         [this] { PrintClick(); });
    QMenu* edit = AMenuBar->addMenu(QStringLiteral("&Edit"));
    miHeader = item(edit, "miHeader", QStringLiteral("&Ticket Info"), QKeySequence(Qt::Key_F1),
                    [this] { btnHeaderClick(); });
    // F2 and F4 go through the buttons' click, so they do just what the buttons do.
    item(edit, "miLinkBus", QStringLiteral("Add/View M&BI"), QKeySequence(Qt::Key_F2),
         [this] { btnLinkBus->click(); });
    miClearBus = item(edit, "miClearBus", QStringLiteral("Clear Business"),
                      QKeySequence(Qt::Key_F3), [this] { btnClearBusClick(); });
    item(edit, "miLinkPerson", QStringLiteral("Add/View M&NI"), QKeySequence(Qt::Key_F4),
         [this] { btnLinkPerson->click(); });
    miClearPerson = item(edit, "miClearPerson", QStringLiteral("Clear Person"),
                         QKeySequence(Qt::Key_F5), [this] { btnClearPersonClick(); });
    miProp = item(edit, "miProp", QStringLiteral("&Property"), QKeySequence(Qt::Key_F6),
                  [this] { btnPropClick(); });
    miAttachments =
        item(edit, "miAttachments", QStringLiteral("&Attachments"), QKeySequence(Qt::Key_F7),
             [this] { pcPawn->setCurrentWidget(tsAttachments); });
    // Enabled by FormShow together with the matching buttons, for full access only.
    for (QAction* a : {miHeader, miClearBus, miClearPerson, miProp})
        a->setEnabled(false);
    QMenu* help = AMenuBar->addMenu(QStringLiteral("&Help"));
    item(help, "miHelp", QStringLiteral("&Help"), QKeySequence(),
         [this] { OpenRegisteredWindow(TVqWindowKind::Help, this); });
    item(help, "miAbout", QStringLiteral("About"), QKeySequence(),
         [this] { OpenRegisteredWindow(TVqWindowKind::About, this); });
}

TVqMSQuery& TfrmViewPawn::Ticket() const {
    return dtmPawn()->tblPawnView;
}

TVqMSQuery& TfrmViewPawn::Items() const {
    return dtmPawn()->tblPawnProp;
}

void TfrmViewPawn::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TfrmViewPawn::FormShow() {
    TVqBusyCursor busy;
    TdtmPawn* pawn = dtmPawn();
    // The item grid's columns, each with its field, width and caption; STATUS_INDEX is drawn with
    // the status pictures given to SetImageList below.
    pawn->dsPawnProp.SetColumns(
        {{QStringLiteral("STATUS_INDEX"), 7, QStringLiteral("Hit Status"), true},
         {QStringLiteral("ARTICLE"), 25, QStringLiteral("Article")},
         {QStringLiteral("DESCRIPT"), 40, QStringLiteral("Description")},
         {QStringLiteral("SERNO"), 20, QStringLiteral("Serial Number")},
         {QStringLiteral("BRAND"), 30, QStringLiteral("Brand")},
         {QStringLiteral("MODELNO"), 20, QStringLiteral("Model")},
         {QStringLiteral("OAN"), 20, QStringLiteral("OAN")}});
    // The ticket and its items are read before the grid is attached to the item source.
    openTicket();
    // Opened only if not already open; the item dialog's article list reads it when the dialog is
    // built.
    if (!pawn->tblCfgPropertyType.Active())
        pawn->tblCfgPropertyType.Open();
    pawn->dsPawnProp.SetImageList(TfrmPawnMain::imgStatus());
    pawn->dsPawnProp.AttachToView(DBGridProp);
    DBGridProp->setFocus();
    // Only full access enables the things that change the ticket; every other level can only look.
    const bool full = xsUserAccess == AccessFull;
    for (QPushButton* b :
         {btnHeader, btnClearBus, btnClearPerson, btnDelProp, btnProp, btnAddAnother})
        b->setEnabled(full);
    for (QAction* a : {miHeader, miClearBus, miClearPerson, miProp})
        a->setEnabled(full);

    const auto level = [this](const char* ASection) {
        return dtmAccess()->GetAccessLevel(xsUser, Suite, QStringLiteral("PAWN"),
                                           QLatin1String(ASection));
    };
    // The ATTACHMENTS section decides the tab. At no access the tab and F7 are hidden and
    // disabled, at any other level they are shown. Changing attachments needs full attachment
    // access as well as full ticket access.
    const QString attachments = level("ATTACHMENTS");
    const bool anyAttachments = attachments != AccessNone;
    pcPawn->setTabVisible(pcPawn->indexOf(tsAttachments), anyAttachments);
    pcPawn->setTabEnabled(pcPawn->indexOf(tsAttachments), anyAttachments);
    miAttachments->setVisible(anyAttachments);
    miAttachments->setEnabled(anyAttachments);
    FAttachmentsEditing = attachments == AccessFull && full;
    // The delete right is handed to the frame as an ordinal converted to TVqAccessDelete.
    FAttachmentsDelete = AccessLevelToOrdinal(level("ATTACHMENTS_DEL"));
    fraAttachments->SetUserFKey(dtmAccess()->GetLoginPERNO(xsUser));
    fraAttachments->SetEditingEnabled(FAttachmentsEditing);
    fraAttachments->SetAccessDelete(TVqAccessDelete(FAttachmentsDelete));
    // The window takes over the main window's state, for example maximized.
    if (frmPawnMain())
        setWindowState(frmPawnMain()->windowState());
}

void TfrmViewPawn::openTicket() {
    // The two datasets name the parameter differently: "ptnum" for the ticket, "PAWNTICKNO" for
    // its items.
    TdtmPawn::ReopenWithParameter(Ticket(), QStringLiteral("ptnum"), sPawnTickNo);
    TdtmPawn::ReopenWithParameter(Items(), QStringLiteral("PAWNTICKNO"), sPawnTickNo);
    fraAttachments->SetAttachedToFKey(sPawnTickNo);
    loadTicket();
}

void TfrmViewPawn::loadTicket() {
    FLoading = true;
    const TVqMSQuery& ticket = Ticket();
    // With no ticket row every field and status panel is shown empty.
    const bool any = !ticket.IsEmpty();
    const auto text = [&](const QString& AField) {
        return any ? ticket.FieldByName(AField)->AsString() : QString();
    };
    edtPawnTickNo->setText(text(QStringLiteral("PAWNTICKNO")));
    edtControlNo->setText(text(QStringLiteral("CONTROLNO")));
    dtpTransDate->SetValue(any ? ticket.FieldByName(QStringLiteral("TRANSDATE"))->Value()
                               : QVariant());
    edtTransTime->setText(text(QStringLiteral("TRANSTIME")));
    cmbTransType->setCurrentIndex(
        std::max(0, cmbTransType->findText(text(QStringLiteral("TRANSTYPE")).trimmed())));
    for (auto it = FPersonEdits.cbegin(); it != FPersonEdits.cend(); ++it)
        it.value()->setText(text(it.key()));
    // Only the date part of ENTERD is shown; the time panel uses ENTERT.
    const QDateTime entered =
        any ? ticket.FieldByName(QStringLiteral("ENTERD"))->Value().toDateTime() : QDateTime();
    FStatusPanels[0]->setText(QStringLiteral("Entered By: ") + text(QStringLiteral("ENTERBY")));
    FStatusPanels[1]->setText(QStringLiteral("Date Entered: ") +
                              (entered.isValid() ? DateToStr(entered.date()) : QString()));
    FStatusPanels[2]->setText(QStringLiteral("Time Entered: ") + text(QStringLiteral("ENTERT")));
    FLoading = false;
}

void TfrmViewPawn::headerChanged(const char* AField, const QVariant& AValue) {
    // Outside edit state (before Ticket Info, or after a post) header changes stay on screen but
    // are not written to the row.
    if (FLoading || Ticket().State() != TDataSetState::dsEdit)
        return;
    Ticket().FieldByName(QLatin1String(AField))->SetValue(AValue);
}

// True when the ticket already was in edit or Edit succeeded. A lock held elsewhere is shown to
// the user, and the ticket stays in browse.
bool TfrmViewPawn::editTicket() {
    if (Ticket().State() == TDataSetState::dsEdit)
        return true;
    try {
        Ticket().Edit();
    } catch (const EVqDBLockError& e) {
        Prompts().error(e.Message());
        return false;
    }
    return true;
}

void TfrmViewPawn::btnHeaderClick() {
    if (xsUserAccess != AccessFull || Ticket().IsEmpty())
        return;
    pcPawn->setCurrentWidget(tsTicket);
    if (!editTicket())
        return;
    pnlHeader->setEnabled(true);
    // Set as soon as editing starts, whether or not anything is changed; closing then writes the
    // last entry.
    xbModified = true;
    edtControlNo->setFocus();
}

// The ticket stays in edit. Print, Create Pawn Ticket, a link change or closing posts it.
void TfrmViewPawn::leaveHeader() {
    pnlHeader->setEnabled(false);
    DBGridProp->setFocus();
}

bool TfrmViewPawn::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::FocusOut && AWatched == cmbTransType && pnlHeader->isEnabled()) {
        // Leaving the list means going on to another field of this window; its own drop-down,
        // another window or the menu bar taking the focus for a while is not leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(AEvent)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::MenuBarFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (pnlHeader->isEnabled() && !QApplication::activePopupWidget() &&
                    focusWidget() != cmbTransType)
                    leaveHeader();
            });
    } else if (AWatched == FTypePopup && AEvent->type() == QEvent::Show) {
        FTypeListOpen = true;
    } else if (AWatched == FTypePopup && AEvent->type() == QEvent::Hide) {
        // The key that closed the list reaches the list's box just after it hides.
        QTimer::singleShot(0, this, [this] { FTypeListOpen = false; });
    } else if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // True for any watched widget inside the header box; a non-widget gives a null, for which
        // isAncestorOf is false.
        const bool header = pnlHeader->isAncestorOf(qobject_cast<QWidget*>(AWatched));
        // Escape in the open type list closes only the list.
        if (key->key() == Qt::Key_Escape && AWatched == cmbTransType && FTypeListOpen)
            return true;
        // The key is consumed, so the dialog is not rejected. Escape anywhere else reaches reject
        // and closes the window.
        if (key->key() == Qt::Key_Escape && (header || qobject_cast<QPushButton*>(AWatched))) {
            leaveHeader();
            return true;
        }
        if (AWatched == DBGridProp &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            btnPropClick();
            return true;
        }
        // "*" or ":" in the date fills today and the present time; in the time, the time.
        if ((key->text() == u"*" || key->text() == u":") &&
            (AWatched == dtpTransDate || AWatched == FDateText || AWatched == edtTransTime)) {
            // In the date, the date also becomes today and the cursor moves on to the time.
            if (AWatched != edtTransTime) {
                dtpTransDate->setDate(QDate::currentDate());
                edtTransTime->setFocus();
            }
            edtTransTime->setText(CurrentHourMinute());
            return true;
        }
    }
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}

void TfrmViewPawn::btnPropClick() {
    pcPawn->setCurrentWidget(tsTicket);
    // Items belong to a numbered ticket, so without a number no item dialog opens.
    if (Ticket().IsEmpty() ||
        Ticket().FieldByName(QStringLiteral("PAWNTICKNO"))->AsString().trimmed().isEmpty()) {
        Prompts().information(NoNumber);
        return;
    }
    TVqMSQuery& items = Items();
    // The dialog opens on the grid's current item; an empty key leaves the shared dataset where it
    // is.
    const QString key = items.IsEmpty()
                            ? QString()
                            : items.FieldByName(QStringLiteral("UNIQUEKEY"))->AsString().trimmed();
    {
        // Scoped, so the dialog is gone before the items are read again.
        TfrmPawnProp editor(this);
        editor.SetPropertyUniqueKey(key);
        editor.SetPawnTickNo(Ticket().FieldByName(QStringLiteral("PAWNTICKNO"))->AsString());
        editor.SetRunLevel(xsUserAccess);
        editor.exec();
    }
    // Read after the dialog, which may have moved the cursor (to an appended item, for example),
    // so the grid returns to the item last shown there.
    const QVariant current =
        items.IsEmpty() ? QVariant() : items.FieldByName(QStringLiteral("UNIQUEKEY"))->Value();
    // Close and Open read the items again as they are stored, so the grid shows every change the
    // dialog made.
    items.Close();
    items.Open();
    if (current.isValid())
        items.Locate(QStringLiteral("UNIQUEKEY"), {current});
    DBGridProp->setFocus();
}

void TfrmViewPawn::btnDelPropClick() {
    if (xsUserAccess != AccessFull)
        return;
    if (Items().IsEmpty()) {
        Prompts().warning(QStringLiteral("There are no property items to delete."));
        return;
    }
    // Both questions must be answered Yes before anything is deleted.
    if (Prompts().confirm(QStringLiteral("DELETE PROPERTY?"), TVqButtons::YesNo,
                          TVqPromptIcon::Warning) != TVqAnswer::Yes ||
        Prompts().confirm(QStringLiteral("ARE YOU SURE?"), TVqButtons::YesNo,
                          TVqPromptIcon::Warning) != TVqAnswer::Yes)
        return;
    Items().Delete();
}

bool TfrmViewPawn::copyLink(const TVqMSQuery& ASource,
                            const QList<QPair<QString, QString>>& AFields) {
    if (!editTicket())
        return false;
    // A number the index does not hold copies empty values.
    const bool found = !ASource.IsEmpty();
    for (const auto& [target, source] : AFields) {
        const QVariant value = found ? ASource.FieldByName(source)->Value() : QVariant();
        // Strings are trimmed; other values are copied as they are.
        Ticket().FieldByName(target)->SetValue(
            value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value);
    }
    // The copied link is saved at once; a failed save returns false and leaves AChosen's follow-up
    // undone.
    return postTicket();
}

void TfrmViewPawn::refreshTicket() {
    // Only a browsing row is read again from the database; a pending edit is left as it is.
    if (Ticket().State() == TDataSetState::dsBrowse && !Ticket().IsEmpty())
        Ticket().RefreshRecord();
    loadTicket();
    // Brings this window back in front of the index window.
    activateWindow();
}

// ANumberField is the ticket's link field. ALibrary opens the index on a number, or on an empty
// one to choose, and returns the chosen number. AChosen copies the chosen record into the ticket.
// Viewing a linked record is open to any level; making a new link needs full access. Errors are
// reported, and the ticket is shown afresh either way.
void TfrmViewPawn::linkIndex(const QString& ANumberField,
                             const std::function<QString(const QString&)>& ALibrary,
                             const std::function<void(const QString&)>& AChosen) {
    pcPawn->setCurrentWidget(tsTicket);
    if (Ticket().IsEmpty())
        return;
    try {
        const QString linked = Ticket().FieldByName(ANumberField)->AsString().trimmed();
        if (!linked.isEmpty()) {
            // Shown (and perhaps corrected) in the index; the ticket stays as it is.
            ALibrary(linked);
        } else if (xsUserAccess == AccessFull) {
            if (const QString number = ALibrary(QString()); !number.isEmpty())
                AChosen(number);
        }
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    refreshTicket();
}

void TfrmViewPawn::btnLinkPersonClick() {
    linkIndex(
        QStringLiteral("ORSKID"),
        [this](const QString& ANumber) {
            return MasterNameIndex_Linked(ANumber, xsUser, LinkModule);
        },
        [this](const QString& ANumber) {
            TVqMSQuery& person = dtmMNI()->tblMNI;
            TdtmPawn::ReopenWithParameter(person, QStringLiteral("MniNo"), ANumber);
            QList<QPair<QString, QString>> fields;
            for (const QString& field : PersonFields)
                fields.append({field, field});
            // Warned only when the copy was saved and the person was found with I_REGSXPR set.
            if (copyLink(person, fields) && !person.IsEmpty() &&
                person.FieldByName(QStringLiteral("I_REGSXPR"))->AsBoolean())
                Prompts().warning(QStringLiteral(
                    "Person is a registered sexual predator.  Verify address and contact "
                    "appropriate authorities if necessary."));
        });
}

void TfrmViewPawn::btnLinkBusClick() {
    linkIndex(
        QStringLiteral("BORSKBID"),
        [this](const QString& ANumber) {
            return MasterBusinessIndex_Linked(ANumber, xsUser, LinkModule);
        },
        [this](const QString& ANumber) {
            TVqMSQuery& business = dtmMNI()->tblMBI;
            TdtmPawn::ReopenWithParameter(business, QStringLiteral("MbiNo"), ANumber);
            if (copyLink(business, {{QStringLiteral("BORSKBID"), QStringLiteral("ORSKBID")},
                                    {QStringLiteral("BBUSINESS"), QStringLiteral("BUSINESS")}}))
                xbModified = true;
        });
}

void TfrmViewPawn::clearLink(const QString& AQuestion, const QStringList& AFields) {
    if (xsUserAccess != AccessFull || Ticket().IsEmpty())
        return;
    pcPawn->setCurrentWidget(tsTicket);
    // The question comes before the edit; No, or a lock held elsewhere, stops here with the ticket
    // unchanged.
    if (Prompts().confirm(AQuestion) != TVqAnswer::Yes || !editTicket())
        return;
    for (const QString& field : AFields)
        Ticket().FieldByName(field)->SetValue(QVariant());
    if (!postTicket())
        return;
    xbModified = true;
    refreshTicket();
}

void TfrmViewPawn::btnClearPersonClick() {
    clearLink(QStringLiteral("ARE YOU SURE YOU WANT TO CLEAR MNI LINK?"), PersonFields);
}

void TfrmViewPawn::btnClearBusClick() {
    clearLink(QStringLiteral("ARE YOU SURE YOU WANT TO CLEAR MBI LINK?"), BusinessFields);
}

bool TfrmViewPawn::postTicket() {
    TVqMSQuery& ticket = Ticket();
    if (ticket.State() != TDataSetState::dsEdit)
        return true;
    try {
        ticket.Post();
        return true;
    } catch (const EDatabaseError& e) {
        // Read from the row still in edit, so it is the key of the ticket that failed to save.
        const QVariant key = ticket.FieldByName(QStringLiteral("UNIQUEKEY"))->Value();
        // A ticket deleted by another user: its pending edit has nowhere to go.
        if (QueryScalar(dtmPawn()->dbPawn,
                        QStringLiteral("SELECT COUNT(*) FROM PAWN_FRM WHERE UNIQUEKEY = :k"), {key})
                .toInt() == 0) {
            ticket.Cancel();
            Prompts().error(
                QStringLiteral("The pawn ticket %1 is no longer available.").arg(sPawnTickNo));
        } else {
            Prompts().error(e.Message());
        }
        return false;
    }
}

void TfrmViewPawn::PrintClick() {
    if (!postTicket())
        return;
    try {
        // Enabled on the first print only.
        if (!FPawnPrint.Enabled())
            FPawnPrint.SetEnabled(true);
        FPawnPrint.SetUserName(xsUser);
        FPawnPrint.SetReportNumber(
            Ticket().IsEmpty() ? sPawnTickNo
                               : Ticket().FieldByName(QStringLiteral("PAWNTICKNO"))->AsString());
        FPawnPrint.Preview();
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
}

void TfrmViewPawn::btnAddAnotherClick() {
    if (xsUserAccess != AccessFull || !postTicket())
        return;
    TPawnTickets tickets = TfrmPawnMain::PawnTickets();
    // The last entry is written under the current key before the new ticket is made; LastEntryKey
    // is the key that later writes use.
    tickets.WriteLastEntry(sUserUniqueKey);
    sUserUniqueKey = tickets.LastEntryKey();
    const QString number = tickets.NewPawnTicket(xsUser);
    // NoNextNumber means no number could be had: the user is told and the window closes.
    if (number == TdtmMastCfg::NoNextNumber) {
        Prompts().information(NoNumber);
        close();
        return;
    }
    sPawnTickNo = number;
    // The same window moves on to the new ticket, reopening both datasets and the attachments for
    // its number.
    openTicket();
}

void TfrmViewPawn::reject() {
    // Escape from the item grid (or anywhere the fields leave it) closes as Exit does.
    close();
}

void TfrmViewPawn::closeEvent(QCloseEvent* AEvent) {
    TVqBusyCursor busy;
    // Written once for each run of changes, before the ticket is saved.
    if (xbModified) {
        TfrmPawnMain::PawnTickets().WriteLastEntry(sUserUniqueKey);
        xbModified = false;
    }
    // Closing is refused only while the ticket is still in edit after a failed save; a ticket
    // found deleted was cancelled, so the window closes.
    if (!postTicket() && Ticket().State() == TDataSetState::dsEdit) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // Every way of closing (Exit, the Close item or Escape) ends exec with Accepted.
    done(QDialog::Accepted);
}
