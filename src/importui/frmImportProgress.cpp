#include "frmImportProgress.h"

#include "VqCrashReporter.h"
#include "VqDataSetModel.h"
#include "VqPrompts.h"
#include "VqSchema.h"
#include "dmKDVRecImport.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The staging grid's columns: the time staged, the shop and the customer first, then the
// other staged values under their own names. Staging columns are wide enough for any file's
// values; the grid shows the start of each.
QList<TVqGridColumn> stagingColumns() {
    constexpr int Width = 15;
    const QList<TVqGridColumn> first{
        {QStringLiteral("Created"), 17, QStringLiteral("Created")},
        {QStringLiteral("MBINo"), Width, QStringLiteral("MBI No")},
        {QStringLiteral("FKPropertyType"), Width, QStringLiteral("Property Type")},
        {QStringLiteral("LName"), Width, QStringLiteral("Last Name")},
        {QStringLiteral("FName"), Width, QStringLiteral("First Name")},
        {QStringLiteral("MName"), Width, QStringLiteral("Middle Name")}};
    QList<TVqGridColumn> columns = first;
    const QStringList own{QStringLiteral("UniqueKey"), QStringLiteral("FKFormat"),
                          QStringLiteral("StageSeq")};
    const TVqTableDecl* staging =
        TVqSchema::Current().FindTable(QStringLiteral("PawnImportStaging"));
    for (const TVqColumnDecl& column : staging->Columns) {
        const bool shown = std::any_of(first.begin(), first.end(), [&](const TVqGridColumn& c) {
            return c.FieldName == column.Name;
        });
        if (!shown && !own.contains(column.Name))
            columns.append({column.Name, Width, column.Name});
    }
    return columns;
}
} // namespace

TImportStagingForm::TImportStagingForm(TVqDataSet& APendingImports, QWidget* AParent)
    : TKdvThemeForm(AParent), FPendingImports(APendingImports) {
    setObjectName(QStringLiteral("ImportStagingForm"));
    setWindowTitle(QStringLiteral("Pending Imports"));
    TdtmKDVRecImport::DefineErrorFields(ErrorsVirtualTable);
    ErrorsVirtualTable.Open();

    ImportStagingGrid = NewReadOnlyGrid(this, QStringLiteral("ImportStagingGrid"));
    FStagingModel = new TVqDataSetModel(&FPendingImports, this);
    FStagingModel->SetColumns(stagingColumns());
    FStagingModel->AttachToView(ImportStagingGrid);
    ErrorGrid = NewReadOnlyGrid(this, QStringLiteral("ErrorGrid"));
    FErrorModel = new TVqDataSetModel(&ErrorsVirtualTable, this);
    FErrorModel->SetColumns(
        {{QStringLiteral("ErrorMessage"), 80, QStringLiteral("Error Message")}});
    FErrorModel->AttachToView(ErrorGrid);
    ErrorGrid->horizontalHeader()->setStretchLastSection(true);
    // A double click, or Enter on the row.
    connect(ErrorGrid, &QTableView::activated, this, &TImportStagingForm::reviewError);

    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 0);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter neither stops a run nor closes the review; Esc does.
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &TImportStagingForm::reject);

    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressLabel, 1);
    progress->addWidget(ProgressBar, 2);
    progress->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImportStagingGrid, 3);
    layout->addWidget(ErrorGrid, 2);
    layout->addLayout(progress);
    resize(760, 480);
}

TImportStagingForm::~TImportStagingForm() = default;

int TImportStagingForm::RecordCount() const {
    return ProgressBar->maximum();
}

void TImportStagingForm::SetRecordCount(int Count) {
    ProgressBar->setRange(0, std::max(Count, 0));
    ProgressBar->setValue(0);
}

void TImportStagingForm::Progress(TdtmKDVRecImport& Sender) {
    Q_UNUSED(Sender);
    // The run holds the event loop: painting and the Cancel button get their turn here.
    QCoreApplication::processEvents();
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
    ProgressLabel->setText(QStringLiteral("Processing record %1 of %2")
                               .arg(ProgressBar->value())
                               .arg(ProgressBar->maximum()));
    repaint();
}

void TImportStagingForm::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    if (std::exchange(FStarted, true))
        return;
    // The run starts once the window has been painted.
    QTimer::singleShot(0, this, &TImportStagingForm::start);
}

void TImportStagingForm::start() {
    FRunning = true;
    bool staged = false;
    // A failure of the run is reported as unexpected; the window then stays as it is.
    const bool ran = RunReported([&] { staged = FOnStart && FOnStart(); });
    FRunning = false;
    if (FCloseWhenDone)
        return TKdvThemeForm::reject();
    if (!ran)
        return;
    const int left = FPendingImports.Active() ? FPendingImports.RecordCount() : 0;
    // Only a file that was staged has had all its records imported.
    if (staged && left == 0)
        Prompts().information(QStringLiteral("All Pending records successfully imported"));
    CancelButton->setText(QStringLiteral("Close"));
    if (ErrorsVirtualTable.IsEmpty()) {
        if (left == 0)
            return accept();
        // Rows left without an error to say why stay in view.
        ProgressLabel->setText(QStringLiteral("Staged records not imported: %1").arg(left));
    }
}

void TImportStagingForm::reject() {
    if (!FRunning)
        return TKdvThemeForm::reject();
    // The engine stops before its next record; the window closes once the run has returned.
    FCloseWhenDone = true;
    if (FOnCancel)
        FOnCancel();
}

void TImportStagingForm::reviewError(const QModelIndex& AIndex) {
    if (!AIndex.isValid() || FRunning || !FOnReview)
        return;
    FErrorModel->SetCurrentRow(AIndex.row());
    const QString category = ErrorsVirtualTable.FieldByName(QStringLiteral("Category"))->AsString();
    // Only a value without a translation has one to add.
    if (category.isEmpty())
        return;
    FOnReview(ErrorsVirtualTable.FieldByName(QStringLiteral("Format"))->AsString(), category,
              ErrorsVirtualTable.FieldByName(QStringLiteral("Value"))->AsString());
}
