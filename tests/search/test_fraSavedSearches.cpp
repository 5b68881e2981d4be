/*
 * Tests for the saved-searches frame, driven the way a user would drive it: through its list
 * widget, its actions found by object name, and the in-place name editor. Each assertion compares
 * the list captions with the rows in the SavedSearches table, read by a separate query on the
 * seeded site's database. Prompts the frame raises are recorded by the fixture's TScriptedPrompts
 * and checked through Shown, Texts and Clear. Every frame gets a connection of its own from the
 * site, which lets one test act as several workstations. The fixture's Connections vector owns
 * those connections, so they outlive the frames a test creates.
 */
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqUniqueID.h"
#include "dmAccess.h"
#include "fraSavedSearches.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Compared verbatim with Prompts.Texts(), so the \r\n line break inside the message is part of
// what is checked.
const QString DuplicateName =
    QStringLiteral("A search with the name you specified already exists.\r\n"
                   "Specify a different search name.");

// Fixture members are destroyed in reverse order: Connections first, then Prompts, then Site.
// Frames are locals in each test, so they are gone before any of these.
class SavedSearches : public ::testing::Test {
protected:
    // A frame on a connection of its own (as one workstation), shown, listing the searches of
    // APerNo in AProgram.
    std::unique_ptr<TfraSavedSearches> Frame(const QString& APerNo,
                                             const QString& AProgram = QStringLiteral("PAWN")) {
        // The connection is stored before the frame gets its raw pointer at the next lines. The
        // vector holds unique_ptrs, so growing it moves the pointers but not the connections, and
        // get() stays valid for the whole test.
        Connections.push_back(Site.Connect());
        auto frame = std::make_unique<TfraSavedSearches>();
        frame->SetConnection(Connections.back().get());
        frame->SetProgramName(AProgram);
        frame->SetPerNo(APerNo);
        // Showing the frame is needed for Editor() below, which only accepts a visible line edit;
        // in a hidden window the in-place editor would never count as open.
        frame->show();
        return frame;
    }
    static QListWidget* List(TfraSavedSearches& AFrame) {
        // Found by object name; the helpers below call this on every use rather than caching the
        // list.
        return AFrame.findChild<QListWidget*>(QStringLiteral("lvSavedSearches"));
    }
    static QStringList Captions(TfraSavedSearches& AFrame) {
        // Items are read by row, so comparisons against a QStringList check the display order as
        // well as the contents.
        QStringList captions;
        for (int i = 0; i < List(AFrame)->count(); ++i)
            captions.append(List(AFrame)->item(i)->text());
        return captions;
    }
    static void Trigger(TfraSavedSearches& AFrame, const char* AMenuItem) {
        // The action is found among the frame's children by object name, and trigger() runs its
        // handler before returning.
        AFrame.findChild<QAction*>(QLatin1String(AMenuItem))->trigger();
    }
    static QListWidgetItem* Select(TfraSavedSearches& AFrame, const QString& ACaption) {
        const QList<QListWidgetItem*> found = List(AFrame)->findItems(ACaption, Qt::MatchExactly);
        // A non-fatal check: the test goes on after a miss, and the null return lets callers such
        // as the open test ASSERT on it.
        EXPECT_EQ(found.size(), 1) << ACaption.toStdString();
        if (found.isEmpty())
            return nullptr;
        List(AFrame)->setCurrentItem(found[0]);
        return found[0];
    }
    // The in-place editor open on the list, if any.
    static QLineEdit* Editor(TfraSavedSearches& AFrame) {
        // The in-place editor is a child of the viewport. Only a visible one is returned, so a
        // line edit left behind after editing ends is not taken for an open editor.
        for (QLineEdit* edit : List(AFrame)->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // Ends the open in-place edit with a key, after typing ANewName unless it is null.
    static void EndEdit(TfraSavedSearches& AFrame, Qt::Key AKey, const QString& ANewName = {}) {
        QLineEdit* editor = Editor(AFrame);
        ASSERT_NE(editor, nullptr);
        // The default {} is a null QString, which leaves the proposed text in place; passing ""
        // would clear the editor instead.
        if (!ANewName.isNull())
            editor->setText(ANewName);
        // The key goes to the editor itself. Processing events afterwards lets the commit or
        // cancel run before the check that the editor has closed.
        QTest::keyClick(editor, AKey);
        QCoreApplication::processEvents();
        // An ASSERT in a void helper only returns from the helper; the calling test keeps running
        // after the recorded failure.
        ASSERT_EQ(Editor(AFrame), nullptr);
    }
    static void Rename(TfraSavedSearches& AFrame, const QString& ACaption,
                       const QString& ANewName) {
        Select(AFrame, ACaption);
        Trigger(AFrame, "miSavedSearchRename");
        EndEdit(AFrame, Qt::Key_Return, ANewName);
    }
    // Saves a search and keeps the proposed name.
    static void Save(TfraSavedSearches& AFrame, const QString& AState = QStringLiteral("state"),
                     const QString& ASummary = {}) {
        // SaveSearch adds the entry and opens its name for editing (the first test checks this);
        // Escape then ends the edit without changing the name.
        AFrame.SaveSearch(AState, ASummary);
        EndEdit(AFrame, Qt::Key_Escape);
    }
    // The names stored for a person and program, in the list's order.
    QStringList Stored(const QString& APerNo, const QString& AProgram = QStringLiteral("PAWN")) {
        QStringList names;
        TVqMSQuery query;
        // Reads through the site's own database handle rather than any frame's connection, so it
        // sees only what was actually written.
        query.SetConnection(&Site.Db());
        query.SetSQLText("SELECT SearchName FROM SavedSearches WHERE PerNo = :PerNo AND "
                         "ProgramName = :ProgramName");
        query.ParamByName("PerNo").SetValue(APerNo);
        query.ParamByName("ProgramName").SetValue(AProgram);
        // The statement has no ORDER BY, so the order is set by the sort below instead.
        for (query.Open(); !query.Eof(); query.Next())
            names.append(query.FieldByName("SearchName")->AsString());
        // The comparison ignores case: "SEARCH 5" sorts between "Search 4" and "Search 6". A
        // case-sensitive sort would put it first, because 'E' comes before 'e'.
        std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
            return A.compare(B, Qt::CaseInsensitive) < 0;
        });
        return names;
    }
    // For example, Names({1, 3}) gives "Search 1" and "Search 3".
    static QStringList Names(std::initializer_list<int> ANumbers) {
        QStringList names;
        for (int n : ANumbers)
            names.append(QStringLiteral("Search %1").arg(n));
        return names;
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    std::vector<std::unique_ptr<TVqSQLDatabase>> Connections;
};

// Fresh site, so the numbering starts at 1 for person P1.
TEST_F(SavedSearches, NewSearchesTakeTheFirstFreeNumberAndOpenTheirNameForEditing) {
    auto frame = Frame("P1");
    for (int i = 0; i < 3; ++i)
        Save(*frame);
    EXPECT_EQ(Captions(*frame), Names({1, 2, 3}));
    EXPECT_EQ(Stored("P1"), Names({1, 2, 3}));

    // Deleting the middle entry leaves a gap that the next save must fill before any higher number
    // is used.
    Select(*frame, "Search 2");
    Trigger(*frame, "miSavedSearchDelete");
    EXPECT_EQ(Captions(*frame), Names({1, 3}));
    EXPECT_EQ(Stored("P1"), Names({1, 3}));

    // Called directly rather than through Save, so the editor can be inspected while it is still
    // open.
    frame->SaveSearch("state", "");
    EXPECT_EQ(Captions(*frame), Names({1, 2, 3}));
    EXPECT_EQ(Stored("P1"), Names({1, 2, 3}));
    ASSERT_NE(Editor(*frame), nullptr);
    EXPECT_EQ(Editor(*frame)->text(), "Search 2");
    EXPECT_EQ(List(*frame)->currentItem()->text(), "Search 2");
    EndEdit(*frame, Qt::Key_Escape);

    // A name taken in another letter case is taken.
    Rename(*frame, "Search 3", "SEARCH 5");
    // After the rename the list holds Search 1, Search 2 and SEARCH 5. The three saves take 3 and
    // 4, skip 5 because "SEARCH 5" holds it in another case, and then take 6.
    for (int i = 0; i < 3; ++i)
        Save(*frame);
    const QStringList expected{"Search 1", "Search 2", "Search 3",
                               "Search 4", "SEARCH 5", "Search 6"};
    EXPECT_EQ(Captions(*frame), expected);
    EXPECT_EQ(Stored("P1"), expected);
    // Neither the saves nor the rename may raise any prompt.
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

TEST_F(SavedSearches, RenameRefusesTheNameOfAnotherEntryInAnyLetterCase) {
    const struct {
        QString NewName;
        bool Accepted;
    } cases[] = {
        {"SEARCH 2", false}, {"search 2", false}, {"Search 2", false},
        {"Search 1", true},  {"SEARCH 1", true},  {"Rings over 500", true},
    };
    // Each case uses a new person number, so both of its saves start again at Search 1 and Search
    // 2.
    int person = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NewName.toStdString());
        const QString perNo = QStringLiteral("P%1").arg(++person);
        auto frame = Frame(perNo);
        Save(*frame);
        Save(*frame);
        // Clears the prompt record after the saves, so only what the rename shows is compared.
        Prompts.Clear();

        // "Search 1" and "SEARCH 1" are accepted because they match only the entry being renamed.
        // Only the other entry's name, in any case, is refused.
        Rename(*frame, "Search 1", c.NewName);
        const QStringList expected =
            c.Accepted ? QStringList{c.NewName, "Search 2"} : Names({1, 2});
        EXPECT_EQ(Captions(*frame), expected);
        EXPECT_EQ(Stored(perNo), expected);
        const QStringList shown = c.Accepted ? QStringList{} : QStringList{DuplicateName};
        EXPECT_EQ(Prompts.Texts(), shown);
        if (!c.Accepted) {
            // The duplicate-name message is expected as an error rather than another kind of
            // prompt.
            EXPECT_EQ(Prompts.Shown()[0].Kind, "error");
        }
    }
}

