/*
 * Shows the signed-in user's saved searches for this program in a sorted, single-selection list
 * and keeps that list in step with the SavedSearches rows that one query reads and writes. Saving,
 * deleting and renaming all change rows through that query, and saving and deleting first rebuild
 * the list from it so they see rows other clients changed. Each list entry owns a copy of its
 * search's state text, summary and row key, and the key, not the row or the caption, ties an entry
 * to its row. A name typed in place passes through a delegate that asks RenameEntry before the
 * caption changes. The list stays empty until both a connection and a personnel number are set.
 */
#include "fraSavedSearches.h"

#include "VqPrompts.h"
#include "VqSchema.h"
#include "VqUniqueID.h"
#include "dmAccess.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A list entry: its caption is the search's name, and it owns what the search holds.
class TSavedSearchEntry : public QListWidgetItem {
public:
    TSavedSearchEntry(const QString& ACaption, const TVqSavedSearch& ASearch)
        : QListWidgetItem(ACaption), Search(ASearch) {}

    // Names sort as people read them, letter case aside.
    bool operator<(const QListWidgetItem& AOther) const override {
        // Ties are broken case-sensitively, so two names that differ only in case still get a
        // fixed order: "alpha" against "Alpha" compares equal when case is ignored, and then
        // "Alpha" sorts first because 'A' comes before 'a'.
        const int order = text().compare(AOther.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < AOther.text();
    }

    // A const copy taken when the entry is created. A rename changes only the caption, so this
    // still holds the row's state, summary and key.
    const TVqSavedSearch Search;
};

// Every item in lvSavedSearches is created by AddEntry as a TSavedSearchEntry, which is what lets
// this unchecked downcast hold.
const TVqSavedSearch& SearchOf(const QListWidgetItem* AEntry) {
    return static_cast<const TSavedSearchEntry*>(AEntry)->Search;
}

// The longest name the SavedSearches table holds. The site's tables are made from the
// program's own declaration, which therefore knows the width on every engine.
int SearchNameLength() {
    // Worked out on the first call and kept for the run. 0 means the table or column was not
    // found, and callers then apply no length limit.
    static const int length = [] {
        if (const TVqTableDecl* table =
                TVqSchema::Current().FindTable(QStringLiteral("SavedSearches")))
            for (const TVqColumnDecl& column : table->Columns)
                if (column.Name.compare(QStringLiteral("SearchName"), Qt::CaseInsensitive) == 0)
                    return column.Size;
        return 0;
    }();
    return length;
}

// Hands a name typed in place to a rule that may refuse it, so a refused name never reaches the
// entry and the old caption stays. The editor takes no more characters than a name may have.
class TEntryNameDelegate : public QStyledItemDelegate {
public:
    using TRenameRule = std::function<bool(int ARow, const QString& ANewName)>;

    TEntryNameDelegate(QObject* AParent, TRenameRule ARule)
        : QStyledItemDelegate(AParent), FRule(std::move(ARule)) {}

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override {
        // Only a line editor gets the limit. With no known width (0), the editor takes text of any
        // length.
        QWidget* editor = QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && SearchNameLength() > 0)
            edit->setMaxLength(SearchNameLength());
        return editor;
    }

    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override {
        // The editor's user property is the text that a QLineEdit holds, read before the base
        // class would write it. When the rule returns false, the model keeps the old caption and
        // the edit simply ends.
        const QString name = AEditor->metaObject()->userProperty().read(AEditor).toString();
        if (FRule(AIndex.row(), name))
            QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    }

private:
    TRenameRule FRule;
};

// The summary as a tooltip in a fixed-pitch font, so that its aligned columns line up.
QString SummaryToolTip(const QString& ASummary) {
    // The system fixed-pitch family, escaped because it goes inside the style attribute.
    const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QString lines = ASummary;
    // CR LF pairs become single line feeds before the text goes into the pre block.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QStringLiteral("<pre style=\"font-family: '%1'\">%2</pre>")
        .arg(family.toHtmlEscaped(), lines.toHtmlEscaped());
}

} // namespace

