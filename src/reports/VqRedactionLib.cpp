/*
 * Lets the user cover parts of report pages with rectangles before printing. TVqRedactor puts a
 * QLabel holding the rendered picture of the shown page on the parent widget and watches the
 * label's mouse events through an event filter. Each left-button drag becomes a TVqRedactionShape
 * child widget, kept in FShapes under its page index. Shapes of other pages stay alive but hidden,
 * and a left-button release on a shape removes it. Printing renders each page again and paints
 * that page's shapes over it with the same PaintOn used on screen.
 */
#include "VqRedactionLib.h"

#include "VqReport.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRubberBand>

TVqRedactionShape::TVqRedactionShape(QWidget* AParent) : QWidget(AParent) {
    setToolTip(QStringLiteral("Click to remove rectangle"));
    setCursor(Qt::PointingHandCursor);
}

void TVqRedactionShape::PaintOn(QPainter& APainter, const QRect& ARect) const {
    // A solid ground, then the hatching over it, each with a thin black outline.
    APainter.setPen(QPen(Qt::black, 1));
    APainter.setBrush(BackgroundColor);
    APainter.drawRect(ARect);
    APainter.setBrush(QBrush(ForegroundColor, Pattern));
    APainter.drawRect(ARect);
}

void TVqRedactionShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Shrunk by one dot because a one-pixel pen on drawRect reaches one dot past the width and
    // height, which would clip the right and bottom outline.
    PaintOn(painter, rect().adjusted(0, 0, -1, -1));
}

void TVqRedactionShape::mouseReleaseEvent(QMouseEvent* AEvent) {
    if (AEvent->button() == Qt::LeftButton)
        emit Released(this);
}

TVqRedactor::TVqRedactor(QWidget* AParent) : QObject(AParent), FParent(AParent) {
    // The label sits at the parent's origin, so positions on it are also positions in the parent
    // and in the page picture.
    FPageImage = new QLabel(AParent);
    FPageImage->setObjectName(QStringLiteral("RedactionPageImage"));
    FPageImage->setCursor(Qt::CrossCursor);
    FPageImage->move(0, 0);
    FPageImage->installEventFilter(this);
    // The rubber band only shows the drag in progress and stays hidden until a press.
    FSelection = new QRubberBand(QRubberBand::Rectangle, AParent);
    FSelection->hide();
}

TVqRedactor::~TVqRedactor() = default;

void TVqRedactor::LoadPages() {
    // Unloading first deletes the shapes of any earlier report. FShapes then gets one empty list
    // per page so that each page index is valid.
    UnloadPages();
    FPageCount = FReport ? int(FReport->Pages().size()) : 0;
    FShapes = QList<QList<TVqRedactionShape*>>(FPageCount);
    if (FPageCount > 0)
        SetCurrentViewPage(0);
}

void TVqRedactor::UnloadPages() {
    for (const auto& page : FShapes)
        qDeleteAll(page);
    FShapes.clear();
    FPageCount = 0;
    FCurrentViewPage = 0;
    // The old picture is replaced by a white one the label's size, or 1x1 when the label has none,
    // so no stale page stays visible.
    QPixmap blank(FPageImage->size().isEmpty() ? QSize(1, 1) : FPageImage->size());
    blank.fill(Qt::white);
    FPageImage->setPixmap(blank);
}

QImage TVqRedactor::pagePicture(int APage) const {
    // Rendered anew on each call, with the one-based page number and FPageCount for page-number
    // placeholders. Nothing is cached.
    return RenderReportPage(FReport->PageSetup(), FReport->Pages()[APage], APage + 1, FPageCount,
                            Dpi);
}

void TVqRedactor::SetCurrentViewPage(int APage) {
    if (FPageCount == 0)
        return;
    // For example, with 5 pages a request for page 7 shows index 4.
    FCurrentViewPage = std::clamp(APage, 0, FPageCount - 1);
    const QImage picture = pagePicture(FCurrentViewPage);
    FPageImage->setPixmap(QPixmap::fromImage(picture));
    // The label and parent take the picture's size. At 150 dpi an A4 portrait page is 1240x1754
    // dots.
    FPageImage->resize(picture.size());
    if (FParent)
        FParent->resize(picture.size());
    for (int page = 0; page < FShapes.size(); ++page)
        for (TVqRedactionShape* shape : FShapes[page]) {
            shape->setVisible(page == FCurrentViewPage);
            // Only the shown page's shapes are visible, and raise keeps them stacked above the
            // label.
            shape->raise();
        }
    if (OnPageChange)
        OnPageChange();
}

void TVqRedactor::FirstPage() {
    SetCurrentViewPage(0);
}

void TVqRedactor::PriorPage() {
    if (FCurrentViewPage > 0)
        SetCurrentViewPage(FCurrentViewPage - 1);
}

void TVqRedactor::NextPage() {
    if (FCurrentViewPage < FPageCount - 1)
        SetCurrentViewPage(FCurrentViewPage + 1);
}

void TVqRedactor::LastPage() {
    // With no pages this asks for page -1, which SetCurrentViewPage ignores because FPageCount is
    // 0.
    SetCurrentViewPage(FPageCount - 1);
}

QList<QRect> TVqRedactor::Rectangles(int APage) const {
    QList<QRect> rects;
    // value gives an empty list for a page out of range, so the result is then empty.
    for (const TVqRedactionShape* shape : FShapes.value(APage))
        rects.append(shape->geometry());
    return rects;
}

