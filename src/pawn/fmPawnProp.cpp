/*
 * The property item dialog shows and edits one row of the shared item dataset
 * (dtmPawn()->tblPawnProp) for the ticket number set before it is shown. Every user change to a
 * widget goes through fieldChanged, which puts the row into edit state and writes the field.
 * loadRow copies the current row into the widgets with FLoading set, so the signals that echo
 * those values write nothing back. showEvent moves to the requested item, loads it and offers Edit
 * and Add Property only at full access. Add Property posts the pending item before appending
 * another, and closing posts or cancels it. An event filter follows the article list's drop-down,
 * so the Enter or Escape that closes it does not also press a button or close the window.
 */
#include "fmPawnProp.h"

#include "VqField.h"
#include "VqFormat.h"
#include "VqPrompts.h"
#include "VqUniqueID.h"
#include "VqUpperCaseEdit.h"
#include "dmPawn.h"
#include "fmPawnMain.h"
#include "utUserAccess.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shown when the item being edited has no article, both on Add Property and on closing.
const QString NoArticle = QStringLiteral("AN ARTICLE TYPE MUST BE SELECTED!");
} // namespace

TfrmPawnProp::TfrmPawnProp(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmPawnProp"));
    setWindowTitle(QStringLiteral("Pawn Property Add/View"));
    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    pnlEdit->setEnabled(false);
    auto* form = new QFormLayout(pnlEdit);
    wwCmboArticle = new QComboBox(pnlEdit);
    wwCmboArticle->setObjectName(QStringLiteral("wwCmboArticle"));
    // The empty first entry carries no data: loadRow falls back to it for an empty dataset or an
    // unknown type, choosing it writes a null, and its empty text is what counts as "no article".
    wwCmboArticle->addItem(QString(), QVariant());
    // Read once, when the dialog is built, so the table must already be open; the ticket window's
    // FormShow opens it before any item dialog is made.
    const TVqMSQuery& types = dtmPawn()->tblCfgPropertyType;
    for (int row = 0; row < types.RecordCount(); ++row)
        wwCmboArticle->addItem(
            types.FieldValueAt(row, types.FieldByName(QStringLiteral("Description")))
                .toString()
                .toUpper(),
            types.FieldValueAt(row, types.FieldByName(QStringLiteral("UniqueKey"))));
    // The combo's list lives in a separate popup window; its Show and Hide events, caught by
    // eventFilter, tell when the drop-down is open.
    FArticlePopup = wwCmboArticle->view()->window();
    FArticlePopup->installEventFilter(this);
    wwCmboArticle->installEventFilter(this);
    // Writes the chosen type's UniqueKey, not the shown text. The signal also fires during
    // loadRow's setCurrentIndex, where fieldChanged drops it because FLoading is set.
    connect(wwCmboArticle, &QComboBox::currentIndexChanged, this,
            [this] { fieldChanged("FK_PropertyType", wwCmboArticle->currentData()); });
    form->addRow(QStringLiteral("Article"), wwCmboArticle);
    QLineEdit* description = addEdit("DESCRIPT", QStringLiteral("Description:"), 40, true);
    // A pick from the dropped-down list (click or Enter) moves on; typing into the closed list
    // only selects.
    connect(wwCmboArticle, &QComboBox::activated, this, [this, description] {
        if (FArticleListOpen)
            description->setFocus(Qt::TabFocusReason);
    });
    addEdit("SERNO", QStringLiteral("Serial No:"), 20, true);
    addEdit("BRAND", QStringLiteral("Brand:"), 40, true);
    addEdit("MODELNO", QStringLiteral("Model No:"), 20, true);
    QLineEdit* value = addEdit("VALUE", QStringLiteral("Value:"), 10, false);
    // At most two decimals; the handler in addEdit still stores the typed text as a string.
    value->setValidator(new QDoubleValidator(0, 1e9, 2, value));
    addEdit("OAN", QStringLiteral("OAN:"), 20, true);
    ckHoldFlag = new QCheckBox(pnlEdit);
    ckHoldFlag->setObjectName(QStringLiteral("edtHOLDFLAG"));
    connect(ckHoldFlag, &QCheckBox::toggled, this,
            [this](bool AChecked) { fieldChanged("HOLDFLAG", AChecked); });
    form->addRow(QStringLiteral("Retain?"), ckHoldFlag);

    // Created in their visual order, which is also the tab order.
    btnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnAddAnotherProp = new QPushButton(QStringLiteral("&Add Property"), this);
    btnAddAnotherProp->setObjectName(QStringLiteral("btnAddAnotherProp"));
    btnSaveExit = new QPushButton(QStringLiteral("E&xit"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    // Enter presses Edit or Add Property (updateDefaultButton) wherever the focus is, also on
    // Exit, which Escape presses; a focused button does not take Enter over.
    for (QPushButton* b : {btnEdit, btnAddAnotherProp, btnSaveExit})
        b->setAutoDefault(false);
    btnEdit->setEnabled(false);
    btnAddAnotherProp->setEnabled(false);
    // Both buttons are still disabled here, so Add Property becomes the default; showEvent sets it
    // again once the run level is known.
    updateDefaultButton();
    connect(btnSaveExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmPawnProp::btnEditClick);
    connect(btnAddAnotherProp, &QPushButton::clicked, this, &TfrmPawnProp::btnAddAnotherPropClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnAddAnotherProp);
    buttons->addStretch();
    buttons->addWidget(btnSaveExit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(pnlEdit);
    layout->addLayout(buttons);
}

TVqMSQuery& TfrmPawnProp::Items() const {
    return dtmPawn()->tblPawnProp;
}

QLineEdit* TfrmPawnProp::addEdit(const char* AField, const QString& ALabel, int AMaxLength,
                                 bool ACapitals) {
    auto* edit = new QLineEdit(pnlEdit);
    // The object name is "edt" plus the field, for example "edtSERNO".
    edit->setObjectName(QStringLiteral("edt") + QLatin1String(AField));
    edit->setMaxLength(AMaxLength);
    if (ACapitals)
        ForceUpperCase(edit);
    // textEdited comes only from the user, never from loadRow's setText. Every caller passes a
    // string literal, so the captured AField stays valid. An emptied edit stores a null.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, AField] {
        fieldChanged(AField, edit->text().isEmpty() ? QVariant() : QVariant(edit->text()));
    });
    // Uses the QFormLayout the constructor gave pnlEdit, so every edit must be added after that
    // layout exists.
    static_cast<QFormLayout*>(pnlEdit->layout())->addRow(ALabel, edit);
    FEdits.append({edit, AField});
    return edit;
}

void TfrmPawnProp::loadRow() {
    FLoading = true;
    // With no item every widget is cleared instead of read.
    const bool any = !Items().IsEmpty();
    const auto field = [this](const char* AName) {
        return Items().FieldByName(QLatin1String(AName));
    };
    wwCmboArticle->setCurrentIndex(
        any ? std::max(0, wwCmboArticle->findData(field("FK_PropertyType")->Value())) : 0);
    for (const auto& [edit, name] : FEdits)
        edit->setText(any ? field(name)->AsString() : QString());
    ckHoldFlag->setChecked(any && field("HOLDFLAG")->Value().toBool());
    FLoading = false;
}

void TfrmPawnProp::fieldChanged(const char* AField, const QVariant& AValue) {
    // With no current item there is nothing to write into, and while loading, the widget signals
    // only repeat values the row already holds.
    if (FLoading || Items().IsEmpty())
        return;
    // Only a browsing row is put into edit; a row already being edited or appended keeps its
    // state.
    if (Items().State() == TDataSetState::dsBrowse)
        Items().Edit();
    Items().FieldByName(QLatin1String(AField))->SetValue(AValue);
}

void TfrmPawnProp::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    // A level given through SetRunLevel wins. Otherwise it is taken from the main window on the
    // first show that finds it still empty.
    if (FRunLevel.isEmpty() && frmPawnMain())
        FRunLevel = frmPawnMain()->RunLevel();
    // Moves the shared dataset onto the item the ticket window had current; with no key the cursor
    // stays where it is.
    if (!sPropertyUniqueKey.isEmpty())
        Items().Locate(QStringLiteral("UNIQUEKEY"), {sPropertyUniqueKey});
    loadRow();
    const bool full = FRunLevel == AccessFull;
    btnEdit->setEnabled(full);
    btnAddAnotherProp->setEnabled(full);
    updateDefaultButton();
    // A ticket's first item is started without a further click.
    if (full && Items().IsEmpty())
        btnAddAnotherPropClick();
}

