/*
 * Shows a compiled help file in a window with a contents tree, a filterable keyword list and a
 * page view. The browser owns the opened help file and serves pages and images from it for URLs of
 * the chm scheme. At construction the window reads the contents and index sitemaps through that
 * file and stores each entry's page path in an item role. It opens a page by turning that path
 * into a chm URL. Link clicks, Back and Forward go through the browser, and each change of its
 * source selects the matching contents entry.
 */
#include "fmHelpViewer.h"

#include "VqChmFile.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// Pages of the help file are addressed as URLs of this scheme, for example chm:/html/intro.htm,
// whose path is the path inside the file.
const QString kScheme = QStringLiteral("chm");
// Item role that holds an entry's page path inside the help file.
constexpr int kLocalRole = Qt::UserRole;
} // namespace

TVqChmBrowser::TVqChmBrowser(std::unique_ptr<TVqChmFile> AChmFile, QWidget* AParent)
    : QTextBrowser(AParent), FChmFile(std::move(AChmFile)) {
    // Links are followed by the window, which decides what may leave the help file.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

TVqChmBrowser::~TVqChmBrowser() = default;

QVariant TVqChmBrowser::loadResource(int, const QUrl& AName) {
    // Relative names, such as an image referenced by the page, are resolved against the page
    // shown, so they map to a path inside the help file.
    const QUrl url = AName.isRelative() ? source().resolved(AName) : AName;
    // Any other scheme yields an empty result, so nothing outside the help file is loaded.
    if (url.scheme() != kScheme)
        return {};
    // Fully decoded, so an escaped name such as my%20page.htm is read as "my page.htm". A missing
    // object gives a null value, leaving the resource absent.
    const QByteArray content = FChmFile->Read(url.path(QUrl::FullyDecoded));
    return content.isEmpty() ? QVariant() : QVariant(content);
}

TfrmHelpViewer::TfrmHelpViewer(std::unique_ptr<TVqChmFile> AChmFile, QWidget* AOwner)
    : TKdvThemeForm(AOwner) {
    setObjectName(QStringLiteral("frmHelpViewer"));
    // The window frees itself on close, and with it the browser and the help file the browser
    // owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);

    tvContents = new QTreeWidget(this);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setHeaderHidden(true);
    edtIndex = new QLineEdit(this);
    edtIndex->setObjectName(QStringLiteral("edtIndex"));
    edtIndex->setPlaceholderText(QStringLiteral("Type a keyword"));
    edtIndex->setClearButtonEnabled(true);
    lstIndex = new QListWidget(this);
    lstIndex->setObjectName(QStringLiteral("lstIndex"));
    txtPage = new TVqChmBrowser(std::move(AChmFile), this);
    txtPage->setObjectName(QStringLiteral("txtPage"));

    actBack = new QAction(QStringLiteral("&Back"), this);
    actBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    actBack->setEnabled(false);
    actForward = new QAction(QStringLiteral("&Forward"), this);
    actForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    actForward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    // Each action is added to the window so its shortcut works wherever the focus is, and it is
    // mirrored by a text-only button.
    for (QAction* action : {actBack, actForward}) {
        addAction(action);
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The shortcuts serve the keyboard; Tab goes between the lists and the page only.
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* contentsLabel = new QLabel(QStringLiteral("&Contents"), this);
    contentsLabel->setBuddy(tvContents);
    auto* indexLabel = new QLabel(QStringLiteral("&Index"), this);
    indexLabel->setBuddy(edtIndex);
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(contentsLabel);
    sideLayout->addWidget(tvContents, 3);
    sideLayout->addWidget(indexLabel);
    sideLayout->addWidget(edtIndex);
    sideLayout->addWidget(lstIndex, 2);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(txtPage);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 740});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);
    setTabOrder(tvContents, edtIndex);
    setTabOrder(edtIndex, lstIndex);
    setTabOrder(lstIndex, txtPage);
    resize(1000, 700);

    connect(actBack, &QAction::triggered, txtPage, &QTextBrowser::backward);
    connect(actForward, &QAction::triggered, txtPage, &QTextBrowser::forward);
    // Back and Forward follow the browser's history. They stay disabled until there is somewhere
    // to go.
    connect(txtPage, &QTextBrowser::backwardAvailable, actBack, &QAction::setEnabled);
    connect(txtPage, &QTextBrowser::forwardAvailable, actForward, &QAction::setEnabled);
    connect(txtPage, &QTextBrowser::anchorClicked, this, &TfrmHelpViewer::FollowLink);
    connect(txtPage, &QTextBrowser::sourceChanged, this, &TfrmHelpViewer::SelectContentsOf);
    // Both activation and a single click open an entry.
    connect(tvContents, &QTreeWidget::itemActivated, this, &TfrmHelpViewer::OpenContentsEntry);
    connect(tvContents, &QTreeWidget::itemClicked, this, &TfrmHelpViewer::OpenContentsEntry);
    connect(edtIndex, &QLineEdit::textChanged, this, &TfrmHelpViewer::FilterIndex);
    // Enter in the keyword field opens the list's current item, which FilterIndex sets to the
    // first match.
    connect(edtIndex, &QLineEdit::returnPressed, this,
            [this] { OpenIndexEntry(lstIndex->currentItem()); });
    connect(lstIndex, &QListWidget::itemActivated, this, &TfrmHelpViewer::OpenIndexEntry);
    connect(lstIndex, &QListWidget::itemClicked, this, &TfrmHelpViewer::OpenIndexEntry);

    FillContents();
    FillIndex();
    // The title is the recorded one, else the first contents entry's, else "Help". The first entry
    // is then opened as the start page.
    QTreeWidgetItem* first = tvContents->topLevelItem(0);
    setWindowTitle(!txtPage->ChmFile().Title().isEmpty() ? txtPage->ChmFile().Title()
                   : first                               ? first->text(0)
                                                         : QStringLiteral("Help"));
    if (first)
        OpenContentsEntry(first);
}

