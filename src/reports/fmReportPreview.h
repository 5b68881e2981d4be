#pragma once

#include "KdvThemeForm.h"

class TfraReportPreviewer;
struct TVqReport;

// "Report Preview": a maximised window around the report previewer.
class TfrmReportPreview : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmReportPreview(QWidget* AParent = nullptr);

    void SetReport(const TVqReport& AReport);
    TfraReportPreviewer* fraReportPreviewer;

    // Makes the report's pages and shows them in a modal window; whether anything was printed.
    static bool PreviewReport(const TVqReport& AReport, QWidget* AParent = nullptr);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
};
