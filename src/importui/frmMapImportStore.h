#pragma once

#include "KdvThemeForm.h"

class QComboBox;
class QLineEdit;
class QToolButton;

// "Configure Import Store": maps one store of a multi-shop file to a registration of its
// format that maps no store yet, registering the business anew where needed.
class TfrmMapImportStoreForm : public TKdvThemeForm {
    Q_OBJECT
public:
    // AReplacedKey: the registration whose mapping is being redone; it goes once the new one
    // is confirmed.
    TfrmMapImportStoreForm(const QString& AUserName, const QString& storeName,
                           const QString& storeId, const QString& formatTypeName,
                           const QString& AFormatTypeUK, const QString& AReplacedKey,
                           QWidget* AParent = nullptr);

    void OkButtonClick();
    void btnAddPawnShopClick();

private:
    // The registrations the store may be mapped to; the one of AKey becomes current.
    void readBusinesses(const QString& AKey);

    QLineEdit* StoreNameEdit;
    QLineEdit* StoreIdEdit;
    QComboBox* ImportBusinessComboBox;
    QToolButton* btnAddPawnShop;
    QLineEdit* FormatTypeEdit;
    QString FUserName;
    QString FormatTypeUK;
    QString FReplacedKey;
};

// Shows the dialog for one store of a file of the format paramformatTypeUK; true when the user
// confirmed a mapping. AReplacedKey as for the dialog.
bool MapStore(QWidget* AParent, const QString& AUserName, const QString& storeName,
              const QString& storeId, const QString& formatTypeName,
              const QString& paramformatTypeUK, const QString& AReplacedKey = {});
