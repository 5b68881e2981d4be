/*
 * Tests the help viewer against a two-page help file compiled on the fly with chmcmd, and against
 * the user guide the build produces. The fixture builds the file and opens the viewer. The tests
 * then drive contents clicks, links, history keys and the index filter through the window's public
 * widgets. Tests that need chmcmd are skipped when it is not installed. A URL catcher stands in
 * for the desktop's handlers to show which links leave the file.
 */
#include "ErrorOf.h"
#include "ShortcutClashes.h"
#include "fmHelpViewer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// Lets GoogleTest print QString values as quoted text in failure messages. It sits in the global
// namespace, where QString lives, so argument-dependent lookup finds it.
void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {
// Receives what the viewer hands to the desktop, in place of a browser or mail program.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs in the order the desktop services passed them on.
    QList<QUrl> Opened;
public slots:
    // setUrlHandler names this slot as "Open", so the name and the single QUrl parameter must stay
    // as they are.
    void Open(const QUrl& AUrl) { Opened.append(AUrl); }
};

void WriteFile(const QString& AFileName, const QByteArray& AContent) {
    QFile file(AFileName);
    // An ASSERT in a void helper returns only from the helper, so the calling code goes on after a
    // failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AContent);
}

// Wraps entries in the HTML list form shared by .hhc contents and .hhk index files.
QByteArray Sitemap(const QByteArray& AItems) {
    return "<html><body><ul>\n" + AItems + "</ul></body></html>\n";
}

// Values are inserted without escaping, so a caller must pass entities such as "&amp;" already
// escaped.
QByteArray SitemapEntry(const QByteArray& AName, const QByteArray& ALocal) {
    return "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"" + AName +
           "\"><param name=\"Local\" value=\"" + ALocal + "\"></object>\n";
}

// A help file of two pages, the first with a picture, a style sheet and links to the second, to
// the web and to mail; its contents nest "Beta" under "Alpha". Empty when chmcmd is missing.
QString BuildSmallHelpFile(const QTemporaryDir& ADir, bool AWithIndex) {
    // Returns an empty name when chmcmd is not on the path; callers treat that as the signal to
    // skip.
    const QString chmcmd = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
    if (chmcmd.isEmpty())
        return {};
    WriteFile(ADir.filePath("alpha.html"),
              "<html><head><title>Alpha Page</title>"
              "<link rel=\"stylesheet\" href=\"style.css\"></head><body><h1>Alpha text</h1>"
              "<p><a href=\"sub/beta.html\">to beta</a> <a href=\"https://example.org/x\">web</a>"
              " <a href=\"mailto:a@example.org\">mail</a></p><img src=\"pic.png\"></body></html>");
    QDir(ADir.path()).mkdir("sub");
    WriteFile(ADir.filePath("sub/beta.html"),
              "<html><head><title>Beta Page</title></head><body><p>Beta text</p>"
              "<a href=\"../alpha.html\">back up</a></body></html>");
    WriteFile(ADir.filePath("style.css"), "h1 { color: #ff0000; }");
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(ADir.filePath("pic.png"));
    // The inner ul nests Beta under Alpha, and the escaped ampersand should reach the tree as a
    // plain "&".
    WriteFile(ADir.filePath("toc.hhc"),
              Sitemap(SitemapEntry("Alpha", "alpha.html") + "<ul>" +
                      SitemapEntry("Beta &amp; more", "sub/beta.html") + "</ul>"));
    // The index lists beta before alpha, while the tests expect alpha first, so the viewer's own
    // ordering is what gets checked.
    WriteFile(ADir.filePath("index.hhk"), Sitemap(SitemapEntry("beta keyword", "sub/beta.html") +
                                                  SitemapEntry("alpha keyword", "alpha.html")));
    // The project file names the output, the contents file, the index (only when asked), the
    // default topic and the title, which becomes the window title. It also lists every file to
    // pack.
    WriteFile(ADir.filePath("small.hhp"),
              QByteArray("[OPTIONS]\nCompiled file=small.chm\nContents file=toc.hhc\n") +
                  (AWithIndex ? "Index file=index.hhk\n" : "") +
                  "Default topic=alpha.html\nTitle=Small Help\n\n[FILES]\nalpha.html\n"
                  "sub/beta.html\nstyle.css\npic.png\n");
    QProcess compiler;
    compiler.setWorkingDirectory(ADir.path());
    compiler.start(chmcmd, {"--verbosity", "0", "small.hhp"});
    // On a timeout or a nonzero exit, the compiler's output is recorded as a failure. The path is
    // still returned, so the test goes on and fails when opening it.
    if (!compiler.waitForFinished(60000) || compiler.exitCode() != 0)
        ADD_FAILURE() << compiler.readAll().toStdString();
    return ADir.filePath("small.chm");
}

