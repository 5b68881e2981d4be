/*
 * Provides the base search frame that derived frames fill with category tabs: a tab widget with a
 * hidden advanced tab showing the filter summary, and a panel with the result count and Search,
 * Clear and Save buttons driven by actions on F8, F10 and F9. A search passes from the controls
 * into the filter list, runs the filter on the query, shows the filters back in the controls and
 * updates the count. Outside advanced mode a tab change resets every filter, so only the current
 * tab's criteria apply. The search state is one text: the page digit, the mode digit and the
 * filter list's state, which SetSearchString restores while FChangingPage holds off the
 * page-change handler.
 */
#include "fraRMSSearch.h"

#include "VqBusyCursor.h"
#include "VqPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The action is added to the frame so its shortcut works; WindowShortcut makes the key work
// anywhere in the frame's window.
QAction* shortcutAction(QWidget* AParent, const char* AName, const QString& AText, Qt::Key AKey) {
    auto* a = new QAction(AText, AParent);
    a->setObjectName(QLatin1String(AName));
    a->setShortcut(QKeySequence(AKey));
    a->setShortcutContext(Qt::WindowShortcut);
    AParent->addAction(a);
    return a;
}

QPushButton* button(QWidget* AParent, const char* AName, const QString& AText, QAction* AAction) {
    auto* b = new QPushButton(AText, AParent);
    b->setObjectName(QLatin1String(AName));
    // A button that is neither default nor auto-default ignores Enter, so the key reaches
    // keyPressEvent and runs the Search action instead.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, AAction, &QAction::trigger);
    QObject::connect(AAction, &QAction::changed, b,
                     [b, AAction] { b->setEnabled(AAction->isEnabled()); });
    return b;
}
} // namespace

TfraRMSSearch::TfraRMSSearch(QWidget* AParent) : QWidget(AParent) {
    actApply = shortcutAction(this, "actApply", QStringLiteral("&Search"), Qt::Key_F8);
    actClearAll = shortcutAction(this, "actClearAll", QStringLiteral("&Clear"), Qt::Key_F10);
    actSave = shortcutAction(this, "actSave", QStringLiteral("Save Sea&rch"), Qt::Key_F9);
    connect(actApply, &QAction::triggered, this, &TfraRMSSearch::ApplySearch);
    connect(actClearAll, &QAction::triggered, this, &TfraRMSSearch::ClearAll);
    connect(actSave, &QAction::triggered, this, &TfraRMSSearch::SaveSearch);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    lblCount = new QLabel(QStringLiteral("Count:"), panel);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblResultCount = new QLabel(QStringLiteral("0"), panel);
    lblResultCount->setObjectName(QStringLiteral("lblResultCount"));
    btnClearAll = button(panel, "btnClearAll", QStringLiteral("Clear (F10)"), actClearAll);
    btnApply = button(panel, "btnApply", QStringLiteral("Search (F8)"), actApply);
    btnSave = button(panel, "btnSave", QStringLiteral("Save Search (F9)"), actSave);
    ckAdvancedSearchEnabled = new QCheckBox(QStringLiteral("Adv Search"), panel);
    ckAdvancedSearchEnabled->setObjectName(QStringLiteral("ckAdvancedSearchEnabled"));
    ckAdvancedSearchEnabled->setToolTip(QStringLiteral("Advanced Search"));
    connect(ckAdvancedSearchEnabled, &QCheckBox::clicked, this,
            [this](bool AChecked) { SetAdvancedSearchEnabled(AChecked); });
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lblCount, lblResultCount})
        panelLayout->addWidget(w);
    panelLayout->addStretch();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ckAdvancedSearchEnabled, btnClearAll, btnApply, btnSave})
        panelLayout->addWidget(w);

    pcSearch = new QTabWidget(this);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));
    tsAdvancedSearch = new QWidget;
    tsAdvancedSearch->setObjectName(QStringLiteral("tsAdvancedSearch"));
    mmSummary = new QPlainTextEdit(tsAdvancedSearch);
    mmSummary->setObjectName(QStringLiteral("mmSummary"));
    mmSummary->setReadOnly(true);
    mmSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmSummary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    (new QVBoxLayout(tsAdvancedSearch))->addWidget(mmSummary);
    pcSearch->addTab(tsAdvancedSearch, QStringLiteral("Advanced (&9)"));
    // The advanced tab is still the only tab, index 0; it stays hidden until advanced mode is
    // switched on.
    pcSearch->setTabVisible(0, false);
    connect(pcSearch, &QTabWidget::currentChanged, this, &TfraRMSSearch::pcSearchChange);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pcSearch, 1);
    layout->addWidget(panel);
}

