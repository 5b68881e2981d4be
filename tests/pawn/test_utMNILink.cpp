/*
 * Tests the program-side wrappers that reach the name and business index link libraries through
 * the library folder of a seeded demo site. The first test leaves the folder empty, and then puts
 * a junk file in it, to check the error each wrapper raises. The other tests first call
 * LinkBuiltLibraries, then queue Driver steps with Then; each step is handed the next finder or
 * record window and works it as a user would. TWindowWatch sees every dialog shown in the
 * application, so a test can count windows that only the library creates.
 */
#include "ErrorOf.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "utMNILink.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
const QString User = QStringLiteral("ADMIN");
// Passed as the calling module to the index wrappers; the business-link call passes its own module
// text instead.
const QString Module = QStringLiteral("Pawn Transaction");

// Counts the windows of one caption as they are shown, and closes every one after the first:
// a second call that reached the library fails the test instead of waiting for a user.
class TWindowWatch : public QObject {
public:
    // Filtering on the application object sees the Show of dialogs created inside the library,
    // which the test holds no pointer to.
    explicit TWindowWatch(const QString& ACaption) : FCaption(ACaption) {
        qApp->installEventFilter(this);
    }
    int Shown() const { return FShown; }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        auto* dialog = qobject_cast<QDialog*>(AObject);
        // The caption is checked before the count is raised, so only matching dialogs are counted.
        // The reject is posted with a zero timer so it runs once the dialog has finished showing.
        // Returning false lets every event go on to its object.
        if (AEvent->type() == QEvent::Show && dialog && dialog->windowTitle() == FCaption &&
            ++FShown > 1)
            QTimer::singleShot(0, dialog, &QDialog::reject);
        return false;
    }

private:
    QString FCaption;
    int FShown = 0;
};

// The link libraries reached through the configured library folder of a demo site.
class IndexLinks : public ::testing::Test {
protected:
    // Symbolic links to the built libraries, so the site folder loads the same files the build
    // made. An ASSERT inside this void helper returns only from the helper, so callers go on after
    // a failed link.
    void LinkBuiltLibraries() {
        for (const char* file : {"libMNILib.so", "libMBILib.so"})
            ASSERT_TRUE(QFile::link(QStringLiteral(PAWN_PLUGIN_DIR "/") + QLatin1String(file),
                                    QDir(Site.LibDir()).filePath(QLatin1String(file))));
    }
    QString Scalar(const char* ASql) { return QueryScalar(Site.Db(), ASql).toString().trimmed(); }

    TSeededSite Site{0};
    TScriptedPrompts Prompts;
    TModalDriver Driver;
};

TEST_F(IndexLinks, MissingOrBrokenLibrariesAreReportedWithTheirFullPath) {
    const QDir folder(Site.LibDir());
    const struct {
        const char* Case;
        std::function<QString()> Call;
        const char* File;
    } cases[] = {
        {"name index", [] { return MasterNameIndex_Linked("", User, Module); }, "libMNILib.so"},
        {"business index", [] { return MasterBusinessIndex_Linked("", User, Module); },
         "libMBILib.so"},
        {"business link", [] { return MasterBusinessLink(User, "Pawn Import", "", {"SHOP"}); },
         "libMBILib.so"},
    };
    for (const auto& c : cases)
        // A failed call leaves the library free: the next call fails the same way.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(ErrorOf([&] { c.Call(); }),
                      folder.filePath(QLatin1String(c.File)) + QStringLiteral(" not found"))
                << c.Case;

    // A file that exists but is not a shared object turns "not found" into "Error loading <path>".
    QFile junk(folder.filePath("libMBILib.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    EXPECT_EQ(ErrorOf([] { MasterBusinessIndex_Linked("B1", User, Module); }),
              QStringLiteral("Error loading ") + junk.fileName());
}

TEST_F(IndexLinks, ASecondCallWhileTheLibraryWindowIsOpenReturnsNothingAtOnce) {
    LinkBuiltLibraries();
    // The lowest-numbered seeded person, whose last name is used to find that person again in the
    // finder.
    const QString number = Scalar("SELECT MIN(ORSKID) FROM MNI");
    const QString lastName =
        QueryScalar(Site.Db(), "SELECT LNAME FROM MNI WHERE ORSKID = :n", {number}).toString();
    QMainWindow main;
    main.show();
    // If the nested name call opened a second finder, the watch would count it and reject it, so
    // the count check fails instead of the test hanging.
    const TWindowWatch personFinders(QStringLiteral("Find or Add Person"));
    QString again = QStringLiteral("unset");
    QString business = QStringLiteral("unset");
    Driver
        .Then([&](QWidget* AFinder) {
            // The finder is parented to the shown main window, not left without an owner.
            EXPECT_EQ(AFinder->parentWidget(), &main);
            // While the first finder is open, a second name call must return "" at once.
            again = MasterNameIndex_Linked("", User, Module, true);
            // The business library is not held up by the name library.
            QTimer::singleShot(
                0, [&] { business = MasterBusinessIndex_Linked("", User, Module, true); });
        })
        .Then([](QWidget* ABusinessFinder) {
            EXPECT_EQ(ABusinessFinder->windowTitle(), "Find or Add Business");
            TModalDriver::Find<QPushButton>(ABusinessFinder, "btnCancel")->click();
        })
        .Then([&](QWidget* AFinder) { SearchAndPick(AFinder, "edtLNAME", lastName, number); });
    // The outer call returns only after the last step picks the person, and yields that person's
    // number.
    EXPECT_EQ(MasterNameIndex_Linked("", User, Module, true), number);
    EXPECT_EQ(again, "");
    EXPECT_EQ(business, "");
    EXPECT_EQ(personFinders.Shown(), 1);
    EXPECT_EQ(Driver.Pending(), 0);
}

TEST_F(IndexLinks, BusinessLinkHandsTheBusinessNameToTheLibrary) {
    LinkBuiltLibraries();
    const QString number = Scalar("SELECT MIN(ORSKBID) FROM MBI");
    const QString name =
        QueryScalar(Site.Db(), "SELECT BUSINESS FROM MBI WHERE ORSKBID = :n", {number}).toString();
    // Eighteen empty details with the business name first, handed on to the library by the
    // wrapper.
    QStringList details(18);
    details[0] = name;
    Driver.Then([&](QWidget* AFinder) {
        // The finder opens with the given name already in its name box.
        EXPECT_EQ(TModalDriver::Find<QLineEdit>(AFinder, "edtBUSINESS")->text(), name);
        SearchAndPick(AFinder, "edtBUSINESS", QString(), number);
    });
    EXPECT_EQ(MasterBusinessLink(User, "Pawn Import", "", details, true), number);
}
} // namespace
