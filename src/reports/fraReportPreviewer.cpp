/*
 * Lays a report out one page at a time while the event loop keeps running, so Cancel and painting
 * work during a long report. It then shows one page at a time in a scroll area, or hands the pages
 * to a TVqRedactor on a second panel. Printing and PDF saving go either straight from the layout
 * or through the redactor's pictures. A stacked widget switches between the preview, redaction and
 * progress panels. The frame owns the layout (FLayout) and keeps a zero-based current page
 * (FPage), the zoom (FZoom with FZoomMode) and FRedacting. Every page, zoom and print path
 * branches on FRedacting.
 */
#include "fraReportPreviewer.h"

#include "VqBusyCursor.h"
#include "VqErrors.h"
#include "VqPrompts.h"
#include "VqRedactionLib.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

// One page of a report at a zoom, white on the viewer's grey.
class TVqReportPageView : public QWidget {
public:
    explicit TVqReportPageView(QWidget* AParent) : QWidget(AParent) {
        setObjectName(QStringLiteral("ppViewer"));
    }

    // The view keeps the layout pointer without owning it. APage is zero-based, and the widget is
    // resized to the page at AZoom.
    void Show(const TVqReportLayout* ALayout, int APage, qreal AZoom) {
        FLayout = ALayout;
        FPage = APage;
        resize(PageSize(AZoom));
        update();
    }
    // The page's size in screen pixels at AZoom (1 is life size).
    QSize PageSize(qreal AZoom) const {
        if (!FLayout)
            return QSize();
        const QSizeF paper = FLayout->PageSetup().PaperMm();
        return QSizeF(paper.width() / 25.4 * logicalDpiX() * AZoom,
                      paper.height() / 25.4 * logicalDpiY() * AZoom)
            .toSize();
    }

protected:
    // The page is filled white even when there is nothing to paint. FPage is checked against the
    // pages laid out so far, and mid-generation "[Pages]" shows that running count.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (FLayout && FPage < FLayout->Pages().size())
            PaintReportPage(painter, rect(), FLayout->PageSetup(), FLayout->Pages()[FPage],
                            FPage + 1, int(FLayout->Pages().size()));
    }

private:
    const TVqReportLayout* FLayout = nullptr;
    int FPage = 0;
};