bool TfrmPawnProp::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == wwCmboArticle && AEvent->type() == QEvent::FocusIn) {
        // The list drops down when it is entered from the keyboard (a click opens it by itself),
        // never when the focus comes back from the closing list or from another window; a drop
        // asked for before the window was active happens once it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(AEvent)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            enterArticle();
        else if (FArticleDropPending && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, &TfrmPawnProp::dropArticleList);
    } else if (AWatched == FArticlePopup && AEvent->type() == QEvent::Show) {
        FArticleListOpen = true;
    } else if (AWatched == FArticlePopup && AEvent->type() == QEvent::Hide) {
        // A pick is reported just after the list hides.
        QTimer::singleShot(0, this, [this] { FArticleListOpen = false; });
    }
    // The events are always passed on, so the combo and its popup still handle them.
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}

void TfrmPawnProp::enterArticle() {
    wwCmboArticle->setFocus();
    // Dropped down once the focus has settled, not inside a focus change.
    FArticleDropPending = true;
    QTimer::singleShot(0, this, &TfrmPawnProp::dropArticleList);
}

void TfrmPawnProp::dropArticleList() {
    // The flag lets a queued drop run at most once. While the window is inactive it stays set, so
    // the focus-in that follows activation can drop the list.
    if (!FArticleDropPending || !isActiveWindow())
        return;
    FArticleDropPending = false;
    // A click may already have opened the list, or the focus may have moved, between the request
    // and now.
    if (pnlEdit->isEnabled() && focusWidget() == wwCmboArticle && !FArticlePopup->isVisible())
        wwCmboArticle->showPopup();
}