// Delegates to the three-argument form with a fresh key from NewUniqueKey.
TVqSavedSearch::TVqSavedSearch(const QString& AStateStr, const QString& ASummary)
    : TVqSavedSearch(AStateStr, ASummary, NewUniqueKey()) {}

TVqSavedSearch::TVqSavedSearch(const QString& AStateStr, const QString& ASummary,
                               const QString& AUniqueKey)
    : StateStr(AStateStr), Summary(ASummary), UniqueKey(AUniqueKey) {}

// Builds the widgets, menu and timer before touching the database, because SetConnection and
// UseSignedInUser fill lvSavedSearches and so need it in place.
TfraSavedSearches::TfraSavedSearches(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("fraSavedSearches"));
    qrySavedSearches.setObjectName(QStringLiteral("qrySavedSearches"));
    // LoadSearchList fills both parameters. The list's own sort, not ORDER BY, decides the order
    // shown.
    qrySavedSearches.SetSQLText(
        QStringLiteral("SELECT UniqueKey, ProgramName, PerNo, SearchName, SearchState, "
                       "SearchSummary FROM SavedSearches WHERE ProgramName = :ProgramName AND "
                       "PerNo = :PerNo ORDER BY SearchName"));

    gbSavedSearches = new QGroupBox(QStringLiteral("Saved Searches"), this);
    gbSavedSearches->setObjectName(QStringLiteral("gbSavedSearches"));
    lvSavedSearches = new QListWidget(gbSavedSearches);
    lvSavedSearches->setObjectName(QStringLiteral("lvSavedSearches"));
    lvSavedSearches->setSortingEnabled(true);
    lvSavedSearches->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a click on the entry that is already selected, or on the platform's edit
    // key, so a first click only selects.
    lvSavedSearches->setEditTriggers(QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::EditKeyPressed);
    lvSavedSearches->setItemDelegate(
        new TEntryNameDelegate(lvSavedSearches, [this](int ARow, const QString& ANewName) {
            return RenameEntry(lvSavedSearches->item(ARow), ANewName);
        }));
    // Double click or Enter, as the platform activates an item.
    connect(lvSavedSearches, &QListWidget::itemActivated, this,
            &TfraSavedSearches::miSavedSearchOpenClick);
    auto* box = new QVBoxLayout(gbSavedSearches);
    box->addWidget(lvSavedSearches);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gbSavedSearches);

    pmSavedSearches = new QMenu(this);
    pmSavedSearches->setObjectName(QStringLiteral("pmSavedSearches"));
    // Each row binds a member action pointer by reference, so the loop below can create the action
    // and store it in that member.
    const struct {
        QAction*& Action;
        const char* Name;
        const char* Caption;
        void (TfraSavedSearches::*Handler)();
    } items[] = {
        {miSavedSearchOpen, "miSavedSearchOpen", "Open",
         &TfraSavedSearches::miSavedSearchOpenClick},
        {miSavedSearchDelete, "miSavedSearchDelete", "Delete",
         &TfraSavedSearches::miSavedSearchDeleteClick},
        {miSavedSearchRename, "miSavedSearchRename", "Rename...",
         &TfraSavedSearches::miSavedSearchRenameClick},
        {miRefreshSearches, "miRefreshSearches", "Refresh", &TfraSavedSearches::RefreshSavedList},
    };
    for (const auto& item : items) {
        item.Action = pmSavedSearches->addAction(QLatin1String(item.Caption));
        item.Action->setObjectName(QLatin1String(item.Name));
        connect(item.Action, &QAction::triggered, this, item.Handler);
    }
    // Open is the menu's default action and matches what activation does.
    pmSavedSearches->setDefaultAction(miSavedSearchOpen);
    lvSavedSearches->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvSavedSearches, &QWidget::customContextMenuRequested, this, [this](QPoint APos) {
        // The request position is in viewport coordinates, so it is mapped from the viewport and
        // not from the list.
        pmSavedSearches->popup(lvSavedSearches->viewport()->mapToGlobal(APos));
    });

    // Single-shot and restarted by each rename, so several quick renames give one scroll, 100 ms
    // after the last.
    FMakeVisibleTimer.setSingleShot(true);
    FMakeVisibleTimer.setInterval(100);
    connect(&FMakeVisibleTimer, &QTimer::timeout, this, &TfraSavedSearches::ScrollSelectedIntoView);
    // Starts the list white on black.
    SetUseWindowsFontsAndColors(false);
    // The executable's name without its last extension, upper-cased: a file "Reports.v2.exe" gives
    // "REPORTS.V2". It must match the ProgramName stored with each row, or no rows are listed.
    FProgramName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper();

    // A mobile configuration has no personnel database: the list stays empty.
    TdtmAccess* access = dtmAccess();
    if (!access || access->VqConfigInfo.IsMobile())
        return;
    SetConnection(&access->dbEmpMast);
    // The access module keeps its notifications for the run, which may outlive the frame.
    QPointer<TfraSavedSearches> self(this);
    access->AddAfterLoginEvent([self](TdtmAccess* ASender) {
        if (self)
            self->UseSignedInUser(*ASender);
    });
    // A user who is already signed in is taken at once rather than left until the next login
    // event.
    if (!access->UserName().isEmpty())
        UseSignedInUser(*access);
}

