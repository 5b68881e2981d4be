#pragma once

#include "KdvThemeForm.h"
#include "VqVirtualTable.h"
#include "utImportChoices.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;
class TdtmKDVRecImport;
class TVqDataSetModel;
class TVqMSQuery;

// "Pawn Import": the user picks a pawn shop (and with it its software package) and a file, sees
// the file's records, and imports them. Before a file of several shops is imported, each of its
// stores must be mapped to a registered business; the run itself goes on in the progress window.
// The window also registers and unregisters the shops of single-shop packages and opens the
// store mappings.
class TfmImport : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfmImport(QWidget* AParent = nullptr);
    ~TfmImport() override;

    // Reads the file named in the file box as the chosen shop's package reads it.
    void ReadFile();
    void actImportExecute();
    void btnAddPawnShopClick();
    void btnDeleteClick();
    void btnFileSelectClick();
    void EditImportMappingsButtonClick();

    // The records read from the file, as the first pass stages them.
    TVirtualTable vtPawn;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;

private:
    TVqMSQuery& Shops() const;
    TVqMSQuery& Packages() const;
    // The shop box over the shop list, kept on the row of AKey (a registration's key).
    void fillShops(const QString& AKey);
    void shopChanged();
    QString package() const;
    void clearFile();
    void fileEdited();
    // The key of the import format named ADescription; empty when there is none.
    QString formatKey(const QString& ADescription) const;
    // Maps each store of the file that no registration maps; false when one was left unmapped.
    bool mapStores();
    // Both passes of the engine, run by the progress window; whether the file was staged.
    bool run();
    void setRunning(bool ARunning);
    void updateActions();

    QComboBox* dbcbExportBiz;
    QToolButton* btnAddPawnShop;
    QToolButton* btnDelete;
    QLineEdit* DBEdit1;
    QLineEdit* edFileName;
    QToolButton* btnFileSelect;
    QTableView* dbgImportFileDisplay;
    QLabel* lblRecordCount;
    QLabel* lbProgress;
    QProgressBar* pbImport;
    QPushButton* btnImport;
    QPushButton* btnCancelImport;
    QPushButton* EditImportMappingsButton;
    QPushButton* btnExit;
    QAction* actImport;
    QAction* actClose;
    QAction* EditDataMappingAction;
    TVqDataSetModel* FPreview = nullptr;
    std::unique_ptr<TdtmKDVRecImport> FEngine;

    QString importFormatFK;
    // The open dialog's filters, with the formats' upper-case extensions in the same order.
    TImportFileFilter FFileFilter;
    QString FSelectedFilter;
    // The package the file was last read as: a shop of another package reads it again.
    QString FReadAs;
    bool FRunning = false;
    bool FFailed = false;
};
