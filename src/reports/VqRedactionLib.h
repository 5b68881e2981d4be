#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QLabel;
class QPagedPaintDevice;
class QRubberBand;
class TVqReportLayout;

// One redaction rectangle over a page picture: black diagonal hatching on white. A click on it
// (the left button released over it) removes it.
class TVqRedactionShape : public QWidget {
    Q_OBJECT
public:
    explicit TVqRedactionShape(QWidget* AParent);

    QColor BackgroundColor = Qt::white;
    QColor ForegroundColor = Qt::black;
    Qt::BrushStyle Pattern = Qt::BDiagPattern;

    // Paints the rectangle at ARect, as it is shown and printed.
    void PaintOn(QPainter& APainter, const QRect& ARect) const;

signals:
    void Released(TVqRedactionShape* AShape);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
};

// Covers parts of a report's pages before they are printed: each page is shown as a picture on
// the parent (the previewer's page area), the user drags rectangles over it, and printing sends
// the pictures with the rectangles burned in. Only the page shown is held as a picture; printing
// makes one page at a time, so memory does not grow with the pages. The report is never
// changed.
class TVqRedactor : public QObject {
    Q_OBJECT
public:
    // Pages are pictures of this many dots per inch.
    static constexpr int Dpi = 150;

    explicit TVqRedactor(QWidget* AParent);
    ~TVqRedactor() override;

    void SetReport(const TVqReportLayout* AReport) { FReport = AReport; }
    // Takes the report's pages (none drawn on yet) and shows the first.
    void LoadPages();
    // Drops the pages and every rectangle.
    void UnloadPages();
    int PageCount() const { return FPageCount; }
    int CurrentViewPage() const { return FCurrentViewPage; }
    void SetCurrentViewPage(int APage);
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    // The rectangles of page APage (zero-based), in picture dots.
    QList<QRect> Rectangles(int APage) const;
    // Adds a rectangle to the page shown, as a drag from AFrom to ATo would.
    void AddRectangle(const QPoint& AFrom, const QPoint& ATo);

    // Page APage as it prints: its picture with its rectangles burned in.
    QImage RedactedPage(int APage) const;
    // Prints pages AStartPage to AEndPage (zero-based, inclusive; clamped to the pages) on
    // ADevice, each picture scaled to fit and centred; false when nothing was printed (no
    // pages, stopped by the progress handler, or a page that failed).
    bool PrintRange(QPagedPaintDevice& ADevice, int AStartPage, int AEndPage);
    bool Print(QPagedPaintDevice& ADevice);
    bool PrintCurrentPage(QPagedPaintDevice& ADevice);
    unsigned CurrentPrintPage() const { return FCurrentPrintPage; }
    unsigned PrintPageCount() const { return FPrintPageCount; }

    // After a page is shown.
    std::function<void()> OnPageChange;
    // While printing: units done of the total (100 per page); false stops.
    std::function<bool(unsigned AUnitsDone, unsigned ATotalUnits)> OnPrintProgress;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QImage pagePicture(int APage) const;
    QPoint clamped(const QPoint& APoint) const;
    void removeShape(TVqRedactionShape* AShape);

    const TVqReportLayout* FReport = nullptr;
    QPointer<QWidget> FParent;
    QLabel* FPageImage;
    QRubberBand* FSelection;
    QList<QList<TVqRedactionShape*>> FShapes;
    int FPageCount = 0;
    int FCurrentViewPage = 0;
    bool FDragging = false;
    QPoint FDragStart;
    unsigned FCurrentPrintPage = 0;
    unsigned FPrintPageCount = 0;
};
