/*
 * Builds and drives the mapping editor over one mapping module's queries. qryExporter fills the
 * package box, qryLocation the four location boxes, qryExportBiz the businesses grid, qryMap the
 * translations grid and qryKDVCode the system-code box. Choosing a package reopens the businesses,
 * the current data type and the locations; choosing a data type reopens the codes, the element and
 * the translations. Every database step runs through attempt, which shows the error and returns
 * false instead of throwing. The queries' state signals feed updateControls, any reload first
 * posts a pending translation, and done asks about unsaved edits before the window closes.
 */
#include "fmImportMapping.h"

#include "VqDataSetModel.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqGridSortLib.h"
#include "VqLookupCombo.h"
#include "VqPrompts.h"
#include "VqUpperCaseEdit.h"
#include "VqVersion.h"
#include "VqWindowFactories.h"
#include "dmAccess.h"
#include "dmImpDataMapping.h"
#include "dmMastCfg.h"
#include "fmAdvancedConfig.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Auto-default is off, so a button that has had focus does not become the dialog's default and
// take Enter pressed in an edit box.
QPushButton* button(QWidget* AParent, const char* AName, const QString& ACaption,
                    const QString& AHint = {}) {
    auto* b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(AName));
    b->setToolTip(AHint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Only builds and wires the widgets and fills the package and data-type boxes; the access check
// and the opening of the queries wait for the first show.
TfrmImportMapping::TfrmImportMapping(const QString& AUserName, TdtmImpDataMapping& AMapping,
                                     QWidget* AParent)
    : TKdvThemeForm(AParent), FMapping(AMapping), FUserName(AUserName) {
    setObjectName(QStringLiteral("frmImportMapping"));
    setWindowTitle(QStringLiteral("Import Data Element Mapping "));

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    QAction* close = file->addAction(QStringLiteral("Close"), this, &QDialog::close);
    close->setObjectName(QStringLiteral("miClose"));
    QMenu* help = menu->addMenu(QStringLiteral("Help"));
    // Shared by Help and About, so that a window that fails to open shows its message instead of
    // letting the error leave the slot.
    const auto open = [this](TVqWindowKind AKind) {
        try {
            OpenRegisteredWindow(AKind, this);
        } catch (const EVqError& e) {
            Prompts().error(e.Message());
        }
    };
    QAction* helpItem =
        help->addAction(QStringLiteral("Help"), this, [open] { open(TVqWindowKind::Help); });
    helpItem->setObjectName(QStringLiteral("miHelp"));
    helpItem->setShortcut(Qt::Key_F1);
    addAction(helpItem);
    help->addAction(QStringLiteral("About"), this, [open] { open(TVqWindowKind::About); })
        ->setObjectName(QStringLiteral("miAbout"));

    dbcbExporter = new QComboBox(this);
    dbcbExporter->setObjectName(QStringLiteral("dbcbExporter"));
    dbcbExporter->setMinimumContentsLength(30);
    FillLookupCombo(dbcbExporter, FMapping.qryExporter, QStringLiteral("ExportingDescription"),
                    QStringLiteral("uniquekey"));
    // activated fires only on a user's choice, not on setCurrentIndex, so showEvent calls
    // loadPackage itself after it syncs the box.
    connect(dbcbExporter, &QComboBox::activated, this, &TfrmImportMapping::loadPackage);
    // The configuration's own tables, for those who may change everything.
    btnAdvanced = new QToolButton(this);
    btnAdvanced->setObjectName(QStringLiteral("btnAdvanced"));
    btnAdvanced->setText(QStringLiteral("..."));
    btnAdvanced->setFocusPolicy(Qt::StrongFocus);
    // The advanced dialog may change the configuration tables behind the current data type, so the
    // type is reloaded once the dialog closes.
    connect(btnAdvanced, &QToolButton::clicked, this, [this] {
        TAdvancedConfigForm advanced(this);
        advanced.SetMappingModule(&FMapping);
        advanced.exec();
        loadDataType();
    });

    gbLocation = new QGroupBox(this);
    gbLocation->setObjectName(QStringLiteral("gbLocation"));
    auto* locations = new QFormLayout;
    // The order of these boxes is also the order of FLocationBoxes, and updateControls fills them
    // from a field list by the same index, so both lists must keep the same order.
    const struct {
        const char* Field;
        const char* Label;
    } boxes[] = {{"publishlocation", "Publishing Path:"},
                 {"successlocation", "Success Path:"},
                 {"faillocation", "Failure Path:"},
                 {"timersetting", "Processing Interval:"}};
    for (const auto& box : boxes) {
        auto* edit = new QLineEdit(gbLocation);
        edit->setObjectName(QStringLiteral("ed") + QLatin1String(box.Field));
        // textEdited fires only on typing, not on the setText in updateControls, so refreshing the
        // boxes never writes back. A value is stored only while qryLocation is being edited, and
        // an emptied box stores a null.
        connect(edit, &QLineEdit::textEdited, this,
                [this, field = box.Field](const QString& AText) {
                    if (FMapping.qryLocation.Editing())
                        FMapping.qryLocation.FieldByName(QLatin1String(field))
                            ->SetValue(AText.isEmpty() ? QVariant() : QVariant(AText));
                });
        FLocationBoxes.append(edit);
        // Only the interval row gets a "(Minutes)" label beside its box.
        if (QLatin1String(box.Field) == QLatin1String("timersetting")) {
            auto* row = new QHBoxLayout;
            row->addWidget(edit);
            row->addWidget(new QLabel(QStringLiteral("(Minutes)"), gbLocation));
            locations->addRow(QLatin1String(box.Label), row);
        } else {
            locations->addRow(QLatin1String(box.Label), edit);
        }
    }
    btnEditLocation = button(gbLocation, "btnEditLocation", QStringLiteral("Edi&t"),
                             QStringLiteral("Edit Selected Address"));
    btnSaveLocation = button(gbLocation, "btnSaveLocation", QStringLiteral("Sa&ve"));
    // Alt+C belongs to the translations' Cancel.
    btnCancelLocation = button(gbLocation, "btnCancelLocation", QStringLiteral("Cancel"),
                               QStringLiteral("Cancel Changes"));
    connect(btnEditLocation, &QPushButton::clicked, this, &TfrmImportMapping::btnEditLocationClick);
    connect(btnSaveLocation, &QPushButton::clicked, this, &TfrmImportMapping::btnSaveLocationClick);
    connect(btnCancelLocation, &QPushButton::clicked, this,
            &TfrmImportMapping::btnCancelLocationClick);
    auto* locationButtons = new QHBoxLayout;
    locationButtons->addStretch();
    locationButtons->addWidget(btnEditLocation);
    locationButtons->addWidget(btnSaveLocation);
    locationButtons->addWidget(btnCancelLocation);
    auto* locationLayout = new QVBoxLayout(gbLocation);
    locationLayout->addLayout(locations);
    locationLayout->addLayout(locationButtons);

    lblBusinesses = new QLabel(this);
    lblBusinesses->setObjectName(QStringLiteral("lblBusinesses"));
    dbgBusinesses = NewReadOnlyGrid(this, QStringLiteral("dbgBusinesses"));
    auto* businessModel = new TVqDataSetModel(&FMapping.qryExportBiz, this);
    businessModel->SetColumns({{QStringLiteral("BusinessName"), 30, QStringLiteral("Pawn Shop")}});
    businessModel->AttachToView(dbgBusinesses);
    (new TVqGridSorter(this, dbgBusinesses))->setObjectName(QStringLiteral("BusinessSorter"));

    auto* elements = new QGroupBox(QStringLiteral("Data Element Configuration"), this);
    cbDataTypes = new QComboBox(elements);
    cbDataTypes->setObjectName(QStringLiteral("cbDataTypes"));
    // Each item's data is the type's category, which SetCategory searches. loadDataType picks the
    // type by combo index, so the combo must keep the order of DataTypes().
    for (const TImportDataType& type : TdtmImpDataMapping::DataTypes())
        cbDataTypes->addItem(type.Item, type.Category);
    connect(cbDataTypes, &QComboBox::activated, this, &TfrmImportMapping::loadDataType);
    dbgMapping = NewReadOnlyGrid(elements, QStringLiteral("dbgMapping"));
    FMapModel = new TVqDataSetModel(&FMapping.qryMap, this);
    FMapModel->SetColumns({{QStringLiteral("importcode"), 12, QStringLiteral("Import Value")},
                           {QStringLiteral("codedesc"), 40, QStringLiteral("Map to System Code")}});
    FMapModel->AttachToView(dbgMapping);
    FMapSorter = new TVqGridSorter(this, dbgMapping);
    FMapSorter->setObjectName(QStringLiteral("MapSorter"));
    // Leaving a row saves it; a refused row keeps the grid on it.
    connect(FMapModel, &TVqDataSetModel::OperationFailed, this, [](const QString& AMessage) {
        Prompts().error(QStringLiteral("Error encountered posting data mapping: ") + AMessage);
    });

    pnlCode = new QWidget(elements);
    pnlCode->setObjectName(QStringLiteral("pnlCode"));
    edImportValue = new QLineEdit(pnlCode);
    edImportValue->setObjectName(QStringLiteral("edImportValue"));
    // Width and case follow the importcode column; the event filter lets Esc cancel the pending
    // translation.
    edImportValue->setMaxLength(TdtmImpDataMapping::ImportCodeWidth);
    ForceUpperCase(edImportValue);
    edImportValue->installEventFilter(this);
    // The value is stored in upper case, and only while qryMap is being edited.
    connect(edImportValue, &QLineEdit::textEdited, this, [this](const QString& AText) {
        if (FMapping.qryMap.Editing())
            FMapping.qryMap.FieldByName(QStringLiteral("importcode"))->SetValue(AText.toUpper());
    });
    cbSystemCode = new QComboBox(pnlCode);
    cbSystemCode->setObjectName(QStringLiteral("cbSystemCode"));
    cbSystemCode->setMinimumContentsLength(30);
    // A choice in the system-code box writes both the key and the description into the current
    // translation; see systemCodeChosen.
    connect(cbSystemCode, &QComboBox::activated, this, &TfrmImportMapping::systemCodeChosen);
    auto* code = new QFormLayout(pnlCode);
    code->addRow(QStringLiteral("Import Value:"), edImportValue);
    code->addRow(QStringLiteral("System Code:"), cbSystemCode);

    btnAdd = button(elements, "btnAdd", QStringLiteral("&Add"), QStringLiteral("Add New Address"));
    btnEdit = button(elements, "btnEdit", QStringLiteral("&Edit"),
                     QStringLiteral("Edit Selected Address"));
    btnDelete = button(elements, "btnDelete", QStringLiteral("&Delete"),
                       QStringLiteral("Delete Selected Address"));
    btnSave = button(elements, "btnSave", QStringLiteral("&Save"));
    btnCancel =
        button(elements, "btnCancel", QStringLiteral("&Cancel"), QStringLiteral("Cancel Changes"));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmImportMapping::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmImportMapping::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmImportMapping::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmImportMapping::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmImportMapping::btnCancelClick);
    // Alt+C belongs to the translations' Cancel; Close is also under File.
    auto* btnClose = button(this, "btnClose", QStringLiteral("Close"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Data Type"), elements));
    typeRow->addWidget(cbDataTypes, 1);
    auto* translationButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnSave, btnCancel})
        translationButtons->addWidget(b);
    auto* elementLayout = new QVBoxLayout(elements);
    elementLayout->addLayout(typeRow);
    elementLayout->addWidget(dbgMapping, 1);
    elementLayout->addWidget(pnlCode);
    elementLayout->addLayout(translationButtons);

    auto* packageRow = new QHBoxLayout;
    packageRow->addWidget(new QLabel(QStringLiteral("Software Package:"), this));
    packageRow->addWidget(dbcbExporter, 1);
    packageRow->addWidget(btnAdvanced);
    auto* left = new QVBoxLayout;
    left->addLayout(packageRow);
    left->addWidget(gbLocation);
    left->addWidget(lblBusinesses);
    left->addWidget(dbgBusinesses, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(elements, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnClose);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    // Panels 0 to 3 hold the user name, the access level, the agency name and the version, in that
    // order; showEvent fills them by index.
    for (int i = 0; i < 4; ++i) {
        FStatusPanels.append(new QLabel(status));
        // The agency's name takes what the other panels leave.
        status->addWidget(FStatusPanels.last(), i == 2 ? 1 : 0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(columns, 1);
    layout->addLayout(closeRow);
    layout->addWidget(status);
    resize(980, 600);

    // Any state change of these queries recomputes the buttons. A scroll of qryMap refreshes the
    // code panel from the new row, and a change in its row count re-enables Edit and Delete.
    for (TVqMSQuery* query : {&FMapping.qryMap, &FMapping.qryLocation, &FMapping.qryElement})
        connect(query, &TVqDataSet::StateChanged, this, &TfrmImportMapping::updateControls);
    connect(&FMapping.qryMap, &TVqDataSet::Scrolled, this, &TfrmImportMapping::showTranslation);
    connect(&FMapping.qryMap, &TVqDataSet::RowsChanged, this, &TfrmImportMapping::updateControls);
}

TfrmImportMapping::~TfrmImportMapping() = default;

// The category is trimmed and upper-cased before the search, so " x " finds the item whose data is
// "X". An unknown category leaves the current data type as it is.
void TfrmImportMapping::SetCategory(const QString& ACategory) {
    const int at = cbDataTypes->findData(ACategory.trimmed().toUpper());
    if (at >= 0)
        cbDataTypes->setCurrentIndex(at);
}

void TfrmImportMapping::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    // std::exchange returns the old flag, so the access check and the loading run only on the
    // first show.
    if (std::exchange(FShown, true))
        return;
    FUserAccessLevel = dtmAccess()->GetAccessLevel(
        FUserName, QStringLiteral("RMS"), QStringLiteral("IMPORTCFG"), QStringLiteral("RUN"));
    // Only full and limited access may use the window. The message is skipped for an empty user
    // name, and the close is deferred to the event loop because the window is still being shown.
    // The base done is called directly, so it bypasses this form's unsaved-changes questions.
    if (FUserAccessLevel != AccessFull && FUserAccessLevel != AccessLimited) {
        if (!FUserName.isEmpty())
            Prompts().error(QStringLiteral("You do not have sufficient rights to access this "
                                           "module"));
        QTimer::singleShot(0, this, [this] { TKdvThemeForm::done(Rejected); });
        return;
    }
    FStatusPanels[0]->setText(QStringLiteral("Username: [%1]").arg(FUserName));
    FStatusPanels[1]->setText(QStringLiteral("Access: [%1]").arg(FUserAccessLevel));
    QString agency =
        dtmMastCfg() ? dtmMastCfg()->GetAgencyValue(QStringLiteral("NAME")) : QString();
    // Trailing spaces are dropped; leading ones are kept.
    while (agency.endsWith(u' '))
        agency.chop(1);
    FStatusPanels[2]->setText(agency);
    FStatusPanels[3]->setText(QStringLiteral("Version: [%1]").arg(QStringLiteral(VQ_FILE_VERSION)));
    // Only full access sees the button that opens the configuration's own tables.
    btnAdvanced->setVisible(FUserAccessLevel == AccessFull);

    // Puts the box on qryExporter's current row, the row EditDataMapping locates, before the
    // package is loaded.
    if (!FMapping.qryExporter.IsEmpty())
        dbcbExporter->setCurrentIndex(dbcbExporter->findData(
            FMapping.qryExporter.FieldByName(QStringLiteral("uniquekey"))->Value()));
    loadPackage();
    // A translation is started for FAddOnShow only when the user may add one and the package has
    // an import field of the chosen category.
    if (FUserAccessLevel == AccessFull && !FAddOnShow.isEmpty() && btnAdd->isEnabled())
        startTranslation(FAddOnShow, true);
}

// A pending translation is posted first; if the save is refused, nothing is reloaded.
void TfrmImportMapping::loadPackage() {
    if (!saveTranslation())
        return;
    // The package's description, not its key, is what the business, element and location queries
    // are opened with.
    xsExporter = dbcbExporter->currentText();
    attempt(QStringLiteral("Error encountered determining exporting business : "),
            [this] { FMapping.OpenBusinesses(xsExporter); });
    const bool application = FMapping.PackageHasApplication();
    lblBusinesses->setText(QStringLiteral("Businesses using ") + xsExporter);
    // The businesses label and grid show only for a package that has an application; packages
    // without one keep their own editable locations instead.
    lblBusinesses->setVisible(application);
    dbgBusinesses->setVisible(application);
    loadDataType();
    attempt(QStringLiteral("Error encountered with location query: "),
            [this] { FMapping.OpenLocations(xsExporter); });
    updateControls();
}

void TfrmImportMapping::loadDataType() {
    if (!saveTranslation())
        return;
    // An index of -1 (an empty box) is raised to 0, and QList::value returns a default type for an
    // index past the end.
    const TImportDataType& type =
        TdtmImpDataMapping::DataTypes().value(std::max(cbDataTypes->currentIndex(), 0));
    // The steps are chained with &&, so after a failed query the later ones are skipped.
    attempt(QStringLiteral("Error encountered with data mapping query: "),
            [&] { FMapping.OpenCodes(type); }) &&
        attempt(QStringLiteral("Error encountered with element query: "),
                [&] { FMapping.OpenElement(xsExporter, type); }) &&
        attempt(QStringLiteral("Error encountered with mapped data query: "),
                [&] { FMapping.OpenTranslations(); });
    // The system codes depend on the data type, so the box is refilled from qryKDVCode on every
    // type change.
    FillLookupCombo(cbSystemCode, FMapping.qryKDVCode, QStringLiteral("description"),
                    QStringLiteral("uniquekey"));
    showTranslation();
    updateControls();
}

// Only EVqError is caught; any other exception still leaves the call.
bool TfrmImportMapping::attempt(const QString& APrefix, const std::function<void()>& AStep) {
    try {
        AStep();
        return true;
    } catch (const EVqError& e) {
        Prompts().error(APrefix + e.Message());
        return false;
    }
}

// Derives every control's state from the access level and from whether a translation or a location
// is being edited. All editing buttons need full access, and Save and Cancel are enabled exactly
// while their query is editing.
void TfrmImportMapping::updateControls() {
    const bool full = FUserAccessLevel == AccessFull;
    const bool translating = FMapping.qryMap.Editing();
    const bool locating = FMapping.qryLocation.Editing();
    const bool rows = FMapping.qryMap.Active() && FMapping.qryMap.RecordCount() > 0;
    pnlCode->setEnabled(translating);
    // Without an import field of the category a translation would belong to nothing.
    btnAdd->setEnabled(full && !translating && !FMapping.Element().isEmpty());
    btnEdit->setEnabled(full && !translating && rows);
    btnDelete->setEnabled(full && !translating && rows);
    btnSave->setEnabled(translating);
    btnCancel->setEnabled(translating);
    // Locations can be edited only for a package without an application; for other packages the
    // group is disabled unless an edit is already under way.
    const bool ownLocations = !FMapping.PackageHasApplication();
    btnEditLocation->setEnabled(full && ownLocations && !locating &&
                                FMapping.qryLocation.Active() && !FMapping.qryLocation.IsEmpty());
    btnSaveLocation->setEnabled(locating);
    btnCancelLocation->setEnabled(locating);
    for (QLineEdit* box : FLocationBoxes)
        box->setReadOnly(!locating);
    gbLocation->setEnabled(ownLocations || locating);
    // The package box is locked during either edit, so the queries are never reopened under a
    // pending change.
    dbcbExporter->setEnabled(!translating && !locating);
    // The boxes are reloaded only while no location edit is pending, so typed text is never
    // overwritten. An empty location query clears all four boxes.
    if (!locating && FMapping.qryLocation.Active()) {
        const QStringList fields{QStringLiteral("publishlocation"),
                                 QStringLiteral("successlocation"), QStringLiteral("faillocation"),
                                 QStringLiteral("timersetting")};
        for (int i = 0; i < fields.size(); ++i)
            FLocationBoxes[i]->setText(
                FMapping.qryLocation.IsEmpty()
                    ? QString()
                    : FMapping.qryLocation.FieldByName(fields[i])->AsString().trimmed());
    }
}

// A row counts while the query is editing even if it is empty, so a translation appended to an
// empty list still shows in the panel.
void TfrmImportMapping::showTranslation() {
    const TVqMSQuery& map = FMapping.qryMap;
    const bool row = map.Active() && (!map.IsEmpty() || map.Editing());
    edImportValue->setText(row ? map.FieldByName(QStringLiteral("importcode"))->AsString().trimmed()
                               : QString());
    // findData returns -1 for a code that is not in the box, which leaves the box blank.
    cbSystemCode->setCurrentIndex(
        row ? cbSystemCode->findData(map.FieldByName(QStringLiteral("fkkdvcode"))->Value()) : -1);
    updateControls();
}

// Starts a new translation for AImportCode when AAppend is true, and otherwise edits the current
// row, after posting any pending one.
void TfrmImportMapping::startTranslation(const QString& AImportCode, bool AAppend) {
    if (!saveTranslation())
        return;
    if (!attempt(QStringLiteral("Error encountered posting data mapping: "), [&] {
            if (AAppend)
                FMapping.AppendTranslation(AImportCode);
            else
                FMapping.qryMap.Edit();
        }))
        return;
    showTranslation();
    // An appended translation whose import value is already given goes straight to the system
    // code; in every other case focus goes to the import value.
    if (AAppend && !AImportCode.isEmpty())
        cbSystemCode->setFocus();
    else
        edImportValue->setFocus();
}

void TfrmImportMapping::btnAddClick() {
    startTranslation({}, true);
}

void TfrmImportMapping::btnEditClick() {
    startTranslation({}, false);
}

// Picking a code on a row that is only browsed puts that row into edit first. The description is
// written with the key so the grid shows the new text before any refresh.
void TfrmImportMapping::systemCodeChosen() {
    TVqMSQuery& map = FMapping.qryMap;
    if (!map.Active() || cbSystemCode->currentIndex() < 0)
        return;
    attempt(QStringLiteral("Error encountered posting data mapping: "), [&] {
        if (!map.Editing())
            map.Edit();
        map.FieldByName(QStringLiteral("fkkdvcode"))->SetValue(cbSystemCode->currentData());
        map.FieldByName(QStringLiteral("codedesc"))->SetValue(cbSystemCode->currentText());
    });
}

// Returns true at once when nothing is being edited. After a successful post the rows are
// refreshed and the panel is reloaded; on a failure it returns false before the refresh.
bool TfrmImportMapping::saveTranslation() {
    TVqMSQuery& map = FMapping.qryMap;
    if (!map.Editing())
        return true;
    if (!attempt(QStringLiteral("Error encountered posting data mapping: "), [&] {
            map.Post();
            map.Refresh();
        }))
        return false;
    showTranslation();
    return true;
}

void TfrmImportMapping::btnSaveClick() {
    if (saveTranslation())
        dbgMapping->setFocus();
}

void TfrmImportMapping::btnCancelClick() {
    FMapping.qryMap.Cancel();
    showTranslation();
    dbgMapping->setFocus();
}

// The edit is cancelled before the fields are read, so the prompt names the stored values and not
// pending changes.
void TfrmImportMapping::btnDeleteClick() {
    TVqMSQuery& map = FMapping.qryMap;
    if (map.IsEmpty())
        return;
    map.Cancel();
    if (Prompts().confirm(
            QStringLiteral("Delete the translation of %1 to %2?")
                .arg(map.FieldByName(QStringLiteral("importcode"))->AsString().trimmed(),
                     map.FieldByName(QStringLiteral("codedesc"))->AsString().trimmed())) !=
        TVqAnswer::Yes)
        return;
    attempt(QStringLiteral("Error encountered posting data mapping: "), [&] { map.Delete(); });
    showTranslation();
}

// The location edit starts only if the query accepts it; focus then goes to the first box, the
// publishing path.
void TfrmImportMapping::btnEditLocationClick() {
    if (!attempt(QStringLiteral("Error encountered with location query: "),
                 [this] { FMapping.qryLocation.Edit(); }))
        return;
    updateControls();
    FLocationBoxes.first()->setFocus();
}

// The controls are recomputed whether or not the post succeeded, and the result is passed on to
// closeQuestion through done.
bool TfrmImportMapping::saveLocation() {
    TVqMSQuery& location = FMapping.qryLocation;
    if (!location.Editing())
        return true;
    const bool saved =
        attempt(QStringLiteral("Error encountered posting Locations: "), [&] { location.Post(); });
    updateControls();
    return saved;
}

void TfrmImportMapping::btnSaveLocationClick() {
    saveLocation();
}

void TfrmImportMapping::btnCancelLocationClick() {
    FMapping.qryLocation.Cancel();
    updateControls();
}

// Esc is taken from the import-value box only while a translation can be cancelled; otherwise it
// reaches the dialog as usual.
bool TfrmImportMapping::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Esc in the import value gives up the translation, not the window.
    if (AWatched == edImportValue && AEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape && btnCancel->isEnabled()) {
        btnCancelClick();
        return true;
    }
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}

// Yes returns the save's result, so a refused save keeps the window open. No discards and allows
// the close. Cancel or dismissing the prompt keeps the window.
bool TfrmImportMapping::closeQuestion(const QString& AFirstSentence,
                                      const std::function<bool()>& ASave,
                                      const std::function<void()>& ADiscard) {
    switch (Prompts().confirm(
        AFirstSentence + QStringLiteral("\n\n\rClick 'Yes' to save the changes and Exit.\n\rClick "
                                        "'No' to discard the changes and Exit.\n\rClick 'Cancel' "
                                        "to continue editing."),
        TVqButtons::YesNoCancel, TVqPromptIcon::Warning)) {
    case TVqAnswer::Yes:
        return ASave();
    case TVqAnswer::No:
        ADiscard();
        return true;
    default:
        return false;
    }
}

// An enabled Save button means an edit is pending. The locations are asked about first and then
// the translation; either answer that keeps the window returns before the base done.
void TfrmImportMapping::done(int AResult) {
    if (btnSaveLocation->isEnabled() &&
        !closeQuestion(
            QStringLiteral("File Location information has not been saved."),
            [this] { return saveLocation(); }, [this] { btnCancelLocationClick(); }))
        return;
    if (btnSave->isEnabled() &&
        !closeQuestion(
            QStringLiteral("Data Element information has not been saved."),
            [this] { return saveTranslation(); }, [this] { btnCancelClick(); }))
        return;
    TKdvThemeForm::done(AResult);
}

// The mapping module is local and lives only while the editor runs modally. Without AFormatKey,
// qryExporter keeps its own current row for the package box.
void EditDataMapping(QWidget* AParent, const QString& AUserName, const QString& AFormatKey,
                     const QString& ACategory, const QString& AValue) {
    TdtmImpDataMapping mapping;
    if (!AFormatKey.isEmpty())
        mapping.qryExporter.Locate(QStringLiteral("uniquekey"), {AFormatKey});
    TfrmImportMapping editor(AUserName, mapping, AParent);
    editor.SetCategory(ACategory);
    editor.SetAddOnShow(AValue);
    editor.exec();
}
