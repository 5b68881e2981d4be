#include "ScriptedPrompts.h"
#include "VqHtmlHelp.h"
#include "VqTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The hook with a viewer that records what it is asked to show, and a share folder that the
// file-system check takes for a network mount.
class HelpHook : public ::testing::Test {
protected:
    HelpHook() {
        TVqHtmlHelp::Install([this](QWidget*, const QString& AFile) {
            Shown.append(AFile);
            auto* viewer = new QWidget;
            Viewers.append(viewer);
            return viewer;
        });
        Hook()->SetNetworkCheck(
            [this](const QString& APath) { return APath.startsWith(Share.path()); });
    }
    ~HelpHook() override {
        TVqHtmlHelp::Uninstall();
        qDeleteAll(Viewers);
    }
    static TVqHtmlHelp* Hook() { return TVqHtmlHelp::Instance(); }
    QString File(const QTemporaryDir& AFolder, const QString& AName, const QByteArray& AText) {
        QFile file(AFolder.filePath(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
        return file.fileName();
    }

    QTemporaryDir Share;
    QTemporaryDir Local;
    QStringList Shown;
    QList<QWidget*> Viewers;
    TScriptedPrompts Prompts;
};

// A help file on a share is shown from a copy, reused by the next request; a name taken in the
// folder gets the counter; at the end the viewers close and the copies go.
TEST_F(HelpHook, AShareFileIsShownFromACopyThatIsReusedAndRemovedAtTheEnd) {
    const QDir temp(PrivateTempFolder());
    QFile::remove(temp.filePath("Pawn.chm"));
    QFile::remove(temp.filePath("Pawn0.CHM"));
    // A file of the same name is already there.
    QFile taken(temp.filePath("Pawn.chm"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    QByteArray text(10000, 'h');
    const QString onShare = File(Share, "Pawn.chm", text);
    {
        QFile dated(onShare);
        ASSERT_TRUE(dated.open(QIODevice::ReadWrite));
        dated.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(9, 15)),
                          QFileDevice::FileModificationTime);
    }
    Hook()->OpenHTMLHelpFile(nullptr, onShare, TVqHtmlHelp::DisplayToc, 0);
    const QString copy = temp.filePath("Pawn0.CHM");
    EXPECT_EQ(Shown, QStringList{copy});
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), text);
    EXPECT_EQ(QFileInfo(copy).lastModified(), QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
    Hook()->OpenHTMLHelpFile(nullptr, onShare, TVqHtmlHelp::DisplayToc, 0);
    EXPECT_EQ(Shown, (QStringList{copy, copy}));
    ASSERT_EQ(Hook()->TempFiles().size(), 1);

    // A copy that vanished is made again.
    QFile::remove(copy);
    Hook()->OpenHTMLHelpFile(nullptr, onShare, TVqHtmlHelp::DisplayToc, 0);
    EXPECT_EQ(Shown.last(), copy);
    EXPECT_EQ(Hook()->TempFiles().size(), 1);

    // A local file is shown in place and leaves no copy.
    const QString local = File(Local, "Local.chm", "l");
    Hook()->OpenHTMLHelpFile(nullptr, local, TVqHtmlHelp::DisplayToc, 0);
    EXPECT_EQ(Shown.last(), local);
    EXPECT_EQ(Hook()->TempFiles().size(), 1);

    for (QWidget* viewer : Viewers)
        viewer->show();
    TVqHtmlHelp::Uninstall();
    EXPECT_FALSE(QFileInfo::exists(copy));
    for (QWidget* viewer : Viewers)
        EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(QFileInfo::exists(taken.fileName()));
    QFile::remove(taken.fileName());
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

// A missing file is named in an error box; a file of the older kind is left to others; a copy
// that cannot be made falls back to showing the file in place.
TEST_F(HelpHook, MissingOldAndUncopiableFiles) {
    Hook()->OpenHTMLHelpFile(nullptr, Local.filePath("none.chm"), TVqHtmlHelp::DisplayToc, 0);
    EXPECT_EQ(Prompts.Texts(),
              QStringList{"Help file '" + Local.filePath("none.chm") + "' not found."});
    EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
    EXPECT_TRUE(Shown.isEmpty());

    Hook()->SetHelpFile(File(Local, "Old.HLP", "x"));
    bool callHelp = false;
    EXPECT_TRUE(Hook()->ApplicationOnHelp(TVqHtmlHelp::DisplayToc, 0, callHelp));
    EXPECT_TRUE(callHelp);
    EXPECT_TRUE(Shown.isEmpty());

    // A folder cannot be read as a file, so it cannot be copied either.
    const QString onShare = Share.filePath("Guide.chm");
    ASSERT_TRUE(QDir().mkpath(onShare));
    Hook()->SetHelpFile(onShare);
    EXPECT_TRUE(Hook()->ApplicationOnHelp(TVqHtmlHelp::DisplayToc, 0, callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_EQ(Shown, QStringList{onShare});
    EXPECT_TRUE(Hook()->TempFiles().isEmpty());
    EXPECT_FALSE(TVqHtmlHelp::CopyHelpFile(Local.filePath("none.chm"), Local.filePath("c.chm")));
    EXPECT_FALSE(QFileInfo::exists(Local.filePath("c.chm")));
}

// The file-system check knows a local folder from an unreadable path.
TEST(HelpFileSystems, LocalFoldersAreNotNetworkMounts) {
    QTemporaryDir local;
    EXPECT_FALSE(TVqHtmlHelp::OnNetworkFileSystem(local.path()));
    EXPECT_TRUE(TVqHtmlHelp::OnNetworkFileSystem("/no/such/folder/help.chm"));
}
} // namespace
