/*
 * Builds the About dialog and lists the modules mapped into the process. LoadedModules reads a
 * maps file line by line, keeps the program and each shared library once, and labels each with a
 * version from moduleVersion. The constructor creates a stack of two pages. Index 0 shows the
 * names, version, configuration file, database access and notices, and is filled anew in each
 * showEvent. Index 1 holds the module list, which ShowFileVersions loads and SortBy orders, with
 * the column and direction kept in the form.
 */
#include "fmAbout.h"

#include "VelqoraCfg.h"
#include "VqApplicationInfo.h"
#include "VqErrors.h"
#include "VqVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Trimmed in showEvent, so the blanks at either end never reach the memo.
const QString Notice1 = QStringLiteral(
    "  This program and the records it shows are for the use of the agency that licensed it "
    "and of its authorised staff only.  ");
// Its line breaks are stripped before display, so the memo wraps the text to its own width.
const QString Notice2 = QStringLiteral(
    "Records of pawn transactions may hold personal data of customers and of victims. \n"
    "Use them for law-enforcement purposes only, and do not pass them on outside the agency \n"
    "except as the law allows.\n");

// The libraries of the site's library folder, as the files they lead to; none without a
// configuration.
QSet<QString> libraryFolderModules() {
    QSet<QString> modules;
    try {
        // An EVqError while reading the configuration leaves the set empty, and library versions
        // then come from file names only.
        const QDir folder(TVelqoraIni().LibPath());
        for (const QFileInfo& entry : folder.entryInfoList({QStringLiteral("*.so*")}, QDir::Files))
            modules.insert(entry.canonicalFilePath());
    } catch (const EVqError&) {
    }
    return modules;
}

// The version the module APath carries: the program's own modules (the running program APath,
// its libraries, those of its library folder AOwnLibraries) the program's, others the one in
// their file name after ".so.", else none.
QString moduleVersion(const QString& APath, const QString& AProgram,
                      const QSet<QString>& AOwnLibraries) {
    const QString name = QFileInfo(APath).fileName();
    // The running program, files whose name starts with the prefix tested here, and the libraries
    // of the library folder all carry the build's own version.
    if (APath == AProgram || name.startsWith(QStringLiteral("libpawn_")) ||
        AOwnLibraries.contains(APath))
        return QStringLiteral(VQ_FILE_VERSION);
    // Example: libfoo.so.1.2 gives 1.2, the text after the four characters of ".so.". The name
    // libfoo.so has no such suffix and gives an empty version.
    const qsizetype so = name.indexOf(QStringLiteral(".so."));
    return so < 0 ? QString() : name.mid(so + 4);
}

// Rows compare by the sort column's text, without regard to case.
class TModuleItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& AOther) const override {
        // An item not yet in a tree compares by its first column.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(AOther.text(column), Qt::CaseInsensitive) < 0;
    }
};

QLabel* caption(const QString& AText, QWidget* AParent) {
    auto* label = new QLabel(AText, AParent);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

QLabel* value(const char* AName, QWidget* AParent) {
    auto* label = new QLabel(AParent);
    label->setObjectName(QLatin1String(AName));
    // Values can be selected with the mouse for copying and wrap when long. The object name lets
    // each label be found by name.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}
} // namespace

QList<TVqModuleInfo> LoadedModules(const QString& AMapsFile) {
    QFile maps(AMapsFile);
    QList<TVqModuleInfo> modules;
    // An unreadable maps file gives an empty list, which ShowFileVersions takes as nothing to
    // show.
    if (!maps.open(QIODevice::ReadOnly))
        return modules;
    QSet<QString> seen;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QSet<QString> ownLibraries = libraryFolderModules();
    // address perms offset device inode path: the path is the sixth field, and may hold blanks.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        // Lines with no slash, such as anonymous mappings or [heap], name no file and are skipped.
        // From the first slash on, the rest of the line is the path, blanks included.
        const qsizetype slash = text.indexOf(u'/');
        if (slash < 0)
            continue;
        const QString path = text.mid(slash).trimmed();
        const QString name = QFileInfo(path).fileName();
        // Only the program and names containing .so are kept. A library mapped in several segments
        // appears on several lines, so seen keeps only its first line. Example: 7f00-7f10 r-xp
        // 00000000 08:01 42 /usr/lib/libz.so.1 gives name libz.so.1, version 1 (for a library not
        // of the program's own) and that path.
        if ((path != program && !name.contains(QStringLiteral(".so"))) || seen.contains(path))
            continue;
        seen.insert(path);
        modules.append({name, moduleVersion(path, program, ownLibraries), path});
    }
    return modules;
}

