#include "fmPawnProp.h"

#include "VqField.h"
#include "VqFormat.h"
#include "VqPrompts.h"
#include "VqUniqueID.h"
#include "VqUpperCaseEdit.h"
#include "dmPawn.h"
#include "fmPawnMain.h"
#include "utUserAccess.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {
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
    wwCmboArticle->addItem(QString(), QVariant());
    const TVqMSQuery& types = dtmPawn()->tblCfgPropertyType;
    for (int row = 0; row < types.RecordCount(); ++row)
        wwCmboArticle->addItem(
            types.FieldValueAt(row, types.FieldByName(QStringLiteral("Description")))
                .toString()
                .toUpper(),
            types.FieldValueAt(row, types.FieldByName(QStringLiteral("UniqueKey"))));
    wwCmboArticle->installEventFilter(this);
    connect(wwCmboArticle, &QComboBox::currentIndexChanged, this,
            [this] { fieldChanged("FK_PropertyType", wwCmboArticle->currentData()); });
    form->addRow(QStringLiteral("Article"), wwCmboArticle);
    addEdit("DESCRIPT", QStringLiteral("Description:"), 40, true);
    addEdit("SERNO", QStringLiteral("Serial No:"), 20, true);
    addEdit("BRAND", QStringLiteral("Brand:"), 40, true);
    addEdit("MODELNO", QStringLiteral("Model No:"), 20, true);
    QLineEdit* value = addEdit("VALUE", QStringLiteral("Value:"), 10, false);
    value->setValidator(new QDoubleValidator(0, 1e9, 2, value));
    addEdit("OAN", QStringLiteral("OAN:"), 20, true);
    ckHoldFlag = new QCheckBox(pnlEdit);
    ckHoldFlag->setObjectName(QStringLiteral("edtHOLDFLAG"));
    connect(ckHoldFlag, &QCheckBox::toggled, this,
            [this](bool AChecked) { fieldChanged("HOLDFLAG", AChecked); });
    form->addRow(QStringLiteral("Retain?"), ckHoldFlag);

    btnSaveExit = new QPushButton(QStringLiteral("E&xit"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnAddAnotherProp = new QPushButton(QStringLiteral("&Add Property"), this);
    btnAddAnotherProp->setObjectName(QStringLiteral("btnAddAnotherProp"));
    btnEdit->setEnabled(false);
    btnAddAnotherProp->setEnabled(false);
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
    edit->setObjectName(QStringLiteral("edt") + QLatin1String(AField));
    edit->setMaxLength(AMaxLength);
    if (ACapitals)
        ForceUpperCase(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, AField] {
        fieldChanged(AField, edit->text().isEmpty() ? QVariant() : QVariant(edit->text()));
    });
    static_cast<QFormLayout*>(pnlEdit->layout())->addRow(ALabel, edit);
    FEdits.append({edit, AField});
    return edit;
}

void TfrmPawnProp::loadRow() {
    FLoading = true;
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
    if (FLoading || Items().IsEmpty())
        return;
    if (Items().State() == TDataSetState::dsBrowse)
        Items().Edit();
    Items().FieldByName(QLatin1String(AField))->SetValue(AValue);
}

void TfrmPawnProp::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    if (FRunLevel.isEmpty() && frmPawnMain())
        FRunLevel = frmPawnMain()->RunLevel();
    if (!sPropertyUniqueKey.isEmpty())
        Items().Locate(QStringLiteral("UNIQUEKEY"), {sPropertyUniqueKey});
    loadRow();
    const bool full = FRunLevel == AccessFull;
    btnEdit->setEnabled(full);
    btnAddAnotherProp->setEnabled(full);
    // A ticket's first item is started without a further click.
    if (full && Items().IsEmpty())
        btnAddAnotherPropClick();
}

bool TfrmPawnProp::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The article list drops down when it is entered.
    if (AWatched == wwCmboArticle && AEvent->type() == QEvent::FocusIn && pnlEdit->isEnabled())
        wwCmboArticle->showPopup();
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}

void TfrmPawnProp::btnEditClick() {
    pnlEdit->setEnabled(true);
    btnEdit->setEnabled(false);
    wwCmboArticle->setFocus();
}

void TfrmPawnProp::btnAddAnotherPropClick() {
    TVqMSQuery& items = Items();
    if (items.State() == TDataSetState::dsEdit || items.State() == TDataSetState::dsInsert) {
        if (wwCmboArticle->currentText().isEmpty()) {
            Prompts().error(NoArticle);
            wwCmboArticle->setFocus();
            return;
        }
        items.Post();
    }
    items.Append();
    NewRowUniqueKey(items);
    items.FieldByName(QStringLiteral("PAWNTICKNO"))->SetValue(sPawnTickNo);
    items.FieldByName(QStringLiteral("TRANSDATE"))->SetValue(TodayAtMidnight());
    items.FieldByName(QStringLiteral("TRANSTIME"))->SetValue(CurrentHourMinute());
    items.FieldByName(QStringLiteral("HOLDFLAG"))->SetValue(false);
    loadRow();
    pnlEdit->setEnabled(true);
    btnEdit->setEnabled(false);
    wwCmboArticle->setFocus();
}

void TfrmPawnProp::closeEvent(QCloseEvent* AEvent) {
    TVqMSQuery& items = Items();
    const bool pending =
        items.State() == TDataSetState::dsEdit || items.State() == TDataSetState::dsInsert;
    if (wwCmboArticle->currentText().isEmpty() && (pending || !items.IsEmpty())) {
        if (Prompts().confirm(NoArticle, TVqButtons::OkCancel, TVqPromptIcon::Error) ==
            TVqAnswer::Ok) {
            pnlEdit->setEnabled(true);
            wwCmboArticle->setFocus();
            AEvent->ignore();
            return;
        }
        if (pending)
            items.Cancel();
    } else if (pending) {
        items.Post();
    }
    AEvent->accept();
}