// The name box takes no more than the 100 characters a stored name may have; a longer name
// that gets past the box is refused with a message, and the old name stays on every engine.
TEST_F(SavedSearches, NamesLongerThanTheColumnAreCutByTheBoxAndRefusedPastIt) {
    // 100 characters is the most a stored name may have; tooLong is 101 characters.
    const QString longest(100, u'N');
    const QString tooLong = longest + u'X';
    auto frame = Frame("P1");
    Save(*frame);
    Prompts.Clear();

    Select(*frame, "Search 1");
    Trigger(*frame, "miSavedSearchRename");
    ASSERT_NE(Editor(*frame), nullptr);
    EXPECT_EQ(Editor(*frame)->maxLength(), 100);
    // Types all 101 characters; the editor's max length drops the last one, so exactly 100 reach
    // the commit.
    QTest::keyClicks(Editor(*frame), tooLong);
    EXPECT_EQ(Editor(*frame)->text(), longest);
    EndEdit(*frame, Qt::Key_Return);
    EXPECT_EQ(Captions(*frame), QStringList{longest});
    EXPECT_EQ(Stored("P1"), QStringList{longest});
    EXPECT_TRUE(Prompts.Shown().isEmpty());

    // Past the box (a name set by code): one clear message, nothing stored.
    Select(*frame, longest);
    Trigger(*frame, "miSavedSearchRename");
    ASSERT_NE(Editor(*frame), nullptr);
    // Lifts the editor's limit so the full 101-character name reaches the frame's own length
    // check.
    Editor(*frame)->setMaxLength(32767);
    EndEdit(*frame, Qt::Key_Return, tooLong);
    EXPECT_EQ(Prompts.Texts(), QStringList{"A search name can be at most 100 characters long.\r\n"
                                           "Specify a shorter search name."});
    EXPECT_EQ(Captions(*frame), QStringList{longest});
    EXPECT_EQ(Stored("P1"), QStringList{longest});
}