QStringList Captions(const QTreeWidget* ATree) {
    QStringList captions;
    // The iterator visits items depth-first with each child right after its parent, giving "Alpha"
    // then "Beta & more".
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(ATree)); *it; ++it)
        captions.append((*it)->text(0));
    return captions;
}

// Only rows that are not hidden count, because the filter is observed through each row's hidden
// state.
QStringList ShownIndexEntries(const QListWidget* AList) {
    QStringList entries;
    for (int row = 0; row < AList->count(); ++row)
        if (!AList->item(row)->isHidden())
            entries.append(AList->item(row)->text());
    return entries;
}

// The pictures of the page shown, each as the page view loads it from the help file.
QList<QImage> PicturesOf(QTextBrowser* APage) {
    QList<QImage> pictures;
    // Walks every text fragment and feeds each image's name back to loadResource. A picture the
    // viewer cannot load from the file comes back as a null image.
    for (QTextBlock block = APage->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFormat format = it.fragment().charFormat(); format.isImageFormat())
                pictures.append(
                    QImage::fromData(APage
                                         ->loadResource(QTextDocument::ImageResource,
                                                        QUrl(format.toImageFormat().name()))
                                         .toByteArray()));
    return pictures;
}

class SmallHelpFile : public ::testing::Test {
protected:
    void SetUp() override {
        FileName = BuildSmallHelpFile(Dir, true);
        // GTEST_SKIP in SetUp skips the test body as well.
        if (FileName.isEmpty())
            GTEST_SKIP() << "chmcmd is not installed";
        // The fixture takes ownership of the returned window and deletes it after each test.
        Window.reset(TfrmHelpViewer::Open(nullptr, FileName));
        // Gives pending events a turn so the first page and contents are in place before the test
        // reads them.
        QApplication::processEvents();
    }
    QString PageText() const { return Window->txtPage->toPlainText(); }

    QTemporaryDir Dir;
    QString FileName;
    std::unique_ptr<TfrmHelpViewer> Window;
};

