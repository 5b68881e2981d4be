/*
 * Runs a pawn import. The user picks a registered shop, whose format row gives the software
 * package; reads a file into the in-memory table vtPawn, which the grid previews; and then imports
 * it. showEvent must open the packages query and build the file filter before fillShops, and
 * ReadFile does nothing while that query is closed. On import, Leads Online stores are mapped
 * first. A staging dialog then calls run(), which feeds vtPawn to the engine and processes the
 * pending imports. The flags FRunning and FFailed, the key importFormatFK and the package name
 * FReadAs are shared state that updateActions, done and shopChanged consult.
 */
#include "fmImport.h"

#include "VqBusyCursor.h"
#include "VqDataSetModel.h"
#include "VqErrors.h"
#include "VqLookupCombo.h"
#include "VqPrompts.h"
#include "dmAccess.h"
#include "dmKDVRecImport.h"
#include "dmPawn.h"
#include "fmEditImportMappings.h"
#include "fmImportMapping.h"
#include "frmImportPawnShopAdd.h"
#include "frmImportProgress.h"
#include "frmMapImportStore.h"
#include "utImportFiles.h"
#include "utImportRun.h"
#include "utImportShops.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The StrongFocus policy lets these tool buttons take focus by Tab and by click, like the push
// buttons.
QToolButton* toolButton(QWidget* AParent, const char* AName, const QString& AText,
                        const QString& AIcon, const QString& AHint) {
    auto* button = new QToolButton(AParent);
    button->setObjectName(QLatin1String(AName));
    button->setText(AText);
    button->setIcon(QIcon::fromTheme(AIcon));
    button->setToolTip(AHint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The two package names whose files must have every store mapped before an import, and whose
// tab-text files are matched by column count in ReadFile.
bool isLeadsOnline(const QString& APackage) {
    return APackage == QLatin1String("Leads Online") ||
           APackage == QLatin1String("Leads Online FL");
}
} // namespace

TfmImport::TfmImport(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(QStringLiteral("Pawn Import"));

    actImport = new QAction(QStringLiteral("&Import"), this);
    actImport->setObjectName(QStringLiteral("actImport"));
    actImport->setToolTip(QStringLiteral("Import selected file"));
    connect(actImport, &QAction::triggered, this, &TfmImport::actImportExecute);
    actClose = new QAction(QStringLiteral("&Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    actClose->setToolTip(QStringLiteral("Close the Import Form"));
    actClose->setShortcut(Qt::Key_Escape);
    // An action's shortcut only works once the action is added to a widget. Adding it here makes
    // Escape close the window.
    addAction(actClose);
    connect(actClose, &QAction::triggered, this, &QDialog::close);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, actClose, &QAction::trigger);
    QMenu* configuration = menu->addMenu(QStringLiteral("Configuration"));
    EditDataMappingAction = configuration->addAction(QStringLiteral("Edit Data Mapping"));
    EditDataMappingAction->setObjectName(QStringLiteral("EditDataMappingAction"));
    connect(EditDataMappingAction, &QAction::triggered, this,
            [this] { EditDataMapping(this, dtmAccess()->UserName()); });

    dbcbExportBiz = new QComboBox(this);
    dbcbExportBiz->setObjectName(QStringLiteral("dbcbExportBiz"));
    dbcbExportBiz->setToolTip(QStringLiteral("Business Name of the Pawn Shop"));
    dbcbExportBiz->setMinimumContentsLength(30);
    connect(dbcbExportBiz, &QComboBox::currentIndexChanged, this, &TfmImport::shopChanged);
    btnAddPawnShop = toolButton(this, "btnAddPawnShop", QStringLiteral("+"),
                                QStringLiteral("list-add"), QStringLiteral("Add a new Pawn Shop"));
    connect(btnAddPawnShop, &QToolButton::clicked, this, &TfmImport::btnAddPawnShopClick);
    btnDelete = toolButton(this, "btnDelete", QStringLiteral("-"), QStringLiteral("list-remove"),
                           QStringLiteral("Delete the selected Pawn Shop as a user of this "
                                          "package."));
    connect(btnDelete, &QToolButton::clicked, this, &TfmImport::btnDeleteClick);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setToolTip(QStringLiteral("Pawn Shop's Software Package"));
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setToolTip(QStringLiteral("File to import"));
    connect(edFileName, &QLineEdit::textEdited, this, &TfmImport::fileEdited);
    // textEdited closes vtPawn, so an edited path is read when editing finishes. Leaving the field
    // without a change does not read the file again.
    connect(edFileName, &QLineEdit::editingFinished, this, [this] {
        if (!vtPawn.Active())
            ReadFile();
    });
    btnFileSelect =
        toolButton(this, "btnFileSelect", QStringLiteral("..."), QStringLiteral("document-open"),
                   QStringLiteral("Select file to import"));
    connect(btnFileSelect, &QToolButton::clicked, this, &TfmImport::btnFileSelectClick);

    dbgImportFileDisplay = NewReadOnlyGrid(this, QStringLiteral("dbgImportFileDisplay"));
    dbgImportFileDisplay->setToolTip(QStringLiteral("Preview of Data File"));

    lblRecordCount = new QLabel(this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    lbProgress->hide();
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->hide();
    btnImport = new QPushButton(actImport->text(), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setToolTip(actImport->toolTip());
    connect(btnImport, &QPushButton::clicked, actImport, &QAction::trigger);
    // The Import button follows the action's enabled state, which updateActions sets.
    connect(actImport, &QAction::changed, this,
            [this] { btnImport->setEnabled(actImport->isEnabled()); });
    btnCancelImport = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancelImport->setObjectName(QStringLiteral("btnCancelImport"));
    btnCancelImport->setToolTip(QStringLiteral("Cancel the Import Process"));
    btnCancelImport->hide();
    // This only sets the engine's cancel flag. run() reads the flag back after ProcessImportFile
    // to word its message.
    connect(btnCancelImport, &QPushButton::clicked, this,
            [this] { FEngine->SetCancelProcessing(true); });
    EditImportMappingsButton = new QPushButton(QStringLiteral("Mappings"), this);
    EditImportMappingsButton->setObjectName(QStringLiteral("EditImportMappingsButton"));
    connect(EditImportMappingsButton, &QPushButton::clicked, this,
            &TfmImport::EditImportMappingsButtonClick);
    btnExit = new QPushButton(actClose->text(), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setToolTip(actClose->toolTip());
    connect(btnExit, &QPushButton::clicked, actClose, &QAction::trigger);
    for (QPushButton* button : {btnImport, btnCancelImport, EditImportMappingsButton, btnExit})
        button->setAutoDefault(false);

    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("Pawn Shop"), this), 0, 0);
    choices->addWidget(dbcbExportBiz, 0, 1);
    auto* shopButtons = new QHBoxLayout;
    shopButtons->addWidget(btnAddPawnShop);
    shopButtons->addWidget(btnDelete);
    choices->addLayout(shopButtons, 0, 2);
    choices->addWidget(new QLabel(QStringLiteral("Software Package"), this), 1, 0);
    choices->addWidget(DBEdit1, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("File"), this), 2, 0);
    choices->addWidget(edFileName, 2, 1);
    choices->addWidget(btnFileSelect, 2, 2, Qt::AlignLeft);
    choices->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblRecordCount);
    buttons->addWidget(lbProgress);
    buttons->addWidget(pbImport, 1);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancelImport);
    buttons->addWidget(EditImportMappingsButton);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(choices);
    layout->addWidget(dbgImportFileDisplay, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    // If the engine cannot be created, FEngine stays null. updateActions then keeps Import
    // disabled for the life of the window.
    try {
        FEngine = std::make_unique<TdtmKDVRecImport>();
    } catch (const EVqError& e) {
        Prompts().error(
            QStringLiteral("Error opening import tables.\n\rNotify your system administrator\n\r") +
            e.Message());
    }
    updateActions();
}

TfmImport::~TfmImport() = default;

// Shops and Packages are queries owned by dtmPawn, shared with other code. This window opens them
// and closes them again in done().
TVqMSQuery& TfmImport::Shops() const {
    return dtmPawn()->qryExportBiz;
}

TVqMSQuery& TfmImport::Packages() const {
    return dtmPawn()->qryExporter;
}

// The package is whatever description shopChanged put in the read-only field. It is empty when the
// shop's format was not found.
QString TfmImport::package() const {
    return DBEdit1->text();
}

void TfmImport::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    // Shown again after being minimised: nothing to set up.
    if (AEvent->spontaneous())
        return;
    try {
        // Each package row adds its description and file format to the filter list that the file
        // dialog offers.
        if (!Packages().Active())
            Packages().Open();
        QList<TImportFormatInfo> formats;
        for (Packages().First(); !Packages().Eof(); Packages().Next()) {
            TImportFormatInfo format;
            format.Description = Packages()
                                     .FieldByName(QStringLiteral("EXPORTINGDESCRIPTION"))
                                     ->AsString()
                                     .trimmed();
            format.FileFormat = Packages().FieldByName(QStringLiteral("FileFormat"))->AsString();
            formats.append(format);
        }
        FFileFilter = ImportFileFilter(formats);
        // Closing and reopening re-runs the shop query, so shops registered elsewhere since the
        // last show appear.
        Shops().Close();
        Shops().Open();
    } catch (const EVqError& e) {
        Prompts().error(QStringLiteral("Error opening import configuration tables.\n\r    Notify "
                                       "your system administrator\n\r") +
                        e.Message());
    }
    lblRecordCount->clear();
    // A null key keeps the current row of Shops selected.
    fillShops({});
    dbcbExportBiz->setFocus();
}