TEST_F(SavedSearches, OpenHandsBackTheStoredStateByMenuDoubleClickAndEnter) {
    // The state text separates its parts with control characters and can be long.
    QString state;
    // Each piece is 20 characters plus the digits of i. Over 0 to 1999 that is 2000 × 20 + 6,890
    // digits, which comes to 46,890 characters that must come back unchanged.
    for (int i = 0; i < 2000; ++i)
        state += QStringLiteral("edtLastName%1\x1F"
                                "SMITH\x02"
                                "1\x03")
                     .arg(i);
    // Holds <, >, & and \r\n, which the tooltip check later expects to see escaped and with \n
    // line breaks.
    const QString summary =
        QStringLiteral("Last Name:   SMITH <soundex> & co\r\nDate From:   1/1/2015");
    // The saving frame is a temporary, destroyed at the end of this statement. Its connection
    // stays in Connections, and each gesture then reads the row on a new frame.
    Save(*Frame("P1"), state, summary);

    // Three ways of opening the entry: the menu action, a double click on the item, and the Return
    // key on the list.
    const std::function<void(TfraSavedSearches&, QListWidgetItem*)> gestures[] = {
        [](TfraSavedSearches& AFrame, QListWidgetItem*) { Trigger(AFrame, "miSavedSearchOpen"); },
        [](TfraSavedSearches& AFrame, QListWidgetItem* AItem) {
            // Clicks at the middle of the item's rectangle, in viewport coordinates, so the events
            // hit the item itself.
            const QPoint at = List(AFrame)->visualItemRect(AItem).center();
            // The single click before the double click lands on an entry that is already selected;
            // the wait further on checks that it does not start a rename.
            QTest::mouseClick(List(AFrame)->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(List(AFrame)->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(List(AFrame)->viewport(), Qt::LeftButton, {}, at);
        },
        [](TfraSavedSearches& AFrame, QListWidgetItem*) {
            // Sent to the list widget itself, not to its viewport.
            QTest::keyClick(List(AFrame), Qt::Key_Return);
        },
    };
    int gesture = 0;
    for (const auto& open : gestures) {
        SCOPED_TRACE(gesture++);
        // Another workstation of the same user reads it back.
        auto frame = Frame("P1");
        QStringList opened;
        // Records every state the frame hands back, so the size check can catch an open that fires
        // twice.
        frame->SetOnOpenSearch([&](const QString& AState) { opened.append(AState); });
        // A new frame has no selection yet, so this Open must not call the handler.
        Trigger(*frame, "miSavedSearchOpen");
        EXPECT_TRUE(opened.isEmpty()) << "nothing selected";

        QListWidgetItem* item = Select(*frame, "Search 1");
        ASSERT_NE(item, nullptr);
        open(*frame, item);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].size(), state.size());
        EXPECT_EQ(opened[0], state);
        // A click on the selected entry edits its name, but not when it was a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        // The wait above runs past the double-click interval plus 100 ms, so any rename the first
        // click would have started has had time to open.
        EXPECT_EQ(Editor(*frame), nullptr);

        // The tooltip wraps the summary in a pre block set in the system fixed-width font, whose
        // family differs from one platform to another.
        const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        EXPECT_EQ(item->toolTip(), "<pre style=\"font-family: '" + family +
                                       "'\">Last Name:   SMITH &lt;soundex&gt; &amp; co\n"
                                       "Date From:   1/1/2015</pre>");
    }
}

