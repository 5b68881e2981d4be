#include "ErrorOf.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "dmAttachments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString Ticket = QStringLiteral("T-ATTACH-1");

QByteArray Checksum(const QString& AFile) {
    QFile file(AFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AFile.toStdString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A file of ASize bytes of noise (the same for the same size).
QString Noise(const QTemporaryDir& ADir, const QString& AName, qint64 ASize) {
    const QString path = ADir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QRandomGenerator random{quint32(ASize)};
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = ASize; left > 0; left -= block.size()) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    return path;
}

// The store over the site's pawn ticket attachments, for one ticket; what it hands the desktop
// is recorded instead of opened.
class AttachmentStore : public ::testing::Test {
protected:
    AttachmentStore() {
        Store.SetConnection(&Site.Db());
        Store.SetTableName("PawnAttachments");
        Store.SetAttachedToFKeyFields("PawnTickNo");
        Store.SetUserFKey("P100");
        Store.SetAttachedToFKey(Ticket);
        TdtmAttachments::SetOpener([this](const QUrl& AUrl) {
            Opened.append(AUrl);
            return true;
        });
    }
    ~AttachmentStore() override { TdtmAttachments::SetOpener({}); }

    // Adds AFile as the frame does; the key, and how many chunks went.
    QString Add(const QString& AFile, int* AChunks = nullptr) {
        int chunks = 0;
        const QString key = Store.CreateAttachmentRecord();
        EXPECT_TRUE(Store.LoadAttachmentFromFile(key, AFile, [&](int, const QString& AMessage) {
            EXPECT_EQ(AMessage, "Processing attachment...");
            ++chunks;
        }));
        if (AChunks)
            *AChunks = chunks;
        return key;
    }
    int LargeObjects() {
        return QueryScalar(Site.Db(), "SELECT COUNT(*) FROM pg_largeobject_metadata").toInt();
    }
    bool Postgres() const { return Site.Engine() == TVqEngine::PostgreSQL; }

    TSeededSite Site;
    TdtmAttachments Store;
    QTemporaryDir Dir;
    QList<QUrl> Opened;
};

// Files go in and come back byte for byte, in chunks of 512000 bytes each way.
TEST_F(AttachmentStore, FilesComeBackByteForByteInChunks) {
    const struct {
        qint64 Size;
        int Chunks;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}, {512000, 1}, {512001, 2}, {20 << 20, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const QString file = Noise(Dir, QStringLiteral("in-%1.bin").arg(c.Size), c.Size);
        int in = 0;
        const QString key = Add(file, &in);
        EXPECT_EQ(in, c.Chunks);
        EXPECT_EQ(Store.CurrentAttachment().UniqueKey, key);
        EXPECT_EQ(Store.CurrentAttachment().Size, c.Size);
        EXPECT_EQ(Store.CurrentAttachment().FileName, QFileInfo(file).fileName());
        EXPECT_EQ(Store.CurrentAttachment().AddedByFKey, "P100");
        const QString back = Dir.filePath(QStringLiteral("out-%1.bin").arg(c.Size));
        int out = 0;
        // An empty attachment gives an empty file too.
        EXPECT_TRUE(Store.SaveAttachmentToFile(key, back, [&](int, const QString&) { ++out; }));
        EXPECT_EQ(out, c.Chunks);
        ASSERT_TRUE(QFileInfo::exists(back));
        EXPECT_EQ(QFileInfo(back).size(), c.Size);
        EXPECT_EQ(Checksum(back), Checksum(file));
    }
    EXPECT_EQ(Store.RecordCount(), int(std::size(cases)));
    EXPECT_FALSE(Store.SaveAttachmentToFile("NO-SUCH-KEY", Dir.filePath("none.bin")));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("none.bin")));
    EXPECT_FALSE(Store.LoadAttachmentFromFile("NO-SUCH-KEY", Noise(Dir, "x.bin", 10)));
    EXPECT_EQ(Store.MaxAttachmentSize(), Postgres() ? 2147483648LL : 1000000000LL);
}