TfrmAbout::TfrmAbout(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmAbout"));
    FFilename = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    pcAbout = new QStackedWidget(this);
    pcAbout->setObjectName(QStringLiteral("pcAbout"));
    // Page order matters: ShowFileVersions switches to index 1, and the versions page's OK button
    // switches back to index 0.
    pcAbout->addWidget(createAboutPage());
    pcAbout->addWidget(createVersionsPage());
    (new QVBoxLayout(this))->addWidget(pcAbout);
    resize(680, 420);
}

QWidget* TfrmAbout::createAboutPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAbout"));
    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("imgProgram"));
    picture->setPixmap(QIcon(QStringLiteral(":/pawn/images/openticket.png")).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    lblPROGRAM_GROUP = value("lblPROGRAM_GROUP", page);
    lblMODULE_NAME = value("lblMODULE_NAME", page);
    lblVERSION_NO = value("lblVERSION_NO", page);
    pnlParentAppInfo = new QWidget(page);
    pnlParentAppInfo->setObjectName(QStringLiteral("pnlParentAppInfo"));
    lblParentAppInfo = value("lblParentAppInfo", pnlParentAppInfo);
    auto* parent = new QHBoxLayout(pnlParentAppInfo);
    parent->setContentsMargins(0, 0, 0, 0);
    parent->addWidget(caption(QStringLiteral("Parent Application"), pnlParentAppInfo));
    parent->addWidget(lblParentAppInfo, 1);
    lblVelqoraIni = value("lblVelqoraIni", page);
    lblDBAccessTypes = value("lblDBAccessTypes", page);
    auto* grid = new QGridLayout;
    const struct {
        const char* Caption;
        QLabel* Value;
    } rows[] = {{"Program Group", lblPROGRAM_GROUP},
                {"Module", lblMODULE_NAME},
                {"Version", lblVERSION_NO}};
    // Rows are laid out from the table above. The same counter then continues for the parent
    // panel, which spans both columns, and for the lines after it.
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(caption(QLatin1String(r.Caption), page), row, 0);
        grid->addWidget(r.Value, row++, 1);
    }
    grid->addWidget(pnlParentAppInfo, row++, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Configuration File"), page), row, 0);
    grid->addWidget(lblVelqoraIni, row++, 1);
    grid->addWidget(caption(QStringLiteral("Database Access Type"), page), row, 0);
    grid->addWidget(lblDBAccessTypes, row++, 1);
    grid->setColumnStretch(1, 1);
    memNotice1 = new QPlainTextEdit(page);
    memNotice1->setObjectName(QStringLiteral("memNotice1"));
    memNotice2 = new QPlainTextEdit(page);
    memNotice2->setObjectName(QStringLiteral("memNotice2"));
    for (QPlainTextEdit* memo : {memNotice1, memNotice2}) {
        memo->setReadOnly(true);
        memo->setTabChangesFocus(true);
        memo->setMaximumHeight(60);
    }
    btnFileVersions = new QPushButton(QStringLiteral("File &Versions"), page);
    btnFileVersions->setObjectName(QStringLiteral("btnFileVersions"));
    // Not auto-default, so Enter presses OK instead of opening the module list.
    btnFileVersions->setAutoDefault(false);
    connect(btnFileVersions, &QPushButton::clicked, this, &TfrmAbout::ShowFileVersions);
    auto* ok = new QPushButton(QStringLiteral("OK"), page);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFileVersions);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(memNotice1);
    layout->addWidget(memNotice2);
    layout->addLayout(buttons);
    return page;
}