void TfmImport::done(int AResult) {
    // Close, Esc and the title bar all end here; the run would go on without a window to
    // report to.
    if (FRunning)
        return;
    // The shared queries and the file table are closed on every way out, so the next show starts
    // from fresh queries.
    vtPawn.Close();
    Shops().Close();
    Packages().Close();
    TKdvThemeForm::done(AResult);
}

// Moves Shops to AKey when one is given. It records the current row's key before FillLookupCombo,
// then selects that key in the combo.
void TfmImport::fillShops(const QString& AKey) {
    if (!AKey.isNull() && Shops().Active())
        Shops().Locate(QStringLiteral("UniqueKey"), {AKey});
    const QString key =
        Shops().Active() && !Shops().IsEmpty() ? Shops().FieldByName("UniqueKey")->AsString() : "";
    FillLookupCombo(dbcbExportBiz, Shops(), QStringLiteral("BusinessName"),
                    QStringLiteral("UniqueKey"));
    // A key that is missing from the combo gives -1, which becomes item 0, the first shop. On an
    // empty combo, index 0 leaves no item selected.
    dbcbExportBiz->setCurrentIndex(std::max(dbcbExportBiz->findData(key), 0));
    // Called directly because setCurrentIndex emits no signal when the index does not change, and
    // the package field must still follow the shop.
    shopChanged();
}