TfraRMSSearch::~TfraRMSSearch() {
    DisconnectHandlers();
}

// findChildren reaches every descendant, so connections made to this frame from any child, and
// this frame's event filter on the pawn-number edit, are all cut.
void TfraRMSSearch::DisconnectHandlers() {
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

QSize TfraRMSSearch::sizeHint() const {
    // The tab widget's own hint leaves most of a scrolling tab bar out.
    QSize hint = QWidget::sizeHint();
    const QMargins margins = layout()->contentsMargins();
    // Example: a tab bar 600 wide, a frame width of 2 on each side and margins of 2 and 2 give a
    // width of at least 608.
    const int frame = 2 * pcSearch->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    hint.setWidth(std::max(hint.width(), pcSearch->tabBar()->sizeHint().width() + frame +
                                             margins.left() + margins.right()));
    return hint;
}

void TfraRMSSearch::AddSearchPage(QWidget* APage, const QString& ACaption) {
    // Category pages come before the advanced page, which stays last.
    QSignalBlocker block(pcSearch);
    // Inserting can change the current tab; the blocker keeps pcSearchChange from running while
    // the derived frame is still building its pages.
    pcSearch->insertTab(pcSearch->indexOf(tsAdvancedSearch), APage, ACaption);
}

void TfraRMSSearch::keyPressEvent(QKeyEvent* AEvent) {
    // Enter anywhere in the frame searches, as a default button would.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        actApply->trigger();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TfraRMSSearch::ApplySearch() {
    // Moving the focus to the button ends editing in the focused control, and processing events
    // lets those leave handlers fill their filters before the search reads them.
    btnApply->setFocus();
    QApplication::processEvents();
    PrepareSearch();
    if (ExecuteSearch())
        DoSearchComplete();
}

bool TfraRMSSearch::ExecuteSearch() {
    FBinder.UpdateAllFromControls(FFilterList);
    if (FAdvancedSearchEnabled) {
        // In advanced mode the tab change does not reset the filters; the summary is painted
        // before a query that may take time.
        pcSearch->setCurrentWidget(tsAdvancedSearch);
        RefreshSummary();
        QApplication::processEvents();
    }
    // The busy cursor lasts until the method returns, on both the failure and the success path.
    TVqBusyCursor busy;
    try {
        FFilterList.ApplyFilter();
    } catch (const EInvalidSearchValue& e) {
        Prompts().warning(e.Message());
        return false;
    }
    FBinder.UpdateAllControls(FFilterList);
    FFilterList.SetModified(false);
    lblResultCount->clear();
    UpdateResultCountDisplay(true);
    return true;
}

void TfraRMSSearch::DoSearchComplete() {
    if (FOnSearchComplete)
        FOnSearchComplete();
}

void TfraRMSSearch::UpdateResultCountDisplay(bool ShowWarning) {
    const int count = DataSet() && DataSet()->Active() ? DataSet()->RecordCount() : 0;
    const int limit = FFilterList.ResultsLimit();
    // A limit of 0 or less means no limit; with a limit of 500, a count of 500 turns the counter
    // red and, when asked, warns the user.
    const bool atLimit = limit > 0 && count >= limit;
    lblResultCount->setText(QString::number(count));
    QPalette palette = lblResultCount->palette();
    palette.setColor(QPalette::WindowText,
                     atLimit ? QColor(Qt::red)
                             : QApplication::palette().color(QPalette::WindowText));
    lblResultCount->setPalette(palette);
    if (atLimit && ShowWarning)
        Prompts().warning(QStringLiteral("Requested search was limited to the first %1 matches.\n\t"
                                         "     Please be more specific.")
                              .arg(limit));
}

void TfraRMSSearch::ClearSearchResults() {
    FFilterList.OpenEmptyDataSet();
    UpdateResultCountDisplay(false);
}

void TfraRMSSearch::pcSearchChange(int AIndex) {
    // Set while SetSearchString changes the page, which runs this handler itself once the mode is
    // restored.
    if (FChangingPage)
        return;
    FBinder.UpdateAllFromControls(FFilterList);
    // Without advanced mode a new tab starts clean: every filter is switched off and emptied.
    if (!FAdvancedSearchEnabled) {
        FFilterList.SetEnabled(false);
        FBinder.SetAllEnabledCheckBoxToDefault(FFilterList, true);
        FFilterList.ResetAllValues({ftFilter});
    }
    // The filter group is looked up by the tab's index; a group left off gets its default enabling
    // back.
    if (!FFilterList.GetGroupsEnabled({AIndex}))
        FFilterList.SetGroupsEnabledToDefault({AIndex});
    FBinder.UpdateAllControls(FFilterList);
    if (pcSearch->currentWidget() == tsAdvancedSearch)
        RefreshSummary();
    FocusFirstSearchField();
}

void TfraRMSSearch::SetAdvancedSearchEnabled(bool AValue) {
    FAdvancedSearchEnabled = AValue;
    // setChecked does not emit clicked, so this does not call itself again.
    ckAdvancedSearchEnabled->setChecked(AValue);
    if (!AValue)
        FFilterList.ResetAllValues({ftFilter});
    pcSearch->setTabVisible(pcSearch->indexOf(tsAdvancedSearch), AValue);
    RefreshSummary();
}

void TfraRMSSearch::ClearAll() {
    FFilterList.ResetAllValues({ftFilter});
    FBinder.SetAllEnabledCheckBoxToDefault(FFilterList, true);
    for (int page = 0; page < pcSearch->count(); ++page)
        FFilterList.SetGroupsEnabledToDefault({page});
    FBinder.UpdateAllControls(FFilterList);
    RefreshSummary();
    FocusFirstSearchField();
}

void TfraRMSSearch::RefreshSummary() {
    const QString summary = FFilterList.Summary();
    mmSummary->setPlainText(summary);
    mmSummary->setToolTip(summary);
}

// The first focusable, enabled descendant in the order findChildren returns gets the focus.
void TfraRMSSearch::FocusFirstSearchField() {
    QWidget* page = pcSearch->currentWidget();
    if (!page)
        return;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->isEnabled()) {
            w->setFocus();
            return;
        }
}

