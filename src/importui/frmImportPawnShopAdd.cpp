/*
 * Registers a business from the master business index with a software package. AddPawnShop lets
 * the user pick a business through the linked lookup, and PickBusiness checks the number it
 * returns. The dialog then shows the business's name and lets the user choose the package,
 * registering the two on OK.
 */
#include "frmImportPawnShopAdd.h"

#include "VqErrors.h"
#include "VqLookupCombo.h"
#include "VqPrompts.h"
#include "dmPawn.h"
#include "utImportShops.h"
#include "utMNILink.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// An empty number means nothing was picked and is not checked. A rejected number has its error
// shown and turns into an empty result, so the caller stops.
QString PickBusiness(const std::function<QString()>& ALibraryCall) {
    try {
        const QString number = ALibraryCall().trimmed();
        if (!number.isEmpty())
            TImportShops::CheckShopNumber(number);
        return number;
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
        return {};
    }
}

TfrmImportPawnShopAdd::TfrmImportPawnShopAdd(const QString& ANewMBINo, const QString& AFormatKey,
                                             QWidget* AParent)
    : TKdvThemeForm(AParent), FNewMBINo(ANewMBINo) {
    setObjectName(QStringLiteral("frmImportPawnShopAdd"));
    setWindowTitle(QStringLiteral("Pawn Import"));
    // Without a close-button hint the title bar offers no close button, so the dialog ends through
    // OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    edBusinessName = new QLineEdit(this);
    edBusinessName->setObjectName(QStringLiteral("edBusinessName"));
    edBusinessName->setReadOnly(true);
    edBusinessName->setText(TImportShops(dtmPawn()->dbCfg).BusinessName(ANewMBINo));
    dblFormatType = new QComboBox(this);
    dblFormatType->setObjectName(QStringLiteral("dblFormatType"));
    TVqMSQuery& packages = dtmPawn()->qryExporter;
    // The package query is opened only if it is not open already.
    if (!packages.Active())
        packages.Open();
    FillLookupCombo(dblFormatType, packages, QStringLiteral("EXPORTINGDESCRIPTION"),
                    QStringLiteral("uniquekey"));
    // A key not in the list leaves nothing chosen, and OK then asks for a package.
    dblFormatType->setCurrentIndex(dblFormatType->findData(AFormatKey));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmImportPawnShopAdd::actOKExecute);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Pawn Shop"), this));
    layout->addWidget(edBusinessName);
    layout->addWidget(new QLabel(QStringLiteral("Pawn Shop Software"), this));
    layout->addWidget(dblFormatType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edBusinessName->setMinimumWidth(320);
}

void TfrmImportPawnShopAdd::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    dblFormatType->setFocus();
}

void TfrmImportPawnShopAdd::actOKExecute() {
    if (dblFormatType->currentIndex() < 0) {
        Prompts().information(QStringLiteral("A Software Package must be selected."));
        return;
    }
    // Register returns false when the business is already tied to the chosen package; the dialog
    // then stays open for another choice.
    if (!TImportShops(dtmPawn()->dbCfg)
             .Register(FNewMBINo, dblFormatType->currentData().toString())) {
        Prompts().information(edBusinessName->text() +
                              QStringLiteral(" is already associated with ") +
                              dblFormatType->currentText() + QStringLiteral("."));
        return;
    }
    accept();
}

// Returns the picked number, or an empty string when nothing was picked or the number was
// rejected.
QString AddPawnShop(QWidget* AParent, const QString& AUserName, const QString& AFormatKey) {
    const QString number = PickBusiness([&] {
        return MasterBusinessIndex_Linked(QString(), AUserName, TImportShops::LinkModule());
    });
    if (number.isEmpty())
        return {};
    TfrmImportPawnShopAdd dialog(number, AFormatKey, AParent);
    dialog.exec();
    return number;
}