void TfmImport::shopChanged() {
    const int row = dbcbExportBiz->currentIndex();
    if (row < 0 || !Shops().Active()) {
        Packages().Close();
        DBEdit1->clear();
        return updateActions();
    }
    // Combo row n is taken as record n+1 of Shops: row 0 selects the first record.
    Shops().SetRecNo(row + 1);
    if (!Packages().Active())
        Packages().Open();
    const QString format = Shops().FieldByName(QStringLiteral("fkFormat"))->AsString().trimmed();
    // The shop's fkFormat is matched against uniquekey to find its package row. If no row matches,
    // the package is left empty.
    const bool found = Packages().Locate(QStringLiteral("uniquekey"), {format});
    DBEdit1->setText(
        found ? Packages().FieldByName(QStringLiteral("EXPORTINGDESCRIPTION"))->AsString().trimmed()
              : QString());
    if (found)
        FSelectedFilter =
            FFileFilter.FilterFor(Packages().FieldByName(QStringLiteral("FileFormat"))->AsString());
    // The file was read as another package reads files.
    if (!edFileName->text().trimmed().isEmpty() && package() != FReadAs)
        ReadFile();
    updateActions();
}

void TfmImport::updateActions() {
    // Import needs the engine, no run in progress, no failed run on this file, a shop, a file that
    // was read and a path.
    const bool shops = Shops().Active() && !Shops().IsEmpty();
    const bool registration =
        shops && !Shops().FieldByName(QStringLiteral("UniqueKey"))->AsString().trimmed().isEmpty();
    // Only a file that was read can be imported.
    actImport->setEnabled(FEngine && !FRunning && !FFailed && shops && vtPawn.Active() &&
                          !edFileName->text().trimmed().isEmpty());
    // The "Leads Online" row is no registration; there is nothing to delete.
    btnDelete->setEnabled(!FRunning && registration);
}

// Clears the path and everything read from it, as if the user had emptied the field.
void TfmImport::clearFile() {
    edFileName->clear();
    fileEdited();
}

void TfmImport::fileEdited() {
    // The preview model is deleted before vtPawn closes, so no view is left on a closed table.
    delete FPreview;
    FPreview = nullptr;
    vtPawn.Close();
    importFormatFK.clear();
    // A new or cleared file may be imported even after the last run failed.
    FFailed = false;
    lblRecordCount->clear();
    updateActions();
}

void TfmImport::btnFileSelectClick() {
    const QStringList files = Prompts().openFiles(
        QStringLiteral("Select File to Import"), FFileFilter.Filters.join(QStringLiteral(";;")),
        QFileInfo(edFileName->text()).path(), false, FSelectedFilter);
    if (files.isEmpty())
        return;
    // setText does not emit textEdited, so the old read is dropped here by hand.
    fileEdited();
    edFileName->setText(files.first());
    // The repaint shows the new path before the read blocks the window.
    repaint();
    ReadFile();
}