TfrmHelpViewer* TfrmHelpViewer::Open(QWidget* AOwner, const QString& AChmFile) {
    // The caller does not own the window, which deletes itself on close. An EVqError from opening
    // the help file is thrown before any window exists.
    auto* window = new TfrmHelpViewer(std::make_unique<TVqChmFile>(AChmFile), AOwner);
    window->show();
    return window;
}

QUrl TfrmHelpViewer::PageUrl(const QString& APage) {
    // Example: html/a.htm and /html/a.htm both become chm:/html/a.htm.
    return QUrl(kScheme + QStringLiteral(":/")).resolved(QUrl(APage));
}

void TfrmHelpViewer::FillContents() {
    QList<QTreeWidgetItem*> parents;
    const TVqChmFile& chm = txtPage->ChmFile();
    for (const TVqSitemapEntry& entry : ParseSitemap(chm.Read(chm.ContentsFile()))) {
        // parents holds the chain of items down to the last one added, one per level. A deeper
        // level is clamped to that chain, so a jump from level 0 to 3 nests only one level down.
        // Example: levels 0, 1, 1, 0 give a root with two children, then a second root.
        const int level = std::min<int>(entry.Level, parents.size());
        parents.resize(level);
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(tvContents)
                                       : new QTreeWidgetItem(parents.last());
        item->setText(0, entry.Name);
        item->setData(0, kLocalRole, entry.Local);
        parents.append(item);
    }
    tvContents->expandAll();
}

// The keywords of the index, or the titles of the pages when the file has no index.
void TfrmHelpViewer::FillIndex() {
    const TVqChmFile& chm = txtPage->ChmFile();
    QList<TVqSitemapEntry> entries = ParseSitemap(chm.Read(chm.IndexFile()));
    // Without a recorded or found index sitemap, every page with a nonempty title becomes an entry
    // that points to itself.
    if (chm.IndexFile().isEmpty())
        for (const QString& page : chm.Pages())
            if (const QString title = HtmlTitle(chm.Read(page)); !title.isEmpty())
                entries.append({title, page, 0});
    for (const TVqSitemapEntry& entry : entries) {
        // Entries with no page are not listed, since they could open nothing.
        if (entry.Local.isEmpty())
            continue;
        auto* item = new QListWidgetItem(entry.Name, lstIndex);
        item->setData(kLocalRole, entry.Local);
    }
    lstIndex->sortItems();
    lstIndex->setCurrentRow(0);
}

void TfrmHelpViewer::FilterIndex(const QString& AText) {
    const QString text = AText.trimmed();
    QListWidgetItem* firstShown = nullptr;
    for (int row = 0; row < lstIndex->count(); ++row) {
        QListWidgetItem* item = lstIndex->item(row);
        // An empty or blank filter matches every item, which shows the whole list again.
        const bool shown = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    // With no match the current item is cleared, so Enter then opens nothing.
    lstIndex->setCurrentItem(firstShown);
}

void TfrmHelpViewer::OpenIndexEntry(QListWidgetItem* AItem) {
    // Hidden items are skipped, so Enter cannot open an entry the filter hid.
    if (AItem && !AItem->isHidden())
        txtPage->setSource(PageUrl(AItem->data(kLocalRole).toString()));
}

void TfrmHelpViewer::OpenContentsEntry(QTreeWidgetItem* AItem) {
    // Entries without a page, such as section headings, only select the item.
    if (const QString local = AItem ? AItem->data(0, kLocalRole).toString() : QString();
        !local.isEmpty())
        txtPage->setSource(PageUrl(local));
}

// Pages of the help file are shown here; web pages go to the desktop's browser; nothing else
// (files, mail, programs) is opened from a help page.
void TfrmHelpViewer::FollowLink(const QUrl& AUrl) {
    // Resolved against the page shown, so relative links and anchors on the same page stay within
    // the help file.
    const QUrl url = txtPage->source().resolved(AUrl);
    if (url.scheme() == kScheme)
        txtPage->setSource(url);
    else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

// The contents entry of the page shown is selected, so that Back and links keep the tree in step.
void TfrmHelpViewer::SelectContentsOf(const QUrl& AUrl) {
    const QString page = AUrl.adjusted(QUrl::RemoveFragment).path();
    // Pages compare without their fragment and without regard to case, as paths in the file do.
    // The first matching entry wins; with no match, the selection stays as it was.
    for (QTreeWidgetItemIterator it(tvContents); *it; ++it)
        if (PageUrl((*it)->data(0, kLocalRole).toString())
                .adjusted(QUrl::RemoveFragment)
                .path()
                .compare(page, Qt::CaseInsensitive) == 0)
            return tvContents->setCurrentItem(*it);
}