QWidget* TfrmAbout::createVersionsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFileVersions"));
    lvFileVersions = new QTreeWidget(page);
    lvFileVersions->setObjectName(QStringLiteral("lvFileVersions"));
    lvFileVersions->setRootIsDecorated(false);
    lvFileVersions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFileVersions->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Full Path")});
    const int widths[] = {150, 100, 385};
    for (int column = 0; column < 3; ++column)
        lvFileVersions->setColumnWidth(column, widths[column]);
    lvFileVersions->header()->setSectionsClickable(true);
    connect(lvFileVersions->header(), &QHeaderView::sectionClicked, this, &TfrmAbout::SortBy);
    auto* ok = new QPushButton(QStringLiteral("OK"), page);
    ok->setObjectName(QStringLiteral("btnVersionsOK"));
    ok->setDefault(true);
    // Returns to the About page. The list stays filled until the next ShowFileVersions.
    connect(ok, &QPushButton::clicked, this, [this] { pcAbout->setCurrentIndex(0); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lvFileVersions, 1);
    layout->addLayout(buttons);
    return page;
}

void TfrmAbout::SetDatabaseAccess(const QString& AValue) {
    lblDBAccessTypes->setText(AValue);
}

void TfrmAbout::showEvent(QShowEvent* AEvent) {
    const TVqApplicationInfo& info = VqApplicationInfo();
    // Filled on every show rather than in the constructor, so a SetFilename or a changed
    // application info takes effect when the window next appears. Empty names fall back to the
    // build's product name and file description.
    lblPROGRAM_GROUP->setText(info.LongGroupName().isEmpty() ? QStringLiteral(VQ_PRODUCT_NAME)
                                                             : info.LongGroupName());
    const QString module =
        info.LongName().isEmpty() ? QStringLiteral(VQ_FILE_DESCRIPTION) : info.LongName();
    lblMODULE_NAME->setText(module);
    setWindowTitle(QStringLiteral("About ") + module);
    lblVERSION_NO->setText(QFileInfo(FFilename).fileName() + QStringLiteral(" " VQ_FILE_VERSION));
    try {
        lblVelqoraIni->setText(TVelqoraIni().VelqoraIni());
    } catch (const EVqError&) {
        // Without a readable configuration, the line is left empty.
        lblVelqoraIni->clear();
    }
    memNotice1->setPlainText(Notice1.trimmed());
    memNotice2->setPlainText(QString(Notice2).remove(u'\n').remove(u'\r').trimmed());
    // Shown when the window speaks of a library loaded by another program.
    const QString program = QCoreApplication::applicationFilePath();
    // The parent line appears only when the module's file name differs, ignoring case, from the
    // running program's, as after SetFilename names a library. Both lines then show the build's
    // version.
    const bool other = QFileInfo(program).fileName().compare(QFileInfo(FFilename).fileName(),
                                                             Qt::CaseInsensitive) != 0;
    pnlParentAppInfo->setVisible(other);
    if (other)
        lblParentAppInfo->setText(QFileInfo(program).fileName() +
                                  QStringLiteral(" " VQ_FILE_VERSION));
    TKdvThemeForm::showEvent(AEvent);
}

void TfrmAbout::ShowFileVersions() {
    const QList<TVqModuleInfo> modules = LoadedModules();
    // When nothing can be read, the window stays on the About page and the previous list is kept.
    if (modules.isEmpty())
        return;
    lvFileVersions->clear();
    for (const TVqModuleInfo& module : modules)
        new TModuleItem(lvFileVersions, {module.Name, module.Version, module.Path});
    // Sorted by the column and direction chosen last, so reopening the list keeps the user's
    // order.
    lvFileVersions->sortItems(iSortColumn,
                              bSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    pcAbout->setCurrentIndex(1);
    lvFileVersions->setFocus();
}

void TfrmAbout::SortBy(int AColumn) {
    // Example: the list starts ascending by column 0. A click on 0 turns it descending, and
    // another turns it ascending again. A click on column 1 then starts ascending.
    bSortDescending = AColumn == iSortColumn && !bSortDescending;
    iSortColumn = AColumn;
    lvFileVersions->sortItems(iSortColumn,
                              bSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfrmAbout::ShowAbout(QWidget* AParent, const QString& ADatabaseAccess) {
    // Created on the stack and run modally; it is destroyed when exec returns.
    TfrmAbout window(AParent);
    window.SetDatabaseAccess(ADatabaseAccess);
    window.exec();
}