TEST_F(SmallHelpFile, ContentsPagesPicturesAndHistory) {
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->isModal());
    EXPECT_EQ(Window->windowTitle(), "Small Help");
    EXPECT_EQ(Captions(Window->tvContents), QStringList({"Alpha", "Beta & more"}));
    ASSERT_EQ(Window->tvContents->topLevelItemCount(), 1);
    QTreeWidgetItem* beta = Window->tvContents->topLevelItem(0)->child(0);
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(PageText().contains("Alpha text"));
    EXPECT_EQ(Window->tvContents->currentItem(), Window->tvContents->topLevelItem(0));

    // The picture and the style sheet come from inside the file; nothing from outside it does.
    const QList<QImage> pictures = PicturesOf(Window->txtPage);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(24, 16));
    EXPECT_EQ(Window->txtPage->loadResource(QTextDocument::StyleSheetResource, QUrl("style.css")),
              QVariant(QByteArray("h1 { color: #ff0000; }")));
    QTemporaryDir outside;
    WriteFile(outside.filePath("secret.html"), "secret");
    // A local file outside the help file must not load: loadResource returns an invalid QVariant.
    EXPECT_FALSE(Window->txtPage
                     ->loadResource(QTextDocument::HtmlResource,
                                    QUrl::fromLocalFile(outside.filePath("secret.html")))
                     .isValid());

    const QRect betaRect = Window->tvContents->visualItemRect(beta);
    // Clicks the centre of the item's rectangle in viewport coordinates, as a user would.
    QTest::mouseClick(Window->tvContents->viewport(), Qt::LeftButton, {}, betaRect.center());
    EXPECT_TRUE(PageText().contains("Beta text"));
    EXPECT_TRUE(Window->actBack->isEnabled());

    // A relative link of a page in a subfolder leads back to the first page.
    Window->txtPage->anchorClicked(QUrl("../alpha.html"));
    EXPECT_TRUE(PageText().contains("Alpha text"));
    // Alt+Left steps back in history and reselects the page's contents entry. Two steps reach the
    // start, which disables Back.
    QTest::keyClick(Window.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(PageText().contains("Beta text"));
    EXPECT_EQ(Window->tvContents->currentItem(), beta);
    QTest::keyClick(Window.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(PageText().contains("Alpha text"));
    EXPECT_FALSE(Window->actBack->isEnabled());
    Window->actForward->trigger();
    EXPECT_TRUE(PageText().contains("Beta text"));

    // Keyboard only: Enter on a contents entry opens it.
    Window->tvContents->setFocus();
    Window->tvContents->setCurrentItem(Window->tvContents->topLevelItem(0));
    QTest::keyClick(Window->tvContents, Qt::Key_Return);
    EXPECT_TRUE(PageText().contains("Alpha text"));
    // No two shortcuts in the window may clash.
    EXPECT_EQ(ShortcutClashes::Clashes(Window.get()), QStringList());
}

// Web links go to the desktop's browser; other schemes are opened by nobody.
TEST_F(SmallHelpFile, OnlyWebLinksLeaveTheFile) {
    TUrlCatcher web, mail;
    // These handlers hold only for this test and are removed before the checks, so later tests get
    // the desktop defaults.
    QDesktopServices::setUrlHandler("https", &web, "Open");
    QDesktopServices::setUrlHandler("mailto", &mail, "Open");
    Window->txtPage->anchorClicked(QUrl("https://example.org/x"));
    Window->txtPage->anchorClicked(QUrl("mailto:a@example.org"));
    // Only the https link reaches a handler. The mailto and file links are dropped, and the page
    // stays on Alpha.
    Window->txtPage->anchorClicked(QUrl("file:///etc/passwd"));
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("mailto");
    EXPECT_EQ(web.Opened, QList<QUrl>({QUrl("https://example.org/x")}));
    EXPECT_TRUE(mail.Opened.isEmpty());
    EXPECT_TRUE(PageText().contains("Alpha text"));
}

TEST_F(SmallHelpFile, IndexFilterOpensTheKeywordsPage) {
    EXPECT_EQ(ShownIndexEntries(Window->lstIndex), QStringList({"alpha keyword", "beta keyword"}));
    Window->edtIndex->setFocus();
    // Filtering ignores case, so "BET" keeps "beta keyword", and Return opens that shown entry.
    // Typing "zz" then hides every entry, and Return with nothing shown leaves the page as it was.
    QTest::keyClicks(Window->edtIndex, "BET");
    EXPECT_EQ(ShownIndexEntries(Window->lstIndex), QStringList({"beta keyword"}));
    QTest::keyClick(Window->edtIndex, Qt::Key_Return);
    EXPECT_TRUE(PageText().contains("Beta text"));
    QTest::keyClicks(Window->edtIndex, "zz");
    EXPECT_EQ(ShownIndexEntries(Window->lstIndex), QStringList());
    QTest::keyClick(Window->edtIndex, Qt::Key_Return);
    EXPECT_TRUE(PageText().contains("Beta text"));
}

TEST(HelpViewer, WithoutAnIndexTheIndexListsPageTitles) {
    QTemporaryDir dir;
    const QString file = BuildSmallHelpFile(dir, false);
    if (file.isEmpty())
        GTEST_SKIP() << "chmcmd is not installed";
    std::unique_ptr<TfrmHelpViewer> window(TfrmHelpViewer::Open(nullptr, file));
    // Without an .hhk index, the list is filled from the pages' titles instead.
    EXPECT_EQ(ShownIndexEntries(window->lstIndex), QStringList({"Alpha Page", "Beta Page"}));
    QTest::keyClicks(window->edtIndex, "beta");
    QTest::keyClick(window->edtIndex, Qt::Key_Return);
    EXPECT_TRUE(window->txtPage->toPlainText().contains("Beta text"));
}

TEST(HelpViewer, UnreadableFileRaisesAnError) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.chm");
    WriteFile(text, "not a help file");
    // A file that is not a help file and a missing file both give the same message naming the
    // file; ErrorOf captures the message of the thrown error.
    for (const QString& file : {text, dir.filePath("missing.chm")})
        EXPECT_EQ(ErrorOf([&file] { TfrmHelpViewer::Open(nullptr, file); }),
                  QString("The help file %1 could not be read.").arg(file));
}

