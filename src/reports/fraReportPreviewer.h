#pragma once

#include "VqReport.h"

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class TVqRedactor;
class TVqReportPageView;

// Shows a report page by page: zoom, page moves, Cancel while the pages are being made, Print,
// Save as PDF, and a redaction mode in which the user covers parts of the pages before printing
// (what is printed or saved then is the page pictures with the covers burned in, so nothing
// covered is left in the output).
class TfraReportPreviewer : public QWidget {
    Q_OBJECT
public:
    explicit TfraReportPreviewer(QWidget* AParent = nullptr);
    ~TfraReportPreviewer() override;

    // Makes the report's pages one at a time (Cancel stops) and shows the first.
    void SetReport(const TVqReport& AReport);
    const TVqReportLayout* Layout() const { return FLayout.get(); }
    bool RedactionEnabled() const { return FRedacting; }
    void SetRedactionEnabled(bool AValue);
    void SetRedactionModeAvailable(bool AValue);
    void SetCloseButtonVisible(bool AValue);
    void SetControlsEnabled(bool AValue);
    bool ControlsEnabled() const { return isEnabled(); }
    // Whether something was printed (a cancelled print dialog prints nothing).
    bool WasPrinted() const { return FWasPrinted; }
    TVqRedactor* Redactor() const { return FRedactor; }
    QMenu* PopupMenu() const { return FPopup; }

    // The page shown, from 1, and the zoom in percent of life size.
    int PageNumber() const { return FPage + 1; }
    int ZoomPercentage() const;
    void SetPageNumber(int APageNumber);
    void SetZoomPercentage(int AZoomPercentage);

    void Reset();
    void FrameShow();
    void FrameClose();
    // Prints on APrinter as the print command does after its dialog: the report, or in
    // redaction mode the pages AFrom to ATo (from 1; 0 for all) as pictures. True when
    // something was printed.
    bool PrintOn(QPrinter& APrinter, int AFrom = 0, int ATo = 0);
    // Saves the report as a PDF file: its vector pages, or in redaction mode the page pictures.
    void SaveAsPdf(const QString& AFileName);

    QAction* actPrint;
    QAction* actSavePdf;
    QAction* actZoomWhole;
    QAction* actZoomWidth;
    QAction* actZoom100Percent;
    QAction* actFirstPage;
    QAction* actPriorPage;
    QAction* actNextPage;
    QAction* actLastPage;
    QAction* actCancel;
    QAction* actRedact;
    QAction* actClose;

signals:
    void CloseRequested();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    enum class TZoomMode { WholePage, PageWidth, Percent };
    void print();
    void savePdf();
    void showPage(int APage);
    void setZoomMode(TZoomMode AMode);
    void applyZoom();
    void zoomEntered();
    void pageEntered();
    void updateStatus();
    void centreRedactionArea();

    QToolBar* FToolBar;
    QLineEdit* edtZoomPercentage;
    QLineEdit* edtPageNumber;
    QLabel* pnlStatusBar;
    QStackedWidget* FPanels;
    QScrollArea* pnlPreview;
    TVqReportPageView* ppViewer;
    QScrollArea* pnlRedact;
    QWidget* pnlRedactionArea;
    QWidget* pnlProgress;
    QProgressBar* FProgressBar;
    QMenu* FPopup;
    TVqRedactor* FRedactor;

    std::unique_ptr<TVqReportLayout> FLayout;
    int FPage = 0;
    TZoomMode FZoomMode = TZoomMode::WholePage;
    qreal FZoom = 1.0;
    bool FRedacting = false;
    bool FGenerating = false;
    bool FCancelRequested = false;
    bool FWasPrinted = false;
};
