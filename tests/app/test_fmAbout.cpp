/*
 * Exercises the About window: the first page's program, version and database labels, and the
 * parent panel that appears once a library file name is set. It also covers the module page,
 * sorted by header clicks, and the memory-map parser that fills that page. One optional test saves
 * screenshots.
 */
#include "VqVersion.h"
#include "fmAbout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
QString Label(TfrmAbout& AWindow, const char* AName) {
    return AWindow.findChild<QLabel*>(QLatin1String(AName))->text();
}

// Reads one column of the top-level rows in display order, so comparing it with a sorted copy
// checks the list's current sort.
QStringList Column(QTreeWidget* AList, int AColumn) {
    QStringList texts;
    for (int row = 0; row < AList->topLevelItemCount(); ++row)
        texts.append(AList->topLevelItem(row)->text(AColumn));
    return texts;
}

// The first page names the program, its version, the configuration and the database in use;
// the parent panel shows only for a library loaded by another program.
TEST(AboutWindow, NamesTheProgramItsVersionAndTheDatabase) {
    TfrmAbout window;
    window.SetDatabaseAccess("PostgreSQL: db.example:5432/site");
    window.show();
    QApplication::processEvents();
    // The version label is the running executable's file name followed by the build's version, so
    // the expected text is built the same way.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(window.windowTitle(), "About " VQ_FILE_DESCRIPTION);
    EXPECT_EQ(Label(window, "lblPROGRAM_GROUP"), VQ_PRODUCT_NAME);
    EXPECT_EQ(Label(window, "lblMODULE_NAME"), VQ_FILE_DESCRIPTION);
    EXPECT_EQ(Label(window, "lblVERSION_NO"), program + " " VQ_FILE_VERSION);
    EXPECT_EQ(Label(window, "lblDBAccessTypes"), "PostgreSQL: db.example:5432/site");
    EXPECT_FALSE(window.pnlParentAppInfo->isVisible());
    EXPECT_FALSE(window.memNotice1->toPlainText().isEmpty());
    EXPECT_FALSE(window.memNotice2->toPlainText().contains('\n'));
    window.hide();

    // After a library file name is set, the parent panel carries the executable's name and
    // version. The version label then names the library file instead.
    window.SetFilename("/opt/pawn/lib/libPawnPrint.so");
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.pnlParentAppInfo->isVisible());
    EXPECT_EQ(Label(window, "lblParentAppInfo"), program + " " VQ_FILE_VERSION);
    EXPECT_EQ(Label(window, "lblVERSION_NO"), "libPawnPrint.so " VQ_FILE_VERSION);
}

// The module list holds the program and the libraries mapped into it, with versions; a click on
// a column sorts by it, a second click reverses; OK goes back to the first page.
TEST(AboutWindow, ModuleListSortsByTheClickedColumn) {
    TfrmAbout window;
    window.show();
    window.btnFileVersions->click();
    EXPECT_EQ(window.pcAbout->currentIndex(), 1);
    QTreeWidget* list = window.lvFileVersions;
    const QStringList names = Column(list, 0);
    EXPECT_TRUE(names.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    // Finds the Qt core library by name pattern. Its version column should start with the major
    // version "6." and its path column should be absolute.
    const int core = int(names.indexOf(QRegularExpression("^libQt6Core\\.so.*")));
    ASSERT_GE(core, 0);
    EXPECT_TRUE(list->topLevelItem(core)->text(1).startsWith("6."));
    EXPECT_TRUE(list->topLevelItem(core)->text(2).startsWith('/'));
    // Builds the order the list should show, comparing case-insensitively, ascending or
    // descending.
    const auto sorted = [](QStringList AList, bool ADescending) {
        std::sort(AList.begin(), AList.end(), [&](const QString& A, const QString& B) {
            const int order = A.compare(B, Qt::CaseInsensitive);
            return ADescending ? order > 0 : order < 0;
        });
        return AList;
    };
    EXPECT_EQ(Column(list, 0), sorted(names, false));
    // Emitting sectionClicked drives the same handler as a real click: the first click on a column
    // sorts it ascending, and a second click on it reverses.
    list->header()->sectionClicked(1);
    EXPECT_EQ(Column(list, 1), sorted(Column(list, 1), false));
    list->header()->sectionClicked(1);
    EXPECT_EQ(Column(list, 1), sorted(Column(list, 1), true));
    // A click on a different column starts ascending again.
    list->header()->sectionClicked(0);
    EXPECT_EQ(Column(list, 0), sorted(names, false));
    window.findChild<QPushButton*>("btnVersionsOK")->click();
    EXPECT_EQ(window.pcAbout->currentIndex(), 0);
}

// Each mapped file is listed once; anonymous mappings and data files are not modules.
TEST(AboutWindow, ModulesAreReadFromTheMemoryMap) {
    QTemporaryDir dir;
    QFile maps(dir.filePath("maps"));
    ASSERT_TRUE(maps.open(QIODevice::WriteOnly));
    // Lines in /proc/pid/maps format. libz is mapped twice, two lines have no file, and one is a
    // data file, so only libz and libplain.so remain, in order of first appearance.
    maps.write("7f00-7f01 r--p 00000000 08:01 1 /usr/lib/x86_64-linux-gnu/libz.so.1.2.13\n"
               "7f01-7f02 r-xp 00001000 08:01 1 /usr/lib/x86_64-linux-gnu/libz.so.1.2.13\n"
               "7f02-7f03 rw-p 00000000 00:00 0 \n"
               "7f03-7f04 r--p 00000000 08:01 2 /usr/share/locale/locale archive.dat\n"
               "7f04-7f05 r--p 00000000 08:01 3 /opt/x/libplain.so\n"
               "7ffd-7ffe rw-p 00000000 00:00 0 [stack]\n");
    maps.close();
    const QList<TVqModuleInfo> modules = LoadedModules(maps.fileName());
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules[0].Name, "libz.so.1.2.13");
    // The version is taken from what follows ".so." in the file name; a bare ".so" gives an empty
    // version.
    EXPECT_EQ(modules[0].Version, "1.2.13");
    EXPECT_EQ(modules[0].Path, "/usr/lib/x86_64-linux-gnu/libz.so.1.2.13");
    EXPECT_EQ(modules[1].Name, "libplain.so");
    EXPECT_EQ(modules[1].Version, "");
}

TEST(AboutWindow, Screenshots) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    TfrmAbout window;
    window.SetDatabaseAccess("SQLite: demo/Velqora.Cfg/site.db");
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/about.png"));
    window.btnFileVersions->click();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/about-modules.png"));
}
} // namespace