void TfrmPawnProp::updateDefaultButton() {
    (btnEdit->isEnabled() ? btnEdit : btnAddAnotherProp)->setDefault(true);
}

void TfrmPawnProp::keyPressEvent(QKeyEvent* AEvent) {
    // The Enter that picked from the article list, or the Escape that closed it, reaches the
    // window too once the list has closed; it must not also press the default button or close.
    const int key = AEvent->key();
    // Accepting the key keeps it from the base class, which would press the default button or
    // reject the dialog.
    if (FArticleListOpen &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        AEvent->accept();
        return;
    }
    TKdvThemeForm::keyPressEvent(AEvent);
}

void TfrmPawnProp::reject() {
    close();
}

void TfrmPawnProp::btnEditClick() {
    // The panel only unlocks here; the item goes into edit state with the first changed field.
    pnlEdit->setEnabled(true);
    btnEdit->setEnabled(false);
    updateDefaultButton();
    enterArticle();
}

void TfrmPawnProp::btnAddAnotherPropClick() {
    TVqMSQuery& items = Items();
    // A pending item is posted first, but only when it has an article; otherwise the user is sent
    // back to the list and nothing is appended.
    if (items.Editing()) {
        if (wwCmboArticle->currentText().isEmpty()) {
            Prompts().error(NoArticle);
            enterArticle();
            return;
        }
        items.Post();
    }
    // The new row gets a fresh unique key, the ticket's number, today's date, the present hour and
    // minute, and no hold. loadRow then shows it with the other fields empty.
    items.Append();
    NewRowUniqueKey(items);
    items.FieldByName(QStringLiteral("PAWNTICKNO"))->SetValue(sPawnTickNo);
    items.FieldByName(QStringLiteral("TRANSDATE"))->SetValue(TodayAtMidnight());
    items.FieldByName(QStringLiteral("TRANSTIME"))->SetValue(CurrentHourMinute());
    items.FieldByName(QStringLiteral("HOLDFLAG"))->SetValue(false);
    loadRow();
    pnlEdit->setEnabled(true);
    btnEdit->setEnabled(false);
    updateDefaultButton();
    enterArticle();
}

void TfrmPawnProp::closeEvent(QCloseEvent* AEvent) {
    TVqMSQuery& items = Items();
    const bool pending = items.Editing();
    // Asked when no article is chosen while an item is being edited, or while any item is current.
    // Ok goes back to the list and keeps the dialog open; Cancel discards a pending edit and
    // closes.
    if (wwCmboArticle->currentText().isEmpty() && (pending || !items.IsEmpty())) {
        if (Prompts().confirm(NoArticle, TVqButtons::OkCancel, TVqPromptIcon::Error) ==
            TVqAnswer::Ok) {
            pnlEdit->setEnabled(true);
            enterArticle();
            AEvent->ignore();
            return;
        }
        if (pending)
            items.Cancel();
    } else if (pending) {
        // With an article chosen, a pending edit is saved on every way out, including Escape
        // through reject.
        items.Post();
    }
    AEvent->accept();
}
