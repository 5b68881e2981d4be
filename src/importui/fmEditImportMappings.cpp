/*
 * Lists the stores of multi-shop files that are mapped to businesses in the configuration
 * database, in a read-only grid, and lets one mapping be deleted or redone. The query is opened in
 * the constructor and stays the grid's source through TVqDataSetModel. Both buttons act on the
 * query's current row, read through field(), and then refresh the query so the grid shows what is
 * stored. EditMappings runs the dialog modally, on the stack.
 */
#include "fmEditImportMappings.h"

#include "VqDataSetModel.h"
#include "VqField.h"
#include "VqPrompts.h"
#include "dmPawn.h"
#include "frmMapImportStore.h"
#include "utImportShops.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TEditImportMappings::TEditImportMappings(const QString& AUserName, QWidget* AParent)
    : TKdvThemeForm(AParent), FUserName(AUserName) {
    setObjectName(QStringLiteral("EditImportMappings"));
    setWindowTitle(QStringLiteral("Edit Import Mappings"));
    PawnBusinessesQuery.setObjectName(QStringLiteral("PawnBusinessesQuery"));
    PawnBusinessesQuery.SetConnection(&dtmPawn()->dbCfg);
    // The WHERE clause keeps only businesses that carry a store id or store name. The ORDER BY
    // puts one business's stores next to each other.
    PawnBusinessesQuery.SetSQLText(
        QStringLiteral("SELECT b.UniqueKey, MBINO, BUSINESSNAME, FKFormat, StoreId, StoreName, "
                       "f.ExportingDescription\nFROM [CFG].[dbo].[IMPCFGBUSINESS] b INNER JOIN "
                       "[CFG].[dbo].[ImpCfgFormat] f ON FKFormat = f.UniqueKey\nwhere (StoreId "
                       "IS NOT NULL OR StoreName IS NOT NULL)\nORDER BY BUSINESSNAME, StoreId"));
    PawnBusinessesQuery.Open();

    MappingsGrid = NewReadOnlyGrid(this, QStringLiteral("MappingsGrid"));
    FModel = new TVqDataSetModel(&PawnBusinessesQuery, this);
    // UniqueKey and FKFormat get no column, but they are still fields of the query, so field() can
    // read them for the buttons.
    FModel->SetColumns(
        {{QStringLiteral("BUSINESSNAME"), 30, QStringLiteral("Business Name")},
         {QStringLiteral("StoreName"), 30, QStringLiteral("Store Name on File")},
         {QStringLiteral("MBINO"), 15, QStringLiteral("MBINO")},
         {QStringLiteral("StoreId"), 12, QStringLiteral("Store Id on File")},
         {QStringLiteral("ExportingDescription"), 20, QStringLiteral("Exporting Description")}});
    FModel->AttachToView(MappingsGrid);

    auto* remove = new QPushButton(QStringLiteral("Delete Mapping"), this);
    remove->setObjectName(QStringLiteral("DeleteMappingButton"));
    connect(remove, &QPushButton::clicked, this, &TEditImportMappings::DeleteMappingButtonClick);
    auto* redo = new QPushButton(QStringLiteral("Reconfigure Mapping"), this);
    redo->setObjectName(QStringLiteral("ReconfigureMappingButton"));
    connect(redo, &QPushButton::clicked, this, &TEditImportMappings::ReconfigureMappingButtonClick);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // With autoDefault off, pressing Enter in the grid does not click one of these buttons, such
    // as Delete Mapping.
    for (QPushButton* button : {remove, redo, close})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(redo);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MappingsGrid, 1);
    layout->addLayout(buttons);
    resize(820, 360);
}

// Gives the named field of the query's current row as text. The callers check IsEmpty first, so a
// current row exists.
QString TEditImportMappings::field(const char* AName) const {
    return PawnBusinessesQuery.FieldByName(QLatin1String(AName))->AsString();
}

void TEditImportMappings::DeleteMappingButtonClick() {
    // On an empty list there is nothing to delete, and field() would have no row to read.
    if (PawnBusinessesQuery.IsEmpty())
        return;
    if (Prompts().confirm(QStringLiteral("Are you sure you want to delete the mapping of store "
                                         "%1 (%2) to %3?")
                              .arg(field("StoreName"), field("StoreId"), field("BUSINESSNAME"))) !=
        TVqAnswer::Yes)
        return;
    // The mapping is removed by its UniqueKey. The refresh then drops the row from the grid.
    TImportShops(dtmPawn()->dbCfg).Unregister(field("UniqueKey"));
    PawnBusinessesQuery.Refresh();
}

void TEditImportMappings::ReconfigureMappingButtonClick() {
    if (PawnBusinessesQuery.IsEmpty())
        return;
    // Kept before the refresh, so the same store can be found again afterwards.
    const QString store = field("StoreId");
    // The mapping in place goes only once the new one is confirmed.
    const bool redone =
        MapStore(this, FUserName, field("StoreName"), store, field("ExportingDescription"),
                 field("FKFormat"), field("UniqueKey"));
    // The refresh runs whether the mapping was redone or not.
    PawnBusinessesQuery.Refresh();
    // The store stays in view under its new registration.
    if (redone)
        PawnBusinessesQuery.Locate(QStringLiteral("StoreId"), {store});
}

void EditMappings(QWidget* AParent, const QString& AUserName) {
    // exec() blocks until the Close button accepts the dialog; the dialog is destroyed when the
    // function returns.
    TEditImportMappings dialog(AUserName, AParent);
    dialog.exec();
}