TfraSavedSearches::~TfraSavedSearches() = default;

void TfraSavedSearches::UseSignedInUser(TdtmAccess& AAccess) {
    // Turns the login name into the personnel number; SetPerNo then reloads the list.
    SetPerNo(AAccess.GetLoginPERNO(AAccess.UserName()));
}

void TfraSavedSearches::SetProgramName(const QString& AValue) {
    FProgramName = AValue;
    LoadSearchList();
}

void TfraSavedSearches::SetPerNo(const QString& AValue) {
    FPerNo = AValue;
    LoadSearchList();
}

void TfraSavedSearches::SetConnection(TVqSQLDatabase* AValue) {
    // The query is closed before its connection changes, and LoadSearchList opens it again on the
    // new one.
    qrySavedSearches.Close();
    qrySavedSearches.SetConnection(AValue);
    LoadSearchList();
}

void TfraSavedSearches::LoadSearchList() {
    // The list is cleared first, so each early return below leaves it empty rather than showing
    // another user's or program's searches.
    lvSavedSearches->clear();
    qrySavedSearches.Close();
    // Nobody to list searches for until the user is known.
    if (!Connection() || FPerNo.isEmpty())
        return;
    qrySavedSearches.ParamByName(QStringLiteral("ProgramName")).SetValue(FProgramName);
    qrySavedSearches.ParamByName(QStringLiteral("PerNo")).SetValue(FPerNo);
    qrySavedSearches.Open();
    // Each row becomes an entry through AddEntry. Because sorting is enabled, each entry lands in
    // name order as it is added.
    for (qrySavedSearches.First(); !qrySavedSearches.Eof(); qrySavedSearches.Next()) {
        const auto field = [this](const char* AName) {
            return qrySavedSearches.FieldByName(QLatin1String(AName))->AsString();
        };
        AddEntry(field("SearchName"),
                 TVqSavedSearch(field("SearchState"), field("SearchSummary"), field("UniqueKey")));
    }
}

void TfraSavedSearches::RefreshSavedList() {
    // Row and key are taken before LoadSearchList runs, because clearing the list deletes the
    // selected item.
    const QListWidgetItem* selected = SelectedEntry();
    const int index = selected ? lvSavedSearches->row(selected) : -1;
    const QString key = selected ? SearchOf(selected).UniqueKey : QString();
    LoadSearchList();
    // The same search when it is still there, else whatever took its place.
    QListWidgetItem* entry = EntryWithKey(key);
    // Falls back to the same row, clamped to the last: with row 4 selected and the list now three
    // long, row 2 is chosen.
    if (!entry && index >= 0 && lvSavedSearches->count() > 0)
        entry = lvSavedSearches->item(qMin(index, lvSavedSearches->count() - 1));
    if (!entry)
        return;
    lvSavedSearches->setCurrentItem(entry);
    ScrollSelectedIntoView();
}