namespace {
// Room left around the page in the viewer.
constexpr int DeadSpace = 30;

// Builds an action owned by AOwner and adds it to AOwner's actions so its shortcut works.
// WidgetWithChildrenShortcut limits the keys to when focus is inside this frame.
QAction* action(QWidget* AOwner, const char* AName, const QString& ACaption, const QString& AHint,
                const QKeySequence& AShortcut = {}) {
    auto* a = new QAction(ACaption, AOwner);
    a->setObjectName(QLatin1String(AName));
    a->setToolTip(AHint);
    a->setShortcut(AShortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    AOwner->addAction(a);
    return a;
}
} // namespace

// Builds the actions, the two edit boxes, the toolbar, the three stacked panels and the popup
// menu. Their state is then driven by SetReport, showPage, the zoom methods and
// SetRedactionEnabled.
TfraReportPreviewer::TfraReportPreviewer(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("fraReportPreviewer"));
    actPrint = action(this, "actPrint", QStringLiteral("Print"), QStringLiteral("Print Report"),
                      QKeySequence(Qt::CTRL | Qt::Key_P));
    actSavePdf = action(this, "actSavePdf", QStringLiteral("Save as PDF"),
                        QStringLiteral("Save Report as PDF"), QKeySequence(Qt::CTRL | Qt::Key_S));
    actZoomWhole =
        action(this, "actZoomWhole", QStringLiteral("Whole Page"), QStringLiteral("Whole Page"));
    actZoomWidth =
        action(this, "actZoomWidth", QStringLiteral("Page Width"), QStringLiteral("Page Width"));
    actZoom100Percent =
        action(this, "actZoom100Percent", QStringLiteral("100%"), QStringLiteral("100%"));
    actFirstPage = action(this, "actFirstPage", QStringLiteral("First Page"),
                          QStringLiteral("First Page"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPriorPage = action(this, "actPriorPage", QStringLiteral("Prior Page"),
                          QStringLiteral("Prior Page"), QKeySequence(Qt::Key_PageUp));
    actNextPage = action(this, "actNextPage", QStringLiteral("Next Page"),
                         QStringLiteral("Next Page"), QKeySequence(Qt::Key_PageDown));
    actLastPage = action(this, "actLastPage", QStringLiteral("Last Page"),
                         QStringLiteral("Last Page"), QKeySequence(Qt::CTRL | Qt::Key_End));
    actCancel =
        action(this, "actCancel", QStringLiteral("Cancel"),
               QStringLiteral("Cancel Report Creation"), QKeySequence(Qt::CTRL | Qt::Key_C));
    actRedact = action(this, "actRedact", QStringLiteral("Redact"),
                       QStringLiteral("Toggle Redaction Mode"), QKeySequence(Qt::CTRL | Qt::Key_R));
    actClose = action(this, "actClose", QStringLiteral("Close"), QStringLiteral("Close"),
                      QKeySequence(Qt::Key_Escape));
    auto* zoomModes = new QActionGroup(this);
    for (QAction* a : {actZoomWhole, actZoomWidth, actZoom100Percent}) {
        a->setCheckable(true);
        zoomModes->addAction(a);
    }
    // A typed zoom releases all three.
    zoomModes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    actRedact->setCheckable(true);
    // Cancel is enabled only while SetReport lays out pages, and Redact only once pages exist.
    // Close is hidden until the preview window shows it.
    actCancel->setEnabled(false);
    actRedact->setEnabled(false);
    actClose->setVisible(false);

    connect(actPrint, &QAction::triggered, this, &TfraReportPreviewer::print);
    connect(actSavePdf, &QAction::triggered, this, &TfraReportPreviewer::savePdf);
    connect(actZoomWhole, &QAction::triggered, this, [this] { setZoomMode(TZoomMode::WholePage); });
    connect(actZoomWidth, &QAction::triggered, this, [this] { setZoomMode(TZoomMode::PageWidth); });
    connect(actZoom100Percent, &QAction::triggered, this, [this] { SetZoomPercentage(100); });
    connect(actFirstPage, &QAction::triggered, this, [this] { showPage(0); });
    // Out-of-range page numbers are passed on as they are; showPage clamps them.
    connect(actPriorPage, &QAction::triggered, this, [this] { showPage(FPage - 1); });
    connect(actNextPage, &QAction::triggered, this, [this] { showPage(FPage + 1); });
    connect(actLastPage, &QAction::triggered, this,
            [this] { showPage(FLayout ? int(FLayout->Pages().size()) - 1 : 0); });
    // Only sets a flag; SetReport's loop reads it between pages, after processEvents has let this
    // slot run.
    connect(actCancel, &QAction::triggered, this, [this] { FCancelRequested = true; });
    // Connected to toggled, so a programmatic setChecked would also fire it; SetRedactionEnabled
    // blocks the action's signals when it sets the check itself.
    connect(actRedact, &QAction::toggled, this, &TfraReportPreviewer::SetRedactionEnabled);
    connect(actClose, &QAction::triggered, this, [this] {
        emit CloseRequested();
        window()->close();
    });

    edtZoomPercentage = new QLineEdit(this);
    edtZoomPercentage->setObjectName(QStringLiteral("edtZoomPercentage"));
    edtZoomPercentage->setToolTip(QStringLiteral("Zoom Percentage"));
    // Allows up to three digits with an optional space and percent sign, such as "150 %" or "75%".
    // An empty box is allowed and zoomEntered turns it into 100.
    edtZoomPercentage->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,3}( ?%)?")), edtZoomPercentage));
    edtZoomPercentage->setMaximumWidth(70);
    edtZoomPercentage->installEventFilter(this);
    connect(edtZoomPercentage, &QLineEdit::returnPressed, this, &TfraReportPreviewer::zoomEntered);
    edtPageNumber = new QLineEdit(this);
    edtPageNumber->setObjectName(QStringLiteral("edtPageNumber"));
    edtPageNumber->setToolTip(QStringLiteral("Page Number"));
    edtPageNumber->setMaxLength(5);
    // A typed 0 passes the validator and becomes page 1 through showPage's clamp.
    edtPageNumber->setValidator(new QIntValidator(0, 99999, edtPageNumber));
    edtPageNumber->setMaximumWidth(60);
    edtPageNumber->installEventFilter(this);
    connect(edtPageNumber, &QLineEdit::returnPressed, this, &TfraReportPreviewer::pageEntered);

    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolBar->addAction(actPrint);
    FToolBar->addAction(actSavePdf);
    FToolBar->addSeparator();
    FToolBar->addActions({actZoomWhole, actZoomWidth, actZoom100Percent});
    FToolBar->addWidget(edtZoomPercentage);
    FToolBar->addSeparator();
    FToolBar->addActions({actFirstPage, actPriorPage});
    FToolBar->addWidget(edtPageNumber);
    FToolBar->addActions({actNextPage, actLastPage});
    FToolBar->addSeparator();
    FToolBar->addActions({actCancel, actRedact, actClose});

    // The scroll area does not resize the page view, which keeps the size Show gives it. Resizes
    // of its viewport are watched so applyZoom can refit Whole Page and Page Width.
    pnlPreview = new QScrollArea(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setAlignment(Qt::AlignCenter);
    pnlPreview->setBackgroundRole(QPalette::Dark);
    ppViewer = new TVqReportPageView(pnlPreview);
    pnlPreview->setWidget(ppViewer);
    pnlPreview->viewport()->installEventFilter(this);

    pnlRedact = new QScrollArea(this);
    pnlRedact->setObjectName(QStringLiteral("pnlRedact"));
    pnlRedact->setBackgroundRole(QPalette::Dark);
    pnlRedact->setWidgetResizable(false);
    // The redactor draws in pnlRedactionArea, inside a holder that centreRedactionArea sizes
    // around it so the area can be centred or scrolled.
    auto* redactHolder = new QWidget;
    pnlRedactionArea = new QWidget(redactHolder);
    pnlRedactionArea->setObjectName(QStringLiteral("pnlRedactionArea"));
    pnlRedactionArea->setAutoFillBackground(true);
    pnlRedactionArea->resize(0, 0);
    pnlRedact->setWidget(redactHolder);
    pnlRedact->viewport()->installEventFilter(this);
    FRedactor = new TVqRedactor(pnlRedactionArea);
    // When the redactor changes page, the frame mirrors it: page box, fixed "100 %" zoom text,
    // centring and status line.
    FRedactor->OnPageChange = [this] {
        FPage = FRedactor->CurrentViewPage();
        edtPageNumber->setText(QString::number(FPage + 1));
        edtZoomPercentage->setText(QStringLiteral("100 %"));
        centreRedactionArea();
        updateStatus();
    };
    // The maximum is at least 1, so a zero total still gives an ordinary bar. processEvents lets
    // the bar repaint during printing, and the callback returns true in every case.
    FRedactor->OnPrintProgress = [this](unsigned ADone, unsigned ATotal) {
        FProgressBar->setMaximum(int(std::max(ATotal, 1u)));
        FProgressBar->setValue(int(ADone));
        QApplication::processEvents();
        return true;
    };

    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    FProgressBar = new QProgressBar(pnlProgress);
    auto* progressLayout = new QVBoxLayout(pnlProgress);
    progressLayout->addStretch();
    progressLayout->addWidget(new QLabel(QStringLiteral("Printing..."), pnlProgress), 0,
                              Qt::AlignHCenter);
    progressLayout->addWidget(FProgressBar);
    progressLayout->addStretch();

    // Index order matters: preview, redaction, progress. PrintOn saves the current index and
    // restores it afterwards.
    FPanels = new QStackedWidget(this);
    FPanels->addWidget(pnlPreview);
    FPanels->addWidget(pnlRedact);
    FPanels->addWidget(pnlProgress);

    pnlStatusBar = new QLabel(this);
    pnlStatusBar->setObjectName(QStringLiteral("pnlStatusBar"));

    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("PopupMenu"));
    QAction* prior =
        FPopup->addAction(QStringLiteral("Prior page"), actPriorPage, &QAction::trigger);
    QAction* next = FPopup->addAction(QStringLiteral("Next page"), actNextPage, &QAction::trigger);
    // Shown in the menu; the keys themselves belong to the page actions.
    prior->setShortcut(QKeySequence(Qt::Key_PageUp));
    next->setShortcut(QKeySequence(Qt::Key_PageDown));
    for (QAction* a : {prior, next})
        a->setShortcutContext(Qt::WidgetShortcut);
    // A right click anywhere in the frame opens the Prior/Next popup at the cursor.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APoint) { FPopup->popup(mapToGlobal(APoint)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FToolBar);
    layout->addWidget(FPanels, 1);
    layout->addWidget(pnlStatusBar);
    // Only sets the check mark; the zoom mode itself is applied when FrameShow calls setZoomMode.
    actZoomWhole->setChecked(true);
}

TfraReportPreviewer::~TfraReportPreviewer() = default;

// Leaves redaction first, because the redactor works on the current layout, then replaces the
// layout. Pages are laid out one per turn, with processEvents between them so Cancel, painting and
// closing can run. A cancelled report keeps the pages made so far. showPage(0) then replaces the
// "Generating page" text with the page status.
void TfraReportPreviewer::SetReport(const TVqReport& AReport) {
    SetRedactionEnabled(false);
    FLayout = std::make_unique<TVqReportLayout>(AReport);
    FGenerating = true;
    FCancelRequested = false;
    actCancel->setEnabled(true);
    {
        TVqBusyCursor busy;
        while (!FLayout->Done() && !FCancelRequested) {
            FLayout->NextPage();
            pnlStatusBar->setText(
                QStringLiteral("Generating page %1").arg(FLayout->Pages().size()));
            // Cancel and painting get their turn between pages.
            QApplication::processEvents();
        }
    }
    FGenerating = false;
    actCancel->setEnabled(false);
    // Redaction is offered only when at least one page was laid out.
    actRedact->setEnabled(!FLayout->Pages().isEmpty());
    showPage(0);
}

void TfraReportPreviewer::SetRedactionModeAvailable(bool AValue) {
    actRedact->setVisible(AValue);
}

void TfraReportPreviewer::SetCloseButtonVisible(bool AValue) {
    actClose->setVisible(AValue);
}

// Disabling the frame also disables its children, so their shortcuts stop too.
void TfraReportPreviewer::SetControlsEnabled(bool AValue) {
    setEnabled(AValue);
}

// While redacting the zoom always reads 100, and FZoom keeps the preview's zoom for the return.
int TfraReportPreviewer::ZoomPercentage() const {
    return FRedacting ? 100 : qRound(FZoom * 100);
}

// Clamps to the laid-out pages: with 5 pages, 7 gives 4 and -1 gives 0. With no pages, count - 1
// is -1, so max(-1, 0) gives 0. While redacting, the redactor gets the page and the method returns
// before touching the preview, edits or status.
void TfraReportPreviewer::showPage(int APage) {
    const int count = FLayout ? int(FLayout->Pages().size()) : 0;
    FPage = std::clamp(APage, 0, std::max(count - 1, 0));
    if (FRedacting) {
        FRedactor->SetCurrentViewPage(FPage);
        return;
    }
    // Show comes before applyZoom so PageSize has the layout; applyZoom then shows the page again
    // at the zoom it works out.
    ppViewer->Show(FLayout.get(), FPage, FZoom);
    applyZoom();
    edtPageNumber->setText(QString::number(FPage + 1));
    updateStatus();
}

// APageNumber is 1-based. The box is rewritten with the clamped result, so 999 typed in a 12-page
// report reads 12. Selecting the text leaves it ready for the next number.
void TfraReportPreviewer::SetPageNumber(int APageNumber) {
    showPage(APageNumber - 1);
    edtPageNumber->setText(QString::number(FPage + 1));
    edtPageNumber->selectAll();
}

// Checking one mode unchecks the other group members. applyZoom then works out the zoom for the
// new mode.
void TfraReportPreviewer::setZoomMode(TZoomMode AMode) {
    FZoomMode = AMode;
    actZoomWhole->setChecked(AMode == TZoomMode::WholePage);
    actZoomWidth->setChecked(AMode == TZoomMode::PageWidth);
    applyZoom();
}

// Clamps to 10-999 percent, so 5 becomes 0.10. The 100% check compares the unclamped value. In
// Percent mode applyZoom keeps FZoom and only applies its 0.05 floor.
void TfraReportPreviewer::SetZoomPercentage(int AZoomPercentage) {
    FZoom = std::clamp(AZoomPercentage, 10, 999) / 100.0;
    FZoomMode = TZoomMode::Percent;
    // 100% is a mode of its own; any other typed zoom releases all three.
    actZoomWhole->setChecked(false);
    actZoomWidth->setChecked(false);
    actZoom100Percent->setChecked(AZoomPercentage == 100);
    applyZoom();
    edtZoomPercentage->selectAll();
}

// Does nothing while redacting. Otherwise it fits the page into the viewport minus DeadSpace: a
// 830x630 viewport gives room 800x600. For an 816x1056 page, Whole Page takes min(0.98, 0.568) =
// 0.568 and Page Width takes 0.98. The 0.05 floor stops a viewport smaller than the dead space
// from giving a zero or negative zoom. Without a layout, FZoom is left as it was.
void TfraReportPreviewer::applyZoom() {
    if (FRedacting)
        return;
    const QSize life = ppViewer->PageSize(1.0);
    if (!life.isEmpty()) {
        const QSize room = pnlPreview->viewport()->size() - QSize(DeadSpace, DeadSpace);
        if (FZoomMode == TZoomMode::WholePage)
            FZoom =
                std::min(qreal(room.width()) / life.width(), qreal(room.height()) / life.height());
        else if (FZoomMode == TZoomMode::PageWidth)
            FZoom = qreal(room.width()) / life.width();
        FZoom = std::max(FZoom, 0.05);
    }
    ppViewer->Show(FLayout.get(), FPage, FZoom);
    // Shows the rounded percentage, so 0.568 reads "57 %".
    edtZoomPercentage->setText(QStringLiteral("%1 %").arg(ZoomPercentage()));
}

// Removes the percent sign and spaces before parsing; an empty or zero entry gives 100%.
void TfraReportPreviewer::zoomEntered() {
    bool number = false;
    const int typed = edtZoomPercentage->text().remove(QLatin1Char('%')).trimmed().toInt(&number);
    SetZoomPercentage(number && typed > 0 ? typed : 100);
}

// An empty box goes to page 1.
void TfraReportPreviewer::pageEntered() {
    bool number = false;
    const int typed = edtPageNumber->text().toInt(&number);
    SetPageNumber(number ? typed : 1);
}

void TfraReportPreviewer::updateStatus() {
    const int count = FLayout ? int(FLayout->Pages().size()) : 0;
    pnlStatusBar->setText(count == 0 ? QString()
                                     : QStringLiteral("Page %1 of %2").arg(FPage + 1).arg(count));
}

// Watches the two edit boxes and the two scroll viewports. Leaving a box rewrites it from the
// viewer's state, so unfinished typing is dropped. selectAll is queued so it runs after the line
// edit's own focus and mouse handling, which would otherwise clear the selection. Any other resize
// seen here is the redaction viewport. Events still go on to their targets.
bool TfraReportPreviewer::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edtZoomPercentage || AWatched == edtPageNumber) {
        // Leaving a box shows what the viewer has; clicking into it selects its text.
        if (AEvent->type() == QEvent::FocusOut) {
            if (AWatched == edtZoomPercentage)
                edtZoomPercentage->setText(QStringLiteral("%1 %").arg(ZoomPercentage()));
            else
                edtPageNumber->setText(QString::number(FPage + 1));
        } else if (AEvent->type() == QEvent::FocusIn) {
            QMetaObject::invokeMethod(static_cast<QLineEdit*>(AWatched), &QLineEdit::selectAll,
                                      Qt::QueuedConnection);
        }
    } else if (AEvent->type() == QEvent::Resize) {
        if (AWatched == pnlPreview->viewport())
            applyZoom();
        else
            centreRedactionArea();
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfraReportPreviewer::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    centreRedactionArea();
}