// The user guide that the build makes: its topics are there, and every page and every picture
// of it loads.
TEST(UserGuide, OpensWithItsTopicsAndPictures) {
    // PAWN_HELP_FILE is the path of the guide as the build defines it; the listed topics must all
    // appear somewhere in the contents tree.
    std::unique_ptr<TfrmHelpViewer> window(TfrmHelpViewer::Open(nullptr, PAWN_HELP_FILE));
    const QStringList captions = Captions(window->tvContents);
    for (const char* topic :
         {"Starting and signing in", "Searching for tickets", "Soundex", "Advanced search",
          "Saved searches", "Tickets and property items", "Linking the customer and the pawn shop",
          "Attachments", "Printing and the report preview", "Pawn hits", "The gun purge",
          "Importing the shops' files", "Mapping editors", "Administration with pawn-admin"})
        EXPECT_TRUE(captions.contains(topic)) << topic;
    EXPECT_EQ(window->windowTitle(), "Pawn Transactions Help");
    int pictures = 0;
    // Opens each contents entry in turn. Every page must have text and every picture must load,
    // and SCOPED_TRACE names the entry when a check fails.
    for (QTreeWidgetItemIterator it(window->tvContents); *it; ++it) {
        SCOPED_TRACE((*it)->text(0).toStdString());
        QTest::mouseClick(window->tvContents->viewport(), Qt::LeftButton, {},
                          window->tvContents->visualItemRect(*it).center());
        EXPECT_FALSE(window->txtPage->toPlainText().trimmed().isEmpty());
        for (const QImage& picture : PicturesOf(window->txtPage)) {
            EXPECT_FALSE(picture.isNull());
            ++pictures;
        }
    }
    // The guide's pages must hold at least ten pictures in all.
    EXPECT_GE(pictures, 10);
    QTest::keyClicks(window->edtIndex, "soundex");
    QTest::keyClick(window->edtIndex, Qt::Key_Return);
    EXPECT_TRUE(window->txtPage->toPlainText().contains("sound like"));
}

// A picture of the guide's search page, saved into PAWN_SCREENSHOT_DIR when it is set.
TEST(UserGuide, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    std::unique_ptr<TfrmHelpViewer> window(TfrmHelpViewer::Open(nullptr, PAWN_HELP_FILE));
    window->resize(1100, 760);
    // PageUrl gives the URL the viewer uses for a page inside the file, so setSource opens that
    // page directly.
    window->txtPage->setSource(TfrmHelpViewer::PageUrl("searching.html"));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(folder + "/help-viewer.png"));
}
} // namespace

#include "test_fmHelpViewer.moc"
