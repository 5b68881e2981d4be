#pragma once

#include "KdvThemeForm.h"

#include <functional>

class QComboBox;
class QLineEdit;

// Asks the business index for a business (ALibraryCall) and returns its number, or empty text
// when none was chosen or the index cannot be reached or gave a number too long to register
// (the user is told why).
QString PickBusiness(const std::function<QString()>& ALibraryCall);

// "Pawn Import": registers the business picked in the business index as a user of a package.
class TfrmImportPawnShopAdd : public TKdvThemeForm {
    Q_OBJECT
public:
    // ANewMBINo: the business picked; AFormatKey: the package offered first.
    TfrmImportPawnShopAdd(const QString& ANewMBINo, const QString& AFormatKey,
                          QWidget* AParent = nullptr);

    const QString& NewMBINo() const { return FNewMBINo; }
    void actOKExecute();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QLineEdit* edBusinessName;
    QComboBox* dblFormatType;
    QString FNewMBINo;
};

// Registers a business for a package; the number picked in the business index (also when the
// registration was then cancelled), empty when none was picked. AFormatKey: the package
// offered first.
QString AddPawnShop(QWidget* AParent, const QString& AUserName, const QString& AFormatKey);