// Example: a 600x800 area in a 1000x700 viewport gives left 200 and top max(10, -50) = 10. The
// holder becomes max(1000, 810) wide and max(700, 820) high, so a vertical scroll bar appears with
// 10 pixels above and below the area.
void TfraReportPreviewer::centreRedactionArea() {
    // Centred in the scroll box, at least 10 pixels from its left and top.
    QWidget* holder = pnlRedact->widget();
    const QSize area = pnlRedactionArea->size();
    const QSize room = pnlRedact->viewport()->size();
    const int left = std::max(10, (room.width() - area.width()) / 2);
    const int top = std::max(10, (room.height() - area.height()) / 2);
    holder->resize(std::max(room.width(), area.width() + left + 10),
                   std::max(room.height(), area.height() + top + 10));
    pnlRedactionArea->move(left, top);
}

// Redaction is refused without pages. The check mark is set with signals blocked so toggled does
// not call back in. Zoom controls follow the mode on every call, but panels and pages change only
// on a real switch.
void TfraReportPreviewer::SetRedactionEnabled(bool AValue) {
    if (AValue && (!FLayout || FLayout->Pages().isEmpty()))
        AValue = false;
    const bool changed = AValue != FRedacting;
    FRedacting = AValue;
    {
        const QSignalBlocker hold(actRedact);
        actRedact->setChecked(AValue);
    }
    for (QAction* a : {actZoomWhole, actZoomWidth, actZoom100Percent})
        a->setEnabled(!AValue);
    edtZoomPercentage->setEnabled(!AValue);
    if (!changed)
        return;
    if (AValue) {
        FPanels->setCurrentWidget(pnlRedact);
        FRedactor->SetReport(FLayout.get());
        // The page is taken before LoadPages, so the redactor reopens at the page the preview
        // showed.
        const int page = FPage;
        FRedactor->LoadPages();
        FRedactor->SetCurrentViewPage(page);
    } else {
        FRedactor->UnloadPages();
        FPanels->setCurrentWidget(pnlPreview);
        // showPage rebuilds the preview, whose zoom was not applied while redacting.
        showPage(FPage);
    }
}

