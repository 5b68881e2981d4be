#pragma once

#include "KdvThemeForm.h"
#include "VqVirtualTable.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TdtmKDVRecImport;
class TVqDataSet;
class TVqDataSetModel;

// "Pending Imports": the modal window an import runs in. Once it is on screen it starts the
// run it was given, shows the progress of both engine passes, the rows still staged and the
// errors of the run; a double click on a translation error (or Enter on it) opens the mapping
// editor on it.
class TImportStagingForm : public TKdvThemeForm {
    Q_OBJECT
public:
    // APendingImports: the engine's staging rows, shown as they are read again.
    explicit TImportStagingForm(TVqDataSet& APendingImports, QWidget* AParent = nullptr);
    ~TImportStagingForm() override;

    // The run; true when its first pass staged the file (false: cancelled, or ended by an error
    // of the file).
    using TStartEvent = std::function<bool()>;
    void SetOnStart(TStartEvent AValue) { FOnStart = std::move(AValue); }
    // Opens the mapping editor on a translation error: its format, category and value.
    using TReviewEvent = std::function<void(const QString& AFormat, const QString& ACategory,
                                            const QString& AValue)>;
    void SetOnReview(TReviewEvent AValue) { FOnReview = std::move(AValue); }
    // Asked to stop the run after the record at hand.
    void SetOnCancel(std::function<void()> AValue) { FOnCancel = std::move(AValue); }

    int RecordCount() const;
    // The bar's maximum becomes ACount and its position 0; at the start of each pass.
    void SetRecordCount(int Count);
    // Before each record or row: the bar steps on and says where it is.
    void Progress(TdtmKDVRecImport& Sender);

    // Where the engine lists its errors (its Errors).
    TVirtualTable ErrorsVirtualTable;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void reject() override;

private:
    void start();
    void reviewError(const QModelIndex& AIndex);

    QTableView* ImportStagingGrid;
    QTableView* ErrorGrid;
    QLabel* ProgressLabel;
    QProgressBar* ProgressBar;
    QPushButton* CancelButton;
    TVqDataSet& FPendingImports;
    TVqDataSetModel* FStagingModel;
    TVqDataSetModel* FErrorModel;
    TStartEvent FOnStart;
    TReviewEvent FOnReview;
    std::function<void()> FOnCancel;
    bool FStarted = false;
    bool FRunning = false;
    bool FCloseWhenDone = false;
};
