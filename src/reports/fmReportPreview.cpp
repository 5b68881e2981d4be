#include "fmReportPreview.h"

#include "fraReportPreviewer.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TfrmReportPreview::TfrmReportPreview(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("Report Preview"));
    setWindowState(Qt::WindowMaximized);
    fraReportPreviewer = new TfraReportPreviewer(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraReportPreviewer);
    resize(1000, 760);
}

void TfrmReportPreview::SetReport(const TVqReport& AReport) {
    fraReportPreviewer->SetReport(AReport);
}

bool TfrmReportPreview::PreviewReport(const TVqReport& AReport, QWidget* AParent) {
    TfrmReportPreview window(AParent);
    // Modal from the start: the pages are made with the window on screen, so that Cancel can
    // stop a long report.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    window.SetReport(AReport);
    // Closed while the pages were being made.
    if (window.isVisible())
        window.exec();
    return window.fraReportPreviewer->WasPrinted();
}

void TfrmReportPreview::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    fraReportPreviewer->SetCloseButtonVisible(true);
    fraReportPreviewer->FrameShow();
}

void TfrmReportPreview::closeEvent(QCloseEvent* AEvent) {
    fraReportPreviewer->FrameClose();
    TKdvThemeForm::closeEvent(AEvent);
}

void TfrmReportPreview::keyPressEvent(QKeyEvent* AEvent) {
    // Alt alone would open nothing here; it is swallowed rather than passed on.
    if (AEvent->key() == Qt::Key_Alt)
        return AEvent->accept();
    TKdvThemeForm::keyPressEvent(AEvent);
}