TEST_F(SavedSearches, UsersAndProgramsSeeOnlyTheirOwnSearches) {
    // P1 owns searches under two programs and PAWN has two owners, so a frame that filtered on
    // only one of the two keys would show extra rows.
    const struct {
        QString Program;
        QString PerNo;
    } owners[] = {{"PAWN", "P1"}, {"PAWN", "P2"}, {"RMS", "P1"}};
    std::vector<std::unique_ptr<TfraSavedSearches>> frames;
    for (const auto& owner : owners)
        frames.push_back(Frame(owner.PerNo, owner.Program));
    // Interleaved, so that every frame saves while the others have rows.
    for (int round = 0; round < 3; ++round)
        for (size_t i = round; i < frames.size(); ++i)
            Save(*frames[i], owners[i].Program + "/" + owners[i].PerNo);

    // The interleaved saves run round r for frames i ≥ r: frame 0 saves once, frame 1 twice and
    // frame 2 three times. Each stores "PROGRAM/PERNO" as its state, so an open shows which
    // owner's row came back.
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        TfraSavedSearches& frame = *frames[i];
        // Re-reads the list before it is compared with what the other frames have since written.
        Trigger(frame, "miRefreshSearches");
        const QStringList own = Names({1, 2, 3}).mid(0, int(i) + 1);
        EXPECT_EQ(Captions(frame), own);
        EXPECT_EQ(Stored(owners[i].PerNo, owners[i].Program), own);
        QStringList opened;
        frame.SetOnOpenSearch([&](const QString& AState) { opened.append(AState); });
        for (const QString& caption : own) {
            Select(frame, caption);
            Trigger(frame, "miSavedSearchOpen");
        }
        // The QStringList(n, value) constructor builds n copies of the owner's state.
        EXPECT_EQ(opened, QStringList(own.size(), owners[i].Program + "/" + owners[i].PerNo));
    }

    // Writing the person or the program lists the other owner's searches.
    frames[0]->SetPerNo("P2");
    // Setting the person or the program re-lists at once, with no refresh. Frame 0 becomes PAWN/P2
    // (2 entries), then RMS/P2 (none), then RMS/P1 (3 entries).
    EXPECT_EQ(Captions(*frames[0]), Names({1, 2}));
    frames[0]->SetProgramName("RMS");
    EXPECT_EQ(Captions(*frames[0]), QStringList{});
    frames[0]->SetPerNo("P1");
    EXPECT_EQ(Captions(*frames[0]), Names({1, 2, 3}));
}