// Returns the uniquekey of the package row whose description equals ADescription.
QString TfmImport::formatKey(const QString& ADescription) const {
    return Packages()
        .Lookup(QStringLiteral("EXPORTINGDESCRIPTION"), {ADescription}, QStringLiteral("uniquekey"))
        .toString();
}

void TfmImport::ReadFile() {
    const QString path = edFileName->text().trimmed();
    if (!Packages().Active() || path.isEmpty())
        return;
    fileEdited();
    // FReadAs is set before any check. A read that was refused therefore still counts as made for
    // this package.
    FReadAs = package();
    const auto refuse = [&](const QString& AMessage) {
        Prompts().error(AMessage);
        clearFile();
        btnFileSelect->setFocus();
    };
    // The import would stop at the first record; a read says why at once.
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("Unable to open ") + path +
                      QStringLiteral("\n\rThe file does not exist."));
    if (package().isEmpty())
        return refuse(QStringLiteral("No configuration available for this file type. [") + path +
                      QStringLiteral("]"));
    const TImportFileKind kind = ImportFileKindOf(package(), path);
    if (kind == TImportFileKind::None)
        return;
    try {
        TVqBusyCursor busy;
        const std::unique_ptr<TImportFile> file = TImportFile::Open(path, kind);
        // A tab-text file's package is chosen by its column count, through the Leads Online format
        // name and then its key. Any other file uses the current shop's format.
        const QString format =
            kind == TImportFileKind::TabText
                ? formatKey(LeadsOnlineFormatName(int(file->FieldNames().size())))
                : Shops().FieldByName(QStringLiteral("fkFormat"))->AsString().trimmed();
        if (format.isEmpty())
            return refuse(QStringLiteral("No configuration available for this file type. [") +
                          path + QStringLiteral("]"));
        // Loaded without a grid to follow each record, then shown at once.
        LoadImportFile(*file, vtPawn);
        // The format key is kept only after a successful load; run() passes it to the engine.
        importFormatFK = format;
        FPreview = new TVqDataSetModel(&vtPawn, this);
        FPreview->AttachToView(dbgImportFileDisplay);
    } catch (const EVqError& e) {
        // A table left half loaded is closed, so Import cannot take it.
        vtPawn.Close();
        return refuse(QStringLiteral("Unable to open ") + path + QStringLiteral("\n\r") +
                      e.Message());
    }
    // An empty file shows no record count.
    if (vtPawn.RecordCount() > 0)
        lblRecordCount->setText(QStringLiteral("%1 Records").arg(vtPawn.RecordCount()));
    updateActions();
    btnImport->setFocus();
}

// Asks to map each store of the file that has no mapping yet. It returns false, after an error
// message, when any of them is refused.
bool TfmImport::mapStores() {
    TImportShops shops(dtmPawn()->dbCfg);
    const QString formatName = Packages()
                                   .Lookup(QStringLiteral("uniquekey"), {importFormatFK},
                                           QStringLiteral("EXPORTINGDESCRIPTION"))
                                   .toString()
                                   .trimmed();
    bool mapped = true;
    for (const TImportStore& store : UnmappedStores(vtPawn, shops.MappedStoreIds()))
        mapped = MapStore(this, dtmAccess()->UserName(), store.Name, store.Id, formatName,
                          importFormatFK) &&
                 mapped;
    if (!mapped) {
        Prompts().error(
            QStringLiteral("Error. All stores in the import file must be mapped to a pawn "
                           "business."));
        return false;
    }
    Shops().Refresh();
    // Refills the combo with the current shop kept, so new registrations appear without losing the
    // selection.
    fillShops(Shops().FieldByName(QStringLiteral("UniqueKey"))->AsString());
    return true;
}