QListWidgetItem* TfraSavedSearches::AddEntry(const QString& ACaption,
                                             const TVqSavedSearch& ASearch) {
    auto* entry = new TSavedSearchEntry(ACaption, ASearch);
    // Marked editable so the delegate's edit triggers apply. The tooltip is set only when there is
    // a summary to show.
    entry->setFlags(entry->flags() | Qt::ItemIsEditable);
    entry->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    if (!ASearch.Summary.isEmpty())
        entry->setToolTip(SummaryToolTip(ASearch.Summary));
    lvSavedSearches->addItem(entry);
    return entry;
}

QListWidgetItem* TfraSavedSearches::SelectedEntry() const {
    // value(0) gives null when nothing is selected. Single selection means there is at most one
    // selected item.
    return lvSavedSearches->selectedItems().value(0);
}

// A linear scan by row key; gives null when no entry has the key.
QListWidgetItem* TfraSavedSearches::EntryWithKey(const QString& AUniqueKey) const {
    for (int i = 0; i < lvSavedSearches->count(); ++i)
        if (SearchOf(lvSavedSearches->item(i)).UniqueKey == AUniqueKey)
            return lvSavedSearches->item(i);
    return nullptr;
}

// AExcept is the entry being renamed, so changing only the case of its own name, from "Search 1"
// to "search 1", is not taken as a clash.
bool TfraSavedSearches::CaptionTaken(const QString& ACaption,
                                     const QListWidgetItem* AExcept) const {
    for (int i = 0; i < lvSavedSearches->count(); ++i) {
        const QListWidgetItem* entry = lvSavedSearches->item(i);
        if (entry != AExcept && entry->text().compare(ACaption, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TfraSavedSearches::NewSearchName() const {
    // Counts up from 1 and stops at the first free name: with "Search 1" and "search 2" listed, it
    // returns "Search 3". It ends because the list is finite.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Search %1").arg(n);
        if (!CaptionTaken(name))
            return name;
    }
}

void TfraSavedSearches::SaveSearch(const QString& ASearchState, const QString& ASearchSummary) {
    // Reloads first, so names saved by other clients count and the query holds the current rows to
    // append to.
    RefreshSavedList();
    const QString name = NewSearchName();
    // The two-argument constructor gives the search a new key, which is written to the row and
    // kept in the entry.
    const TVqSavedSearch search(ASearchState, ASearchSummary);
    qrySavedSearches.Append();
    const std::pair<const char*, QString> values[] = {
        {"UniqueKey", search.UniqueKey},
        {"ProgramName", FProgramName},
        {"PerNo", FPerNo},
        {"SearchName", name},
        {"SearchState", search.StateStr},
        {"SearchSummary", search.Summary},
    };
    for (const auto& [field, value] : values)
        qrySavedSearches.FieldByName(QLatin1String(field))->SetAsString(value);
    // The entry is added only after the row is posted.
    qrySavedSearches.Post();
    QListWidgetItem* entry = AddEntry(name, search);

    // The user names the search at once, so the list must be on screen and laid out first.
    setVisible(true);
    QCoreApplication::processEvents();
    lvSavedSearches->setCurrentItem(entry);
    lvSavedSearches->scrollToItem(entry);
    // Editing goes through the delegate, so the name the user types is checked by RenameEntry like
    // any other rename.
    lvSavedSearches->editItem(entry);
}

void TfraSavedSearches::miSavedSearchOpenClick() {
    const QListWidgetItem* entry = SelectedEntry();
    // Nothing happens when there is no selection or no handler is set. The host receives only the
    // state text.
    if (entry && FOnOpenSearch)
        FOnOpenSearch(SearchOf(entry).StateStr);
}

void TfraSavedSearches::miSavedSearchDeleteClick() {
    const QListWidgetItem* selected = SelectedEntry();
    // The key is read before RefreshSavedList, which deletes every item, the selected one
    // included.
    const QString key = selected ? SearchOf(selected).UniqueKey : QString();
    RefreshSavedList();
    if (key.isEmpty())
        return;
    // By key: another client may have deleted the row, and then nothing else may go with it.
    if (qrySavedSearches.Locate(QStringLiteral("UniqueKey"), {key}))
        qrySavedSearches.Delete();
    // Deleting the item removes it from the list. When the row was already gone, the refresh left
    // no entry with this key, and deleting null does nothing.
    delete EntryWithKey(key);
}

void TfraSavedSearches::miSavedSearchRenameClick() {
    // Starts the same in-place edit that the delegate checks.
    if (QListWidgetItem* entry = SelectedEntry())
        lvSavedSearches->editItem(entry);
}

bool TfraSavedSearches::RenameEntry(QListWidgetItem* AItem, const QString& ANewName) {
    // The name box stops at this length; a name that gets past it some other way must not
    // reach the database, which refuses it on one engine and keeps it on the other.
    if (const int length = SearchNameLength(); length > 0 && ANewName.size() > length) {
        Prompts().error(QStringLiteral("A search name can be at most %1 characters long.\r\n"
                                       "Specify a shorter search name.")
                            .arg(length));
        return false;
    }
    if (CaptionTaken(ANewName, AItem)) {
        Prompts().error(QStringLiteral("A search with the name you specified already exists.\r\n"
                                       "Specify a different search name."));
        return false;
    }
    // The row is found by key among the query's rows. When the row is no longer there, nothing is
    // written, yet true is still returned and the caption changes.
    if (qrySavedSearches.Locate(QStringLiteral("UniqueKey"), {SearchOf(AItem).UniqueKey})) {
        qrySavedSearches.Edit();
        qrySavedSearches.FieldByName(QStringLiteral("SearchName"))->SetAsString(ANewName);
        qrySavedSearches.Post();
    }
    // Scrolls 100 ms later, once the sorted list has moved the renamed entry. Returning true lets
    // the delegate write the new caption.
    FMakeVisibleTimer.start();
    return true;
}

void TfraSavedSearches::ScrollSelectedIntoView() {
    if (QListWidgetItem* entry = SelectedEntry())
        lvSavedSearches->scrollToItem(entry);
}

void TfraSavedSearches::setVisible(bool AVisible) {
    QWidget::setVisible(AVisible);
    // The splitter hides a hidden pane's handle and gives the pane its width back on return.
    if (QWidget* pane = SplitterPane(); pane && pane != this)
        pane->setVisible(AVisible);
    // The caption names what the next click will do.
    if (FShowHideSavedSearchesMenuItem)
        FShowHideSavedSearchesMenuItem->setText(AVisible ? QStringLiteral("Hide Saved Sea&rches")
                                                         : QStringLiteral("Show Saved Sea&rches"));
}

QSplitter* TfraSavedSearches::SavedSearchesSplitter() const {
    return FSavedSearchesSplitter;
}

void TfraSavedSearches::SetSavedSearchesSplitter(QSplitter* AValue) {
    FSavedSearchesSplitter = AValue;
}

// Walks up from the frame to the widget whose parent is the splitter. For a frame inside a panel
// that sits in the splitter, that panel is returned; a frame that is a direct child returns
// itself.
QWidget* TfraSavedSearches::SplitterPane() {
    if (!FSavedSearchesSplitter)
        return nullptr;
    for (QWidget* widget = this; widget; widget = widget->parentWidget())
        if (widget->parentWidget() == FSavedSearchesSplitter)
            return widget;
    return nullptr;
}

void TfraSavedSearches::SetShowHideSavedSearchesMenuItem(QAction* AValue) {
    // Drops the link to any previous action, so that action no longer toggles the frame.
    disconnect(FMenuItemConnection);
    FShowHideSavedSearchesMenuItem = AValue;
    // A click flips visibility through the overridden setVisible, so the pane and the caption
    // follow.
    if (AValue)
        FMenuItemConnection =
            connect(AValue, &QAction::triggered, this, [this] { setVisible(isHidden()); });
}

void TfraSavedSearches::SetUseWindowsFontsAndColors(bool AValue) {
    FUseWindowsFontsAndColors = AValue;
    // An empty palette lets the list follow its parent's colours.
    QPalette palette;
    if (!AValue) {
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::white);
    }
    lvSavedSearches->setPalette(palette);
}