QPoint TVqRedactor::clamped(const QPoint& APoint) const {
    const QSize area = FParent ? FParent->size() : QSize();
    // Keeps a point inside the parent: with a width of 1240, x 1300 becomes 1239 and x -5 becomes
    // 0. Without a parent every point becomes 0,0.
    return QPoint(std::clamp(APoint.x(), 0, std::max(area.width() - 1, 0)),
                  std::clamp(APoint.y(), 0, std::max(area.height() - 1, 0)));
}

void TVqRedactor::AddRectangle(const QPoint& AFrom, const QPoint& ATo) {
    const QPoint from = clamped(AFrom);
    const QPoint to = clamped(ATo);
    // A click, or a drag along one edge only, covers nothing.
    if (FPageCount == 0 || from.x() == to.x() || from.y() == to.y())
        return;
    auto* shape = new TVqRedactionShape(FParent);
    // Corner to corner whichever way the drag went (QRect::normalized would lose a dot).
    shape->setGeometry(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                             QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
    connect(shape, &TVqRedactionShape::Released, this, &TVqRedactor::removeShape);
    shape->show();
    shape->raise();
    FShapes[FCurrentViewPage].append(shape);
}

void TVqRedactor::removeShape(TVqRedactionShape* AShape) {
    // deleteLater is used because this runs from the shape's own mouse handler, and deleting it at
    // once would destroy it inside that handler.
    for (auto& page : FShapes)
        page.removeOne(AShape);
    AShape->hide();
    AShape->deleteLater();
}

bool TVqRedactor::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched != FPageImage)
        return QObject::eventFilter(AWatched, AEvent);
    const auto* mouse = static_cast<QMouseEvent*>(AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
        // Only the left button starts a drag, and only while pages are loaded.
        if (mouse->button() != Qt::LeftButton || FPageCount == 0)
            break;
        FDragging = true;
        FDragStart = clamped(mouse->position().toPoint());
        FSelection->setGeometry(QRect(FDragStart, QSize()));
        FSelection->show();
        // Returning true keeps the handled event from the label.
        return true;
    case QEvent::MouseMove:
        if (!FDragging)
            break;
        FSelection->setGeometry(
            QRect(FDragStart, clamped(mouse->position().toPoint())).normalized());
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !FDragging)
            break;
        FDragging = false;
        FSelection->hide();
        // The raw release point is passed, and AddRectangle clamps it itself.
        AddRectangle(FDragStart, mouse->position().toPoint());
        return true;
    default:
        break;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

QImage TVqRedactor::RedactedPage(int APage) const {
    QImage picture = pagePicture(APage);
    QPainter painter(&picture);
    for (const TVqRedactionShape* shape : FShapes.value(APage))
        shape->PaintOn(painter, shape->geometry());
    return picture;
}

bool TVqRedactor::PrintRange(QPagedPaintDevice& ADevice, int AStartPage, int AEndPage) {
    const int start = std::max(AStartPage, 0);
    // For example, with 5 pages a range of -2 to 9 becomes 0 to 4. With no pages end is -1, which
    // is less than start.
    const int end = std::min(AEndPage, FPageCount - 1);
    // No pages: no print job at all.
    if (FReport == nullptr || end < start)
        return false;
    FPrintPageCount = unsigned(end - start + 1);
    QPageLayout layout = FReport->PageSetup().Layout();
    // The layout from the page setup has zero margins, so the picture is placed on the whole
    // sheet.
    ADevice.setPageLayout(layout);
    if (auto* printer = dynamic_cast<QPrinter*>(&ADevice))
        printer->setDocName(QStringLiteral("Report"));
    else if (auto* writer = dynamic_cast<QPdfWriter*>(&ADevice))
        writer->setTitle(QStringLiteral("Report"));
    QPainter painter;
    if (!painter.begin(&ADevice))
        return false;
    // A job stopped half way is withdrawn, not printed in part.
    const auto abandon = [&] {
        if (auto* printer = dynamic_cast<QPrinter*>(&ADevice))
            printer->abort();
        painter.end();
        return false;
    };
    // For example, printing 3 pages gives a total of 300, and the third page reports 200 before it
    // and 300 after it.
    const unsigned total = FPrintPageCount * 100;
    for (int page = start; page <= end; ++page) {
        FCurrentPrintPage = unsigned(page);
        const unsigned done = unsigned(page - start) * 100;
        if (OnPrintProgress && !OnPrintProgress(done, total))
            return abandon();
        // A new sheet is started between pages but never before the first.
        if (page > start && !ADevice.newPage())
            return abandon();
        const QImage picture = RedactedPage(page);
        // As large as the sheet allows, proportions kept, centred.
        const QRectF sheet(0, 0, ADevice.width(), ADevice.height());
        QSizeF size = picture.size();
        // A 1240x1754 picture on a 2480x3508 sheet scales exactly twofold and fills it.
        size.scale(sheet.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(sheet.center());
        painter.drawImage(target, picture);
        if (OnPrintProgress && !OnPrintProgress(done + 100, total))
            return abandon();
    }
    return painter.end();
}

bool TVqRedactor::Print(QPagedPaintDevice& ADevice) {
    // With no pages this asks for 0 to -1, so it returns false without starting a job.
    return PrintRange(ADevice, 0, FPageCount - 1);
}

bool TVqRedactor::PrintCurrentPage(QPagedPaintDevice& ADevice) {
    return PrintRange(ADevice, FCurrentViewPage, FCurrentViewPage);
}