TEST_F(SavedSearches, DeletingARowAnotherClientDeletedRemovesOnlyTheListEntry) {
    auto here = Frame("P1");
    for (int i = 0; i < 3; ++i)
        Save(*here);
    // The second frame lists the same three rows on its own connection, as another workstation.
    auto there = Frame("P1");
    Select(*here, "Search 2");
    Select(*there, "Search 2");
    Trigger(*there, "miSavedSearchDelete");
    EXPECT_EQ(Stored("P1"), Names({1, 3}));

    // The row is already gone from the table. Deleting it here must still take the entry off the
    // list, raise no error, and leave the other rows alone.
    Trigger(*here, "miSavedSearchDelete");
    EXPECT_EQ(Captions(*here), Names({1, 3}));
    EXPECT_EQ(Stored("P1"), Names({1, 3}));

    // Without a selection Delete deletes nothing.
    List(*here)->clearSelection();
    // The current item may survive clearSelection; nothing is deleted, so Delete depends on the
    // selection and not on the current item.
    Trigger(*here, "miSavedSearchDelete");
    EXPECT_EQ(Stored("P1"), Names({1, 3}));
    EXPECT_EQ(Captions(*here), Names({1, 3}));
}

TEST_F(SavedSearches, SignInListsTheSignedInUsersSearches) {
    TdtmAccess access;
    // Looks up the person number that signing in as ADMIN will give the frames.
    const QString perNo = access.GetLoginPERNO("ADMIN");
    ASSERT_FALSE(perNo.isEmpty());
    // The default program name is the executable's file name without its extensions, in upper
    // case.
    const QString program =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper();
    // Only the first row matches both the program and the person; each of the others differs in
    // exactly one of the two.
    const struct {
        QString Program, PerNo, Name;
    } rows[] = {{program, perNo, "Kept"},
                {"OTHER", perNo, "Other program"},
                {program, "SOMEONE", "Other person"}};
    for (const auto& row : rows)
        Site.Db().ExecSQL("INSERT INTO SavedSearches (UniqueKey, ProgramName, PerNo, SearchName, "
                          "SearchState, SearchSummary) VALUES (:k, :p, :n, :s, 'x', 'y')",
                          {NewUniqueKey(), row.Program, row.PerNo, row.Name});

    // Built with no setters, so the program name and the connection checked next are the frame's
    // defaults.
    auto before = std::make_unique<TfraSavedSearches>();
    EXPECT_EQ(before->ProgramName(), program);
    EXPECT_EQ(before->Connection(), &access.dbEmpMast);
    EXPECT_EQ(Captions(*before), QStringList{});

    // Signing in afterwards sets the existing frame's person number and re-lists it, without any
    // call on the frame.
    access.SetUserName("ADMIN", true);
    EXPECT_EQ(before->PerNo(), perNo);
    EXPECT_EQ(Captions(*before), QStringList{"Kept"});

    // A frame made after the sign-in lists at once.
    auto after = std::make_unique<TfraSavedSearches>();
    // A frame built after the sign-in takes the person number straight away.
    EXPECT_EQ(Captions(*after), QStringList{"Kept"});

    // The notification outlives the frames.
    before.reset();
    after.reset();
    // Runs with no frame alive, so it only succeeds if the destroyed frames are no longer reached
    // by the sign-in.
    access.SetUserName("ADMIN", true);
}