// A stored file's object goes with its row and with its ticket; new bytes replace the old ones
// without leaving them behind.
TEST_F(AttachmentStore, LargeObjectsGoWithTheirRows) {
    if (!Postgres())
        GTEST_SKIP() << "large objects are PostgreSQL's";
    const int before = LargeObjects();
    const QString file = Noise(Dir, "a.bin", 1000);
    const QString first = Add(file);
    Add(file);
    EXPECT_EQ(LargeObjects(), before + 2);
    EXPECT_TRUE(Store.LoadAttachmentFromFile(first, Noise(Dir, "b.bin", 2000)));
    EXPECT_EQ(LargeObjects(), before + 2);
    ASSERT_TRUE(Store.LocateAttachment(first));
    Store.qryAttachmentList.Delete();
    EXPECT_EQ(LargeObjects(), before + 1);
    Site.Db().ExecSQL("DELETE FROM PawnAttachments WHERE PawnTickNo = :t", {Ticket});
    EXPECT_EQ(LargeObjects(), before);
}

// Killed in the middle of adding a 200 MB file, a workstation leaves either no row or the whole
// file, and no bytes that nothing points at.
TEST_F(AttachmentStore, AKilledAddLeavesNoRowOrTheWholeFile) {
    const QString file = Noise(Dir, "big.bin", 200 << 20);
    const QByteArray sum = Checksum(file);
    const int objects = Postgres() ? LargeObjects() : 0;
    for (const int killAt : {1, 150, 0}) {
        SCOPED_TRACE(killAt);
        QProcess runner;
        runner.start(ATTACHMENT_RUNNER_PATH, {Site.ConnectString(), Ticket, file});
        ASSERT_TRUE(runner.waitForStarted(10000));
        bool done = false;
        while (!done && runner.state() != QProcess::NotRunning) {
            if (!runner.canReadLine() && !runner.waitForReadyRead(60000))
                break;
            bool kill = false;
            while (runner.canReadLine()) {
                const QByteArray line = runner.readLine().trimmed();
                done = done || line == "DONE";
                kill = kill || (killAt > 0 && line == "CHUNK " + QByteArray::number(killAt));
            }
            if (kill) {
                runner.kill();
                break;
            }
        }
        runner.waitForFinished(60000);
        EXPECT_EQ(done, killAt == 0) << runner.readAllStandardError().toStdString();
        Store.RefreshDataSet();
        const int rows = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PawnAttachments").toInt();
        EXPECT_EQ(rows, killAt == 0 ? 1 : 0);
        if (Postgres()) {
            EXPECT_EQ(LargeObjects(), objects + rows);
        }
    }
    ASSERT_EQ(Store.RecordCount(), 1);
    const QString back = Dir.filePath("back.bin");
    ASSERT_TRUE(Store.SaveAttachmentToFile(Store.CurrentAttachment().UniqueKey, back));
    EXPECT_EQ(Checksum(back), sum);
}

