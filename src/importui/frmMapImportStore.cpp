/*
 * Lets the user map one store named in an import file to a registration of that file's format that
 * has no store yet, and reports whether a mapping was confirmed. The constructor shows the file's
 * store name, store id and format in disabled boxes and fills the combo through readBusinesses,
 * which rereads qryImportStoreBiz for the format. The + button has the user pick a business in the
 * business index, registers it for the format and refills the combo with the new registration
 * current. Ok passes the chosen registration's key, the store id and name and the replaced key to
 * TImportShops::MapStore, and closes the dialog only when that succeeds.
 */
#include "frmMapImportStore.h"

#include "VqLookupCombo.h"
#include "VqPrompts.h"
#include "dmPawn.h"
#include "frmImportPawnShopAdd.h"
#include "utImportShops.h"
#include "utMNILink.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The file's values are shown for reference only: a disabled box cannot be edited, so Ok passes on
// the id and name exactly as they came from the file.
QLineEdit* shownBox(QWidget* AParent, const char* AName, const QString& AText) {
    auto* box = new QLineEdit(AText, AParent);
    box->setObjectName(QLatin1String(AName));
    box->setEnabled(false);
    return box;
}
} // namespace

TfrmMapImportStoreForm::TfrmMapImportStoreForm(const QString& AUserName, const QString& storeName,
                                               const QString& storeId,
                                               const QString& formatTypeName,
                                               const QString& AFormatTypeUK,
                                               const QString& AReplacedKey, QWidget* AParent)
    : TKdvThemeForm(AParent), FUserName(AUserName), FormatTypeUK(AFormatTypeUK),
      FReplacedKey(AReplacedKey) {
    setObjectName(QStringLiteral("frmMapImportStoreForm"));
    setWindowTitle(QStringLiteral("Configure Import Store"));
    // CustomizeWindowHint drops the default title-bar buttons, and only the title and the close
    // button are added back, so the dialog cannot be minimised or maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* heading = new QLabel(QStringLiteral("Configure Import Store"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    heading->setFont(bold);
    StoreNameEdit = shownBox(this, "StoreNameEdit", storeName);
    StoreIdEdit = shownBox(this, "StoreIdEdit", storeId);
    FormatTypeEdit = shownBox(this, "FormatTypeEdit", formatTypeName);
    ImportBusinessComboBox = new QComboBox(this);
    ImportBusinessComboBox->setObjectName(QStringLiteral("ImportBusinessComboBox"));
    ImportBusinessComboBox->setMinimumContentsLength(30);
    btnAddPawnShop = new QToolButton(this);
    btnAddPawnShop->setObjectName(QStringLiteral("btnAddPawnShop"));
    btnAddPawnShop->setText(QStringLiteral("+"));
    btnAddPawnShop->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    btnAddPawnShop->setToolTip(QStringLiteral("Add a new Pawn Shop"));
    btnAddPawnShop->setFocusPolicy(Qt::StrongFocus);
    connect(btnAddPawnShop, &QToolButton::clicked, this,
            &TfrmMapImportStoreForm::btnAddPawnShopClick);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    // Enter confirms the mapping.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmMapImportStoreForm::OkButtonClick);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* business = new QHBoxLayout;
    business->addWidget(ImportBusinessComboBox, 1);
    business->addWidget(btnAddPawnShop);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Store Name on File"), StoreNameEdit);
    form->addRow(QStringLiteral("Store Id on File"), StoreIdEdit);
    form->addRow(QStringLiteral("Import to: Business Name"), business);
    form->addRow(QStringLiteral("Format Type"), FormatTypeEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    readBusinesses({});
    ImportBusinessComboBox->setFocus();
}

// The format's unmapped registrations are read again on each call, so one added by the + button
// appears and one mapped in the meantime drops out. A key that is not in the list makes findData
// return -1, which leaves the combo with no current entry.
void TfrmMapImportStoreForm::readBusinesses(const QString& AKey) {
    TVqMSQuery& businesses = dtmPawn()->qryImportStoreBiz;
    TdtmPawn::ReopenWithParameter(businesses, QStringLiteral("FKFormat"), FormatTypeUK);
    FillLookupCombo(ImportBusinessComboBox, businesses, QStringLiteral("BusinessName"),
                    QStringLiteral("UniqueKey"));
    if (!AKey.isEmpty())
        ImportBusinessComboBox->setCurrentIndex(ImportBusinessComboBox->findData(AKey));
}

void TfrmMapImportStoreForm::OkButtonClick() {
    // Nothing is chosen, for example because the format has no unmapped registration: Ok then acts
    // as Cancel, so MapStore returns false.
    if (ImportBusinessComboBox->currentIndex() < 0)
        return reject();
    // The registration chosen, by its key: several may carry the same business name.
    if (!TImportShops(dtmPawn()->dbCfg)
             .MapStore(ImportBusinessComboBox->currentData().toString(), StoreIdEdit->text(),
                       StoreNameEdit->text(), FReplacedKey)) {
        Prompts().error(QStringLiteral("Unable to find business") +
                        ImportBusinessComboBox->currentText());
        // The registration may have been removed or mapped in the meantime, so the list is read
        // again and the dialog stays open for another choice.
        return readBusinesses({});
    }
    accept();
}

void TfrmMapImportStoreForm::btnAddPawnShopClick() {
    // The business index search starts from the store's name as it appears in the file.
    const QString number = PickBusiness([this] {
        return MasterBusinessLink(FUserName, TImportShops::LinkModule(), QString(),
                                  {StoreNameEdit->text()});
    });
    // No number means nothing is registered and the list is left as it is.
    if (number.isEmpty())
        return;
    // The result of AddRegistration is used as the key to make current, so the new registration is
    // selected once the list is read again.
    readBusinesses(TImportShops(dtmPawn()->dbCfg).AddRegistration(number, FormatTypeUK));
}

bool MapStore(QWidget* AParent, const QString& AUserName, const QString& storeName,
              const QString& storeId, const QString& formatTypeName,
              const QString& paramformatTypeUK, const QString& AReplacedKey) {
    TfrmMapImportStoreForm dialog(AUserName, storeName, storeId, formatTypeName, paramformatTypeUK,
                                  AReplacedKey, AParent);
    // The result is Accepted only through accept() in OkButtonClick, after MapStore succeeded.
    // Cancel, the close button, Esc and the nothing-chosen case all return false.
    return dialog.exec() == QDialog::Accepted;
}
