/*
 * Exercises the attachments frame on screen against a seeded database. It drives the frame's
 * commands, then reads back the listing, the stored rows and the prompts shown. No dialog blocks:
 * a scripted prompts object answers queued input, file, confirm and error prompts and records each
 * one, while a modal driver works the comments editor. The store's desktop opener is swapped for a
 * recorder so nothing is launched, and it is cleared again in the fixture's destructor. Tests
 * cover button enabling by rights and row, column sorting, multi-file adds in one transaction,
 * clipboard, URL and capture adds, comment editing under a row held by another connection, and the
 * keyboard.
 */
#include "JpegPicture.h"
#include "ModalDriver.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "UserInput.h"
#include "VqDBLib.h"
#include "VqWindowFactories.h"
#include "fraAttachments.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The ticket whose attachments the frame shows; only this ticket's rows are listed.
const QString Ticket = QStringLiteral("T-FRAME-1");
// The user the fixture attaches as, so rows added while this key is set count as the user's own.
const QString Me = QStringLiteral("P100");

// Scripted prompts that also keep what each input box and save dialog started from.
class TPrompts : public TScriptedPrompts {
public:
    // Records the value the frame proposed before the scripted answer replaces it.
    std::optional<QString> inputText(const QString& ATitle, const QString& ALabel,
                                     const QString& AValue = {}, int AMaxLength = 0) override {
        StartedFrom.append(AValue);
        return TScriptedPrompts::inputText(ATitle, ALabel, AValue, AMaxLength);
    }
    QString saveFile(const QString& ATitle, const QString& AFilter,
                     const QString& AFileName = {}) override {
        StartedFrom.append(AFileName);
        return TScriptedPrompts::saveFile(ATitle, AFilter, AFileName);
    }
    // "kind title: text" of each prompt shown.
    QStringList Seen() const {
        QStringList seen;
        for (const TPrompt& p : Shown())
            seen.append(p.Kind + u' ' + p.Title + QStringLiteral(": ") + p.Text);
        return seen;
    }

    // Starting values of input boxes and save dialogs in call order; tests clear it between
    // phases.
    QStringList StartedFrom;
};

// The frame on the screen over the pawn ticket attachments of one ticket, added by Me with every
// right; what it hands the desktop is recorded instead of opened.
class AttachmentsFrame : public ::testing::Test {
protected:
    // Connection, table, key fields and both keys are set before show, so the frame comes up
    // already listing this ticket's rows.
    AttachmentsFrame() {
        Frame.SetConnection(&Site.Db());
        Frame.SetTableName("PawnAttachments");
        Frame.SetAttachedToFKeyFields("PawnTickNo");
        Frame.SetUserFKey(Me);
        Frame.SetAttachedToFKey(Ticket);
        Frame.show();
        // Returning true tells the store that the open succeeded, so it raises no error for the
        // recorded address.
        TdtmAttachments::SetOpener([this](const QUrl& AUrl) {
            Opened.append(AUrl);
            return true;
        });
    }
    ~AttachmentsFrame() override { TdtmAttachments::SetOpener({}); }