void TfmImport::actImportExecute() {
    if (!actImport->isEnabled())
        return;
    if (Prompts().confirm(QStringLiteral("Import records to ") + dbcbExportBiz->currentText() +
                          QStringLiteral("?\nDo you want to continue?")) != TVqAnswer::Yes)
        return;
    // For Leads Online packages, a refused store mapping ends the import before anything runs.
    if (isLeadsOnline(package()) && !mapStores())
        return;
    TImportStagingForm progress(FEngine->PendingImports, this);
    progress.SetOnStart([this] { return run(); });
    progress.SetOnCancel([this] { FEngine->SetCancelProcessing(true); });
    progress.SetOnReview(
        [&progress](const QString& AFormat, const QString& ACategory, const QString& AValue) {
            EditDataMapping(&progress, dtmAccess()->UserName(), AFormat, ACategory, AValue);
        });
    // The errors table and the callbacks point into this stack-held dialog. The scope guard
    // unhooks them so the engine never calls into the destroyed dialog.
    FEngine->SetErrors(&progress.ErrorsVirtualTable);
    FEngine->SetOnRecordCount([&](TdtmKDVRecImport&, int ACount) {
        progress.SetRecordCount(ACount);
        // A negative count becomes a 0..0 range rather than an invalid one.
        pbImport->setRange(0, std::max(ACount, 0));
        pbImport->setValue(0);
    });
    FEngine->SetOnProgress([&](TdtmKDVRecImport& AEngine) {
        progress.Progress(AEngine);
        // The bar stops at its maximum if the engine reports more steps than the record count.
        pbImport->setValue(std::min(pbImport->value() + 1, pbImport->maximum()));
    });
    const auto unhook = qScopeGuard([this] {
        FEngine->SetErrors(nullptr);
        FEngine->SetOnRecordCount({});
        FEngine->SetOnProgress({});
    });
    progress.exec();
}

// Locks the shop, path and file inputs and swaps Import for Cancel while a run is in progress.
// File selection also needs a shop row.
void TfmImport::setRunning(bool ARunning) {
    FRunning = ARunning;
    dbcbExportBiz->setEnabled(!ARunning);
    btnAddPawnShop->setEnabled(!ARunning);
    edFileName->setEnabled(!ARunning);
    btnFileSelect->setEnabled(!ARunning && Shops().Active() && !Shops().IsEmpty());
    lbProgress->clear();
    lbProgress->setVisible(ARunning);
    pbImport->setVisible(ARunning);
    btnImport->setVisible(!ARunning);
    btnCancelImport->setVisible(ARunning);
    updateActions();
    if (!ARunning)
        btnFileSelect->setFocus();
}

bool TfmImport::run() {
    setRunning(true);
    // The scope guard restores the window even when the engine throws.
    const auto done = qScopeGuard([this] { setRunning(false); });
    TVqBusyCursor busy;
    // Until the second pass returns, a failure keeps the file from being imported again.
    FFailed = true;
    FEngine->SetCancelProcessing(false);
    // The engine takes the current shop's MBIno and the format key found when the file was read.
    FEngine->xsMBINO = Shops().FieldByName(QStringLiteral("MBIno"))->AsString().trimmed();
    FEngine->xsFormatFK = importFormatFK;
    const bool staged = FEngine->ProcessImportFile(vtPawn);
    if (!staged)
        Prompts().error(
            FEngine->CancelProcessing()
                ? QStringLiteral("Process cancelled, no data committed.")
                : QStringLiteral("\rError(s) encountered importing data, no data committed."));
    // Pending imports are processed whether or not staging succeeded.
    FEngine->ProcessPendingImports();
    FFailed = false;
    return staged;
}

void TfmImport::btnAddPawnShopClick() {
    // Passes the key of the current package row, or a null string while Packages is closed. A
    // non-empty result is the new shop's MBIno, which is then located.
    const QString number = AddPawnShop(
        this, dtmAccess()->UserName(),
        Packages().Active() ? Packages().FieldByName(QStringLiteral("uniquekey"))->AsString()
                            : QString());
    if (!number.isEmpty()) {
        Shops().Refresh();
        Shops().Locate(QStringLiteral("MBIno"), {number});
    }
    fillShops(Shops().Active() && !Shops().IsEmpty()
                  ? Shops().FieldByName(QStringLiteral("UniqueKey"))->AsString()
                  : QString());
}

void TfmImport::btnDeleteClick() {
    const QString key = Shops().FieldByName(QStringLiteral("UniqueKey"))->AsString().trimmed();
    // A row without a key is no registration, so there is nothing to delete.
    if (key.isEmpty())
        return;
    if (Prompts().confirm(QStringLiteral("Are you sure you want to delete ") +
                          dbcbExportBiz->currentText() + QStringLiteral(" as a user of the ") +
                          package() + QStringLiteral(" software package?\n")) != TVqAnswer::Yes)
        return;
    TImportShops(dtmPawn()->dbCfg).Unregister(key);
    Shops().Refresh();
    fillShops({});
}

void TfmImport::EditImportMappingsButtonClick() {
    EditMappings(this, dtmAccess()->UserName());
    // A mapping redone may have registered a business anew.
    const QString key = Shops().FieldByName(QStringLiteral("UniqueKey"))->AsString();
    Shops().Refresh();
    fillShops(key);
}