// Leaves the frame with no layout: the redactor is detached, Redact is disabled, and showPage(0)
// clears the page view and status line.
void TfraReportPreviewer::Reset() {
    SetRedactionEnabled(false);
    FLayout.reset();
    FRedactor->SetReport(nullptr);
    actRedact->setEnabled(false);
    showPage(0);
}

// Each showing starts in the preview at Whole Page, whatever mode the frame was last in.
void TfraReportPreviewer::FrameShow() {
    SetRedactionEnabled(false);
    setZoomMode(TZoomMode::WholePage);
}

void TfraReportPreviewer::FrameClose() {
    SetRedactionEnabled(false);
}

// AFrom and ATo are 1-based, and 0 means the first or last page: with 12 pages, 0/0 prints 1-12
// and 3/20 prints 3-12. Full page puts the painter's origin at the paper corner, so the report's
// own margins are the only ones. PrintReport clamps the range further.
bool TfraReportPreviewer::PrintOn(QPrinter& APrinter, int AFrom, int ATo) {
    if (!FLayout)
        return false;
    const int count = int(FLayout->Pages().size());
    const int from = AFrom > 0 ? AFrom : 1;
    const int to = ATo > 0 ? std::min(ATo, count) : count;
    APrinter.setFullPage(true);
    if (!FRedacting)
        return PrintReport(*FLayout, APrinter, {}, from, to);
    // The pictures go one at a time; meanwhile the window shows the progress and takes nothing.
    QWidget* host = window();
    const int shown = FPanels->currentIndex();
    FProgressBar->setValue(0);
    FPanels->setCurrentWidget(pnlProgress);
    repaint();
    host->setEnabled(false);
    const bool printed = FRedactor->PrintRange(APrinter, from - 1, to - 1);
    host->setEnabled(true);
    FPanels->setCurrentIndex(shown);
    return printed;
}