TEST_F(SavedSearches, MenuItemAndSplitterPaneFollowTheFrame) {
    // Runs once with the frame as the splitter's pane, and once with the frame inside a wrapper
    // widget that is the pane.
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "frame inside the pane" : "frame is the pane");
        QSplitter splitter;
        // Widget 0 fills the left side, so handle 1 is the one between it and the saved-searches
        // pane.
        splitter.addWidget(new QWidget);
        auto* frame = new TfraSavedSearches;
        QWidget* pane = frame;
        if (wrapped) {
            pane = new QWidget;
            (new QVBoxLayout(pane))->addWidget(frame);
        }
        splitter.addWidget(pane);
        QAction item("Hide Saved Sear&ches");
        frame->SetSavedSearchesSplitter(&splitter);
        frame->SetShowHideSavedSearchesMenuItem(&item);
        splitter.resize(600, 300);
        splitter.show();
        // Sizes are set after show and read back, because the splitter may adjust the request; the
        // read values are the ones compared after reshowing.
        splitter.setSizes({420, 180});
        const QList<int> sizes = splitter.sizes();

        // Hiding has to hide the pane and its splitter handle, whichever of the two layouts is in
        // use, and switch the caption to Show. The accelerator moves from "Sear&ches" to
        // "Sea&rches".
        item.trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->isHidden());
        EXPECT_TRUE(pane->isHidden());
        EXPECT_EQ(item.text(), "Show Saved Sea&rches");
        EXPECT_TRUE(splitter.handle(1)->isHidden());
        item.trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->isHidden());
        EXPECT_FALSE(pane->isHidden());
        EXPECT_EQ(item.text(), "Hide Saved Sea&rches");
        EXPECT_FALSE(splitter.handle(1)->isHidden());
        // Showing the pane again restores the sizes it had before it was hidden.
        EXPECT_EQ(splitter.sizes(), sizes);

        // Only the item assigned last toggles the frame.
        QAction other("Hide Saved Sear&ches");
        // Assigning a new action means triggering the old one does nothing. The old action also
        // keeps its caption while the new one toggles.
        frame->SetShowHideSavedSearchesMenuItem(&other);
        item.trigger();
        EXPECT_FALSE(frame->isHidden());
        other.trigger();
        EXPECT_TRUE(frame->isHidden());
        EXPECT_EQ(other.text(), "Show Saved Sea&rches");
        EXPECT_EQ(item.text(), "Hide Saved Sea&rches");
    }
}

TEST_F(SavedSearches, ListIsWhiteOnBlackUnlessWindowsColoursAreUsed) {
    TfraSavedSearches frame;
    QListWidget* list = List(frame);
    // By default the list's palette has a black base and white text.
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(Qt::white));
    frame.SetUseWindowsFontsAndColors(true);
    // With Windows colours in use, the list takes the application's palette for a QListWidget;
    // turning the setting off brings back the black base.
    const QPalette standard = QApplication::palette(list);
    EXPECT_EQ(list->palette().color(QPalette::Base), standard.color(QPalette::Base));
    EXPECT_EQ(list->palette().color(QPalette::Text), standard.color(QPalette::Text));
    frame.SetUseWindowsFontsAndColors(false);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(Qt::black));
}

} // namespace