    // The data module owned by the frame, giving tests the same listing and current row that the
    // grid uses.
    TdtmAttachments& Store() { return Frame.dtmAttachments(); }
    QString File(const QString& AName, const QByteArray& ABytes) {
        const QString path = Dir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
        return path;
    }
    // "name size" of each attachment listed, in the order of the names' characters (the engines
    // collate differently).
    QStringList Listed() {
        QStringList listed;
        for (const TVqAttachmentInfo& a : Store().AttachmentList())
            listed.append(a.FileName + u' ' + QString::number(a.Size));
        listed.sort();
        return listed;
    }
    // Counts every row in the table whatever its ticket, so it also shows when nothing at all was
    // written.
    int Stored() { return QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PawnAttachments").toInt(); }

    TSeededSite Site;
    TPrompts Prompts;
    TModalDriver Driver;
    QTemporaryDir Dir;
    QList<QUrl> Opened;
    // Declared last so that it is built after Site, Prompts and Driver and destroyed before them,
    // since its constructor and destructor run against the site's database.
    TfraAttachments Frame;
};

TEST_F(AttachmentsFrame, ButtonsFollowTheRightsAndTheRow) {
    // The row added under another user is "theirs" for the limited-delete cases below.
    Frame.SetUserFKey("P200");
    const QString theirs = Store().AddURLAttachment("https://example.com/theirs.html");
    Frame.SetUserFKey(Me);
    const QString mine = Store().AddURLAttachment("https://example.com/mine.html");
    // Every button, with the menu item that does the same.
    const QList<std::pair<QPushButton*, QAction*>> commands{
        {Frame.btnAdd, Frame.miAddFromFile},
        {Frame.btnOpen, Frame.miOpen},
        {Frame.btnSaveAs, Frame.miSaveAs},
        {Frame.btnDelete, Frame.miDelete},
        {Frame.btnEditComments, Frame.miEditComments},
        {Frame.btnRefresh, nullptr}};
    const auto enabled = [&] {
        QStringList on;
        for (const auto& [button, item] : commands) {
            if (item) {
                EXPECT_EQ(item->isEnabled(), button->isEnabled())
                    << item->objectName().toStdString();
            }
            if (button->isEnabled())
                on.append(button->objectName());
        }
        return on.join(u' ');
    };
    // From the cases: with editing off, only Open, Save As and Refresh are enabled. Delete needs
    // editing plus either full rights, or limited rights on a row that Me added. A right of None
    // never allows delete, while Edit Comments needs only editing.
    const struct {
        bool Editing;
        TVqAccessDelete Right;
        bool Mine;
        QString Enabled;
    } cases[] = {
        {true, TVqAccessDelete::Full, false,
         "btnAdd btnOpen btnSaveAs btnDelete btnEditComments btnRefresh"},
        {false, TVqAccessDelete::Full, true, "btnOpen btnSaveAs btnRefresh"},
        {true, TVqAccessDelete::Limited, true,
         "btnAdd btnOpen btnSaveAs btnDelete btnEditComments btnRefresh"},
        {true, TVqAccessDelete::Limited, false,
         "btnAdd btnOpen btnSaveAs btnEditComments btnRefresh"},
        {true, TVqAccessDelete::None, true, "btnAdd btnOpen btnSaveAs btnEditComments btnRefresh"},
    };
    for (const auto& c : cases) {
        Frame.SetEditingEnabled(c.Editing);
        Frame.SetAccessDelete(c.Right);
        ASSERT_TRUE(Store().LocateAttachment(c.Mine ? mine : theirs));
        EXPECT_EQ(enabled(), c.Enabled) << c.Editing << int(c.Right) << c.Mine;
    }
    // A record without attachments, and no record at all.
    Frame.SetAttachedToFKey("T-FRAME-2");
    EXPECT_EQ(enabled(), "btnAdd btnRefresh");
    Frame.SetAttachedToFKey(QString());
    EXPECT_EQ(enabled(), "");
}

TEST_F(AttachmentsFrame, EveryColumnSortsBothWays) {
    for (const char* page : {"b", "a", "c"})
        Store().AddURLAttachment(QStringLiteral("https://example.com/%1.html").arg(page));
    const auto names = [&] {
        QStringList names;
        for (const TVqAttachmentInfo& a : Store().AttachmentList())
            names.append(a.FileName);
        return names.join(u' ');
    };
    // Before any header click, the list comes in ascending file-name order.
    EXPECT_EQ(names(), "example.coma.url example.comb.url example.comc.url");
    QHeaderView* titles = Frame.wdgrAttachments->horizontalHeader();
    // Each header is clicked twice, once for each direction, and the row count must stay at 3 so
    // that no sort drops rows.
    for (int column = 0; column < titles->count(); ++column) {
        emit titles->sectionClicked(column);
        emit titles->sectionClicked(column);
        EXPECT_EQ(Store().RecordCount(), 3) << column;
    }
    // Last sorted: the comments (the addresses), descending.
    EXPECT_EQ(names(), "example.comc.url example.comb.url example.coma.url");
    // No prompt means that no column's sort raised an error.
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

TEST_F(AttachmentsFrame, ChosenFilesAreStoredTogetherAndATooLargeOneIsSkipped) {
    const QString first = File("first.txt", "abc");
    const QString last = File("last.txt", QByteArray(600000, 'z'));
    // Sparse: as large as it says, at no cost in disk.
    const QString large = Dir.filePath("large.bin");
    QFile sparse(large);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // One byte over MaxAttachmentSize is the smallest size the frame must refuse.
    ASSERT_TRUE(sparse.resize(Store().MaxAttachmentSize() + 1));
    sparse.close();

    // Meanwhile the window cannot be closed, and the progress panel shows.
    bool closed = true;
    bool panelShown = false;
    // The zero-delay timer fires during the add's own event processing, so it sees the progress
    // panel and tries to close the frame while the add is under way.
    QTimer::singleShot(0, &Frame, [&] {
        panelShown = Frame.pnlProgress->isVisible();
        closed = Frame.close();
    });
    // The three paths answer the open-files prompt; the oversized one sits between two files that
    // are accepted.
    Prompts.Answer(QStringList{first, large, last});
    Frame.AddFromFile();
    // The oversized file draws one information prompt naming it and is skipped, while the files on
    // either side of it are still stored.
    EXPECT_EQ(Prompts.Seen(), (QStringList{"openFiles File to attach: All files (*)",
                                           "information : [" + large +
                                               "] is too large to be added as an attachment."}));
    EXPECT_EQ(Listed(), (QStringList{"first.txt 3", "last.txt 600000"}));
    EXPECT_TRUE(panelShown);
    // The close attempted during the add was refused. Once the add ends, the frame is still up and
    // the progress panel is hidden.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Frame.isVisible());
    EXPECT_FALSE(Frame.pnlProgress->isVisible());
}

TEST_F(AttachmentsFrame, AFailureStoresNoneOfTheChosenFiles) {
    const QString gone = Dir.filePath("gone.txt");
    // The middle path was never written, so loading it fails after the first file has already gone
    // in.
    Prompts.Answer(QStringList{File("first.txt", "abc"), gone, File("last.txt", "xyz")});
    Frame.AddFromFile();
    // The open-files prompt comes first, then the error prompt naming the missing file.
    ASSERT_EQ(Prompts.Shown().size(), 2);
    EXPECT_EQ(Prompts.Shown()[1].Kind, "error");
    EXPECT_TRUE(Prompts.Shown()[1].Text.contains("gone.txt"));
    // Nothing is kept from the first file either, and no transaction is left open: the chosen
    // files are stored all together or not at all.
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Listed(), QStringList());
    EXPECT_FALSE(Site.Db().InTransaction());
}

TEST_F(AttachmentsFrame, AClipboardPictureIsNamedUntilTheNameIsValidAndStoredAsJpeg) {
    QGuiApplication::clipboard()->clear();
    // An empty clipboard gives one information prompt and no row.
    Frame.AddFromClipboard();
    EXPECT_EQ(Prompts.Seen(), QStringList{"information : No bitmap images are in the clipboard."});
    EXPECT_EQ(Stored(), 0);

    Prompts.Clear();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    // Two names are queued. The first, with a '?', is refused with an error and the box opens
    // again; the second is accepted.
    Prompts.Answer(QString("shot?.png"));
    Prompts.Answer(QString("shot.png"));
    Frame.AddFromClipboard();
    const QString prompt =
        "inputText Filename: Enter a filename for the clipboard image attachment.";
    EXPECT_EQ(Prompts.Seen(),
              (QStringList{prompt,
                           "error : A filename cannot contain any of the following characters: "
                           "\n\r\t\\ / : * ? \" < > | ",
                           prompt}));
    // The first box starts from the default name, and the second starts from the name just
    // refused.
    EXPECT_EQ(Prompts.StartedFrom, (QStringList{"ClipboardImage.jpg", "shot?.png"}));
    ASSERT_EQ(Store().AttachmentList().size(), 1);
    // The picture is stored as JPEG, so the given extension is replaced: "shot.png" becomes
    // "shot.jpg".
    EXPECT_EQ(Store().CurrentAttachment().FileName, "shot.jpg");

    // Saved as, it is the picture as JPEG.
    const QString saved = Dir.filePath("saved.jpg");
    Prompts.StartedFrom.clear();
    Prompts.Answer(saved);
    Frame.SaveAs();
    // The save dialog proposes the stored file name.
    EXPECT_EQ(Prompts.StartedFrom, QStringList{"shot.jpg"});
    QImage back;
    ASSERT_TRUE(back.load(saved, "JPG"));
    EXPECT_EQ(back.size(), picture.size());

    // Cancel adds nothing.
    Prompts.Answer(QVariant());
    Frame.AddFromClipboard();
    EXPECT_EQ(Stored(), 1);
}

TEST_F(AttachmentsFrame, AnAddressIsAddedAndDeleteAsksFirst) {
    // The first URL prompt is cancelled, so only the second prompt adds a row.
    Prompts.Answer(QVariant());
    Frame.AddURL();
    EXPECT_EQ(Stored(), 0);
    Prompts.Answer(QString("https://example.com/page.html"));
    Frame.AddURL();
    EXPECT_EQ(Prompts.Seen(), (QStringList(2, "inputText URL: Enter URL")));
    ASSERT_EQ(Stored(), 1);
    EXPECT_EQ(Store().CurrentAttachment().Comments, "https://example.com/page.html");

    Prompts.Clear();
    // Answering No to the confirmation keeps the row; answering Yes deletes it.
    Prompts.Answer(TVqAnswer::No);
    Frame.DeleteAttachment();
    EXPECT_EQ(Stored(), 1);
    Prompts.Answer(TVqAnswer::Yes);
    Frame.DeleteAttachment();
    EXPECT_EQ(Prompts.Seen(), (QStringList(2, "confirm : Delete attachment?")));
    EXPECT_EQ(Stored(), 0);
    // With the ticket's only row deleted, Delete is disabled again.
    EXPECT_FALSE(Frame.btnDelete->isEnabled());
}

TEST_F(AttachmentsFrame, CommentsArePostedOnOkOnlyAndNotWhileTheRowIsLocked) {
    const QString key = Store().AddURLAttachment("https://example.com/page.html");
    const auto comments = [&] {
        return QueryScalar(Site.Db(), "SELECT Comments FROM PawnAttachments WHERE UniqueKey = :k",
                           {key})
            .toString();
    };
    // Queues the driver's action for the modal editor and then opens the editor. The action checks
    // the editor's title, size and starting text, types AText and presses the named button.
    const auto edit = [&](const QString& AText, const char* AButton) {
        Driver.Then([=](QWidget* AEditor) {
            EXPECT_EQ(AEditor->windowTitle(), "Comments");
            EXPECT_EQ(AEditor->size(), QSize(561, 396));
            auto* memo = TModalDriver::Find<QPlainTextEdit>(AEditor, "memComments");
            EXPECT_EQ(memo->toPlainText(), "https://example.com/page.html");
            memo->setPlainText(AText);
            TModalDriver::Find<QPushButton>(AEditor, AButton)->click();
        });
        Frame.EditComments();
    };
    // Cancel leaves the stored comments as they were; OK posts the new text and leaves no entry in
    // RecordLocks.
    edit("dropped", "btnCancel");
    EXPECT_EQ(comments(), "https://example.com/page.html");
    edit("Seen at the shop.", "btnOK");
    EXPECT_EQ(comments(), "Seen at the shop.");
    EXPECT_EQ(Store().CurrentAttachment().Comments, "Seen at the shop.");
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM RecordLocks").toInt(), 0);

    // Someone else editing the row: told, and no editor.
    const auto other = Site.Connect();
    TVqMSQuery row;
    row.SetConnection(other.get());
    row.SetSQLText("SELECT * FROM PawnAttachments WHERE UniqueKey = :k");
    row.ParamByName("k").SetValue(key);
    row.Open();
    row.Edit();
    // The frame shows only an error prompt and opens no editor while the other connection holds
    // the row.
    Frame.EditComments();
    EXPECT_EQ(Driver.Pending(), 0);
    ASSERT_EQ(Prompts.Shown().size(), 1);
    EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
    row.Cancel();
    EXPECT_EQ(comments(), "Seen at the shop.");
    // After the refusal, the stored comments are unchanged and the frame's query is back in browse
    // state.
    EXPECT_EQ(Store().qryAttachmentList.State(), TDataSetState::dsBrowse);
}

TEST_F(AttachmentsFrame, KeysReachEveryCommand) {
    using namespace UserInput;
    Store().AddURLAttachment("https://example.com/page.html");
    Activate(&Frame);
    Frame.wdgrAttachments->setFocus();
    // Tab goes round the grid and the buttons.
    QStringList round;
    // Seven tabs pass the six buttons in order and come back to the grid.
    for (int i = 0; i < 7; ++i) {
        Press(&Frame, Qt::Key_Tab);
        round.append(Focused());
    }
    EXPECT_EQ(round, (QStringList{"btnAdd", "btnOpen", "btnSaveAs", "btnDelete", "btnEditComments",
                                  "btnRefresh", "wdgrAttachments"}));

    // Return on the grid opens the current row, which hands its address to the recorder.
    Press(&Frame, Qt::Key_Return);
    EXPECT_EQ(Opened, QList<QUrl>{QUrl("https://example.com/page.html")});
    Prompts.Answer(TVqAnswer::No);
    // Delete asks for confirmation, and the No answer keeps the row.
    Press(&Frame, Qt::Key_Delete);
    Prompts.Answer(QStringList());
    // Insert shows the open-files prompt; the empty answer adds nothing, and focus goes back to
    // the grid.
    Press(&Frame, Qt::Key_Insert);
    EXPECT_EQ(Focused(), "wdgrAttachments");
    // Adding works from a button too.
    QGuiApplication::clipboard()->clear();
    Frame.btnRefresh->setFocus();
    // Ctrl+V adds from the clipboard even with a button focused. The empty clipboard gives the
    // information prompt, and focus returns to the grid.
    Press(&Frame, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(
        Prompts.Seen(),
        (QStringList{"confirm : Delete attachment?", "openFiles File to attach: All files (*)",
                     "information : No bitmap images are in the clipboard."}));
    EXPECT_EQ(Focused(), "wdgrAttachments");
    EXPECT_EQ(Stored(), 1);

    // None of it while editing is off.
    Frame.SetEditingEnabled(false);
    Prompts.Clear();
    // With editing off, neither Insert nor Delete shows any prompt.
    Press(&Frame, Qt::Key_Insert);
    Press(&Frame, Qt::Key_Delete);
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

TEST_F(AttachmentsFrame, CaptureWindowsAreOfferedOnceThereAndWhatTheySaveIsAdded) {
    const auto shown = [&] {
        QStringList items;
        for (QAction* a : Frame.pmAddSourceMenu->actions())
            if (a->isVisible())
                items.append(a->objectName());
        return items;
    };
    // Clicking Add pops up the source menu; it is hidden again so that the next step can go on.
    const auto popUp = [&] {
        Frame.btnAdd->click();
        EXPECT_TRUE(Frame.pmAddSourceMenu->isVisible());
        Frame.pmAddSourceMenu->hide();
    };
    popUp();
    // With no capture windows registered, only the file, clipboard and URL items are offered.
    EXPECT_EQ(shown(), (QStringList{"miAddFromFile", "miAddFromClipboard", "miAddURL"}));

    // Each window saves into the folder it is given.
    QStringList saved;
    const auto window = [&](const QString& AName, const QByteArray& ABytes,
                            const QString& AComments) {
        // Each fake window writes its bytes into the folder the frame gives it, then returns that
        // path and its comments.
        return [&saved, AName, ABytes, AComments](QWidget*, const QString& AFolder) {
            QFile file(AFolder + u'/' + AName);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ABytes);
            saved.append(file.fileName());
            return TVqWindowResult{file.fileName(), AComments};
        };
    };
    const QByteArray jpeg = JpegPicture({8, 8}, Qt::blue);
    RegisterWindowFactory(TVqWindowKind::Camera, window("frame.jpg", jpeg, {}));
    RegisterWindowFactory(TVqWindowKind::SoundRecorder,
                          window("clip.wav", "RIFF....", "Interview at the counter"));
    // The guard unregisters both factories even when an assertion ends the test early, so later
    // tests see no capture items.
    const auto unregister = qScopeGuard([] {
        RegisterWindowFactory(TVqWindowKind::Camera, {});
        RegisterWindowFactory(TVqWindowKind::SoundRecorder, {});
    });
    popUp();
    // Once windows are registered, the recorder and camera items appear as well.
    EXPECT_EQ(shown(), (QStringList{"miAddFromFile", "miAddFromClipboard", "miAddURL",
                                    "miAddFromRecorder", "miAddFromCamera"}));

    // Only the camera asks for a name, so one answer covers both triggers; the recorder's clip
    // keeps its own name.
    Prompts.Answer(QString("Suspect"));
    Frame.miAddFromCamera->trigger();
    Frame.miAddFromRecorder->trigger();
    EXPECT_EQ(
        Prompts.Seen(),
        QStringList{"inputText Filename: Enter a filename for the captured image attachment."});
    EXPECT_EQ(Prompts.StartedFrom, QStringList{"CameraImage.jpg"});
    // The camera capture gets the given name with ".jpg" and the JPEG's size; the clip is the 8
    // bytes its window wrote.
    EXPECT_EQ(Listed(), (QStringList{"Suspect.jpg " + QString::number(jpeg.size()), "clip.wav 8"}));
    // The recorder's comments go with its clip.
    ASSERT_TRUE(Frame.dtmAttachments().qryAttachmentList.Locate("FileName", {"clip.wav"}));
    EXPECT_EQ(Frame.dtmAttachments().CurrentAttachment().Comments, "Interview at the counter");
    // The files only carried the captures over.
    for (const QString& file : saved)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}
} // namespace