// With no installed printer it warns and clears FWasPrinted. Otherwise FWasPrinted is only ever
// set, after a print that succeeds. All Pages leaves from and to at 0, which PrintOn reads as the
// whole report. Current Page is offered only while redacting.
void TfraReportPreviewer::print() {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        Prompts().warning(QStringLiteral("An installed printer was not detected.\n\rA printer "
                                         "must be installed to view or print reports."));
        FWasPrinted = false;
        return;
    }
    if (!FLayout || FLayout->Pages().isEmpty())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    const int count = int(FLayout->Pages().size());
    dialog.setMinMax(1, count);
    dialog.setFromTo(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, FRedacting);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = FPage + 1;
    }
    if (PrintOn(printer, from, to))
        FWasPrinted = true;
}

// EnsureWritable raises EVqError before the writer is made, so an unwritable path is reported
// rather than ignored. While redacting, the file gets the redactor's page pictures at
// TVqRedactor::Dpi instead of the laid-out report.
void TfraReportPreviewer::SaveAsPdf(const QString& AFileName) {
    if (!FLayout)
        return;
    EnsureWritable(AFileName);
    QPdfWriter writer(AFileName);
    writer.setCreator(QStringLiteral("Pawn Transactions"));
    if (FRedacting) {
        // Pictures: what is covered is gone from the file, not merely hidden.
        writer.setResolution(TVqRedactor::Dpi);
        FRedactor->Print(writer);
    } else {
        PrintReport(*FLayout, writer);
    }
}

// An empty name means the dialog was cancelled. Only EVqError is caught and shown as a message;
// any other exception passes on to the caller.
void TfraReportPreviewer::savePdf() {
    const QString file =
        Prompts().saveFile(QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf)"),
                           QStringLiteral("Report.pdf"));
    if (file.isEmpty())
        return;
    try {
        SaveAsPdf(file);
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
}