QString TfraRMSSearch::SearchString() {
    PrepareSearch();
    FBinder.UpdateAllFromControls(FFilterList);
    const QString summary = FFilterList.Summary();
    int widest = 0;
    // The summary's lines end in CRLF; the CR is no part of a line's width.
    for (const QString& line : QString(summary).remove(u'\r').split(u'\n'))
        widest = std::max(widest, int(line.size()));
    // The tab text without its '&' ends in " (n)", which chop(4) removes: "ID Numbers (&1)"
    // becomes "ID NUMBERS SEARCH", underlined with '=' as wide as the widest summary line.
    QString caption = pcSearch->tabText(pcSearch->currentIndex()).remove(u'&');
    caption.chop(4);
    sSearchSummary =
        caption.toUpper() + QStringLiteral(" SEARCH\n") + QString(widest, u'=') + u'\n' + summary;
    // Example: page 2 outside advanced mode gives "20" followed by the filter list's state text.
    return QString::number(pcSearch->currentIndex()) +
           (FAdvancedSearchEnabled ? QStringLiteral("1") : QStringLiteral("0")) +
           FFilterList.StateStr();
}

void TfraRMSSearch::SetSearchString(const QString& AValue) {
    ClearAll();
    // Only the first character is read as the page; a non-digit gives -1, which leaves the page as
    // it is.
    const int page = AValue.isEmpty() ? 0 : AValue[0].digitValue();
    if (page >= 0 && page < pcSearch->count()) {
        FChangingPage = true;
        pcSearch->setCurrentIndex(page);
        FChangingPage = false;
    }
    SetAdvancedSearchEnabled(AValue.mid(1, 1) == u"1");
    // Run once the mode is known, so the page's filters are reset or kept as the restored mode
    // requires.
    pcSearchChange(pcSearch->currentIndex());
    for (int i = 0; i < FFilterList.Count(); ++i)
        if (QCheckBox* box = FBinder.EnabledCheckBox(*FFilterList.Items(i)))
            box->setChecked(false);
    FFilterList.SetStateStr(AValue);
    FBinder.UpdateAllControls(FFilterList);
    RefreshSummary();
    QApplication::processEvents();
    // Like SearchForPawnNumber, this skips PrepareSearch and the search-complete callback.
    ExecuteSearch();
}

void TfraRMSSearch::SaveSearch() {
    // In advanced mode the advanced tab is made current first, so the saved page index and summary
    // caption refer to it ("ADVANCED SEARCH").
    if (FAdvancedSearchEnabled) {
        pcSearch->setCurrentWidget(tsAdvancedSearch);
        RefreshSummary();
    }
    const QString state = SearchString();
    if (FOnSaveSearch)
        FOnSaveSearch(state, sSearchSummary);
}
