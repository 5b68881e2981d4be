#pragma once

#include "KdvThemeForm.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TdtmImpDataMapping;
class TVqDataSetModel;
class TVqGridSorter;

// "Import Data Element Mapping ": what each coded value of a package's files stands for (the
// translations of its import fields, per category), the file locations of packages that no
// application owns, and the shops registered for a package. Users with the IMPORTCFG level "FA"
// change them, "LA" only looks.
class TfrmImportMapping : public TKdvThemeForm {
    Q_OBJECT
public:
    // AMapping: the package current in its qryExporter is shown first.
    TfrmImportMapping(const QString& AUserName, TdtmImpDataMapping& AMapping,
                      QWidget* AParent = nullptr);
    ~TfrmImportMapping() override;

    // A file value to start a translation for once the window is shown.
    void SetAddOnShow(const QString& AValue) { FAddOnShow = AValue; }
    // Shows the data type of ACategory (the configuration's category code) first.
    void SetCategory(const QString& ACategory);
    const QString& UserAccessLevel() const { return FUserAccessLevel; }

    void btnAddClick();
    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnDeleteClick();
    void btnEditLocationClick();
    void btnSaveLocationClick();
    void btnCancelLocationClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void loadPackage();
    void loadDataType();
    // Runs AStep; a database failure is shown after APrefix and the window stays as it was.
    bool attempt(const QString& APrefix, const std::function<void()>& AStep);
    // Posts a pending translation; false (and the edit kept) when it was refused.
    bool saveTranslation();
    bool saveLocation();
    void startTranslation(const QString& AImportCode, bool AAppend);
    void systemCodeChosen();
    void showTranslation();
    void updateControls();
    // Asks about unsaved work before closing; false keeps the window open.
    bool closeQuestion(const QString& AFirstSentence, const std::function<bool()>& ASave,
                       const std::function<void()>& ADiscard);

    TdtmImpDataMapping& FMapping;
    QString FUserName;
    QString FUserAccessLevel;
    QString FAddOnShow;
    QString xsExporter;
    bool FShown = false;

    QComboBox* dbcbExporter;
    QToolButton* btnAdvanced;
    QGroupBox* gbLocation;
    QList<QLineEdit*> FLocationBoxes;
    QPushButton* btnEditLocation;
    QPushButton* btnSaveLocation;
    QPushButton* btnCancelLocation;
    QLabel* lblBusinesses;
    QTableView* dbgBusinesses;
    QComboBox* cbDataTypes;
    QTableView* dbgMapping;
    TVqDataSetModel* FMapModel;
    TVqGridSorter* FMapSorter;
    QWidget* pnlCode;
    QLineEdit* edImportValue;
    QComboBox* cbSystemCode;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QList<QLabel*> FStatusPanels;
};

// Opens the mapping editor for AUserName on a mapping module of its own: on the package whose
// format key is AFormatKey and the data type of ACategory where given, starting a translation
// of AValue when given.
void EditDataMapping(QWidget* AParent, const QString& AUserName, const QString& AFormatKey = {},
                     const QString& ACategory = {}, const QString& AValue = {});