// Web links open their address when it is a web or mail address, and nothing else; files open
// as private read-only copies, never as programs.
TEST_F(AttachmentStore, OpeningHandsTheDesktopOnlyWhatItMayOpen) {
    const QString link = Store.AddURLAttachment("https://www.example.com/page.html");
    TVqAttachmentInfo info = Store.CurrentAttachment();
    EXPECT_EQ(info.FileName, "www.example.compage.url");
    EXPECT_EQ(info.Comments, "https://www.example.com/page.html");
    const QString saved = Dir.filePath("link.url");
    ASSERT_TRUE(Store.SaveAttachmentToFile(link, saved));
    QFile shortcut(saved);
    ASSERT_TRUE(shortcut.open(QIODevice::ReadOnly));
    EXPECT_EQ(shortcut.readAll(), "[InternetShortcut]\r\nURL=https://www.example.com/page.html");
    Store.OpenAttachment(link);
    EXPECT_EQ(Opened, QList<QUrl>{QUrl("https://www.example.com/page.html")});

    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/x"}) {
        const QString key = Store.AddURLAttachment(address);
        EXPECT_TRUE(ErrorOf([&] {
                        Store.OpenAttachment(key);
                    }).startsWith(QStringLiteral("Error opening URL \"%1\"").arg(address)))
            << address;
    }
    EXPECT_EQ(Opened.size(), 1);

    // A shortcut without an address opens as a file; the same name twice gets two copies.
    Opened.clear();
    QFile plain(Dir.filePath("notes.url"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[Other]\r\nURL=https://example.com\r\n");
    plain.close();
    Store.OpenAttachment(Add(plain.fileName()));
    Store.OpenAttachment(Add(plain.fileName()));
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_EQ(QFileInfo(Opened[0].toLocalFile()).fileName(), "notes.url");
    EXPECT_EQ(QFileInfo(Opened[1].toLocalFile()).fileName(), "notes (2).url");
    const QFileInfo copy(Opened[0].toLocalFile());
    // Owner, group and others (what the current user may do is another matter for root).
    const int mode = 0x7077;
    EXPECT_EQ(copy.permissions() & mode, QFileDevice::ReadOwner);
    EXPECT_EQ(QFileInfo(copy.path()).permissions() & mode,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Launchers and programs stay shut.
    QFile launcher(Dir.filePath("open-me.desktop"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/owned'\n");
    launcher.close();
    const QString script = Dir.filePath("run.sh");
    QFile shell(script);
    ASSERT_TRUE(shell.open(QIODevice::WriteOnly));
    shell.write("#!/bin/sh\necho owned\n");
    shell.close();
    for (const QString& file : {launcher.fileName(), script}) {
        const QString key = Add(file);
        EXPECT_TRUE(ErrorOf([&] { Store.OpenAttachment(key); }).contains("never run"))
            << file.toStdString();
    }
    EXPECT_EQ(Opened.size(), 2);
    EXPECT_EQ(ErrorOf([&] { Store.OpenAttachment("NO-SUCH-KEY"); }), "Attachment not found");
}

// Names: cleaned, made unique, fitted to the table; sizes shown in the list's units.
TEST(AttachmentNames, CleanUniqueFittedAndSized) {
    EXPECT_EQ(TdtmAttachments::CleanFileName("a\\b/c:d*e?f<g>h|i.txt"), "abcdefghi.txt");
    QTemporaryDir dir;
    for (const char* name : {"x.pdf", "x (2).pdf", "noext"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(TdtmAttachments::UniqueFileName("x.pdf", dir.path()), dir.filePath("x (3).pdf"));
    EXPECT_EQ(TdtmAttachments::UniqueFileName("noext", dir.path()), dir.filePath("noext (2)"));
    EXPECT_EQ(TdtmAttachments::UniqueFileName("free.txt", dir.path()), dir.filePath("free.txt"));
    const QString longName = QString(250, u'n') + ".pdf";
    EXPECT_EQ(TdtmAttachments::FittedFileName(longName), QString(71, u'n') + ".pdf");
    EXPECT_EQ(TdtmAttachments::FittedFileName("short.pdf"), "short.pdf");
    const struct {
        qint64 Size;
        const char* Shown;
    } sizes[] = {{0, "              0 bytes"},       {1023, "           1023 bytes"},
                 {1024, "           1.00 KB"},       {1048576, "           1.00 MB"},
                 {1073741824, "           1.00 GB"}, {5368709120LL, "           5.00 GB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(TdtmAttachments::SizeDisplay(s.Size), QLatin1String(s.Shown)) << s.Size;
    for (const auto& [url, openable] : {std::pair{"http://a.b", true},
                                        {"HTTPS://a.b/c", true},
                                        {"ftp://a.b", true},
                                        {"mailto:x@a.b", true},
                                        {"file:///etc", false},
                                        {"x-desktop:run", false},
                                        {"relative/path", false}})
        EXPECT_EQ(TdtmAttachments::OpenableUrl(QUrl(url)), openable) << url;
}

// A file name longer than the table keeps is shortened, keeping its extension, so that the add
// does not fail on either engine.
TEST_F(AttachmentStore, ALongFileNameIsShortenedAndKeepsItsExtension) {
    const QString name = QString(200, u'r') + ".pdf";
    const QString key = Add(Noise(Dir, name, 10));
    ASSERT_TRUE(Store.LocateAttachment(key));
    EXPECT_EQ(Store.CurrentAttachment().FileName, QString(71, u'r') + ".pdf");
}
} // namespace
