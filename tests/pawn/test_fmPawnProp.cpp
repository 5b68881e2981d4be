#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "UserInput.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "dmPawn.h"
#include "fmPawnProp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using namespace UserInput;

// The item editor over the items of one ticket.
class PropertyEditor : public ::testing::Test {
protected:
    PropertyEditor() {
        Site.Db().ExecSQL("INSERT INTO PAWN_FRM (PAWNTICKNO, UNIQUEKEY, TRANSDATE) VALUES ('T1', "
                          "'K-T1', '2020-01-02')");
        Pawn = std::make_unique<TdtmPawn>();
        TdtmPawn::ReopenWithParameter(Pawn->tblPawnProp, "PAWNTICKNO", "T1");
    }
    std::unique_ptr<TfrmPawnProp> Editor(const QString& ALevel) {
        auto editor = std::make_unique<TfrmPawnProp>();
        editor->SetPawnTickNo("T1");
        editor->SetRunLevel(ALevel);
        editor->show();
        return editor;
    }
    template <class T> static T* Find(QWidget* AWindow, const char* AName) {
        return TModalDriver::Find<T>(AWindow, AName);
    }
    // Shows the editor as the active window, as a clerk meets it.
    std::unique_ptr<TfrmPawnProp> ActiveEditor(const QString& ALevel) {
        auto editor = Editor(ALevel);
        Activate(editor.get());
        return editor;
    }
    static void Choose(QWidget* AWindow, const QString& AArticle) {
        auto* list = Find<QComboBox>(AWindow, "wwCmboArticle");
        list->setCurrentIndex(list->findText(AArticle));
    }
    // Ticket T1 gets a jewelry item with serial number S1, and the item list shows it.
    void ShowJewelryItem() {
        Site.Db().ExecSQL("INSERT INTO PAWN_PRP (PAWNTICKNO, UNIQUEKEY, SERNO, FK_PropertyType, "
                          "HOLDFLAG) SELECT 'T1', 'ITEM1', 'S1', UniqueKey, 0 FROM "
                          "CfgPropertyType WHERE Description = 'JEWELRY'");
        TdtmPawn::ReopenWithParameter(Pawn->tblPawnProp, "PAWNTICKNO", "T1");
    }
    QStringList Stored() {
        QSqlQuery q = Site.Db().RunSql("SELECT t.Description, p.SERNO, p.HOLDFLAG, p.TRANSDATE "
                                       "FROM PAWN_PRP p LEFT JOIN CfgPropertyType t ON t.UniqueKey "
                                       "= p.FK_PropertyType WHERE p.PAWNTICKNO = 'T1' ORDER BY "
                                       "p.SERNO");
        QStringList rows;
        while (q.next())
            rows.append(q.value(0).toString() + "|" + q.value(1).toString() + "|" +
                        q.value(2).toString() + "|" + q.value(3).toDate().toString(Qt::ISODate));
        return rows;
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    std::unique_ptr<TdtmPawn> Pawn;
};

TEST_F(PropertyEditor, FirstItemStartsAtOnceAndAddPropertyPostsIt) {
    auto editor = Editor("FA");
    EXPECT_EQ(editor->windowTitle(), "Pawn Property Add/View");
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(Find<QWidget>(editor.get(), "pnlEdit")->isEnabled());

    // No article: refused, nothing posted.
    editor->btnAddAnotherPropClick();
    EXPECT_EQ(Prompts.Texts(), QStringList{"AN ARTICLE TYPE MUST BE SELECTED!"});
    EXPECT_TRUE(Stored().isEmpty());

    Choose(editor.get(), "HANDGUN");
    QTest::keyClicks(Find<QLineEdit>(editor.get(), "edtSERNO"), "ab12");
    Find<QCheckBox>(editor.get(), "edtHOLDFLAG")->setChecked(true);
    editor->btnAddAnotherPropClick();
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsInsert);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(Stored(), QStringList{"HANDGUN|AB12|1|" + today});

    // Closing the new, empty item: OK keeps the editor open, Cancel abandons the item.
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Ok);
    EXPECT_FALSE(editor->close());
    Prompts.Answer(TVqAnswer::Cancel);
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(Prompts.Texts(), (QStringList{"AN ARTICLE TYPE MUST BE SELECTED!",
                                            "AN ARTICLE TYPE MUST BE SELECTED!"}));
    EXPECT_EQ(Stored().size(), 1);
}

TEST_F(PropertyEditor, EditChangesTheShownItemAndClosingPostsIt) {
    ShowJewelryItem();
    auto editor = Editor("FA");
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Find<QComboBox>(editor.get(), "wwCmboArticle")->currentText(), "JEWELRY");
    EXPECT_FALSE(Find<QWidget>(editor.get(), "pnlEdit")->isEnabled());
    Find<QPushButton>(editor.get(), "btnEdit")->click();
    EXPECT_FALSE(Find<QPushButton>(editor.get(), "btnEdit")->isEnabled());
    QLineEdit* serial = Find<QLineEdit>(editor.get(), "edtSERNO");
    serial->clear();
    QTest::keyClicks(serial, "x9");
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsEdit);
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(Stored(), QStringList{"JEWELRY|X9|0|"});
}

// The list drops down for a ticket's first item; a pick by mouse or keyboard sets the article and
// moves on to the description, where typing goes on; closing then saves the item.
class PickingAnArticle : public PropertyEditor, public ::testing::WithParamInterface<bool> {};

TEST_P(PickingAnArticle, SetsItAndMovesOn) {
    const bool mouse = GetParam();
    auto editor = ActiveEditor("FA");
    auto* list = Find<QComboBox>(editor.get(), "wwCmboArticle");
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    if (mouse) {
        ClickInList(list, "HANDGUN");
    } else {
        Type(editor.get(), "han");
        Press(editor.get(), Qt::Key_Return);
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(list->currentText(), "HANDGUN");
    EXPECT_EQ(Focused(), "edtDESCRIPT");
    EXPECT_TRUE(Stored().isEmpty());
    Type(editor.get(), "grip");
    EXPECT_EQ(Find<QLineEdit>(editor.get(), "edtDESCRIPT")->text(), "GRIP");
    Press(editor.get(), Qt::Key_Tab);
    Type(editor.get(), "sn1");
    // The button's mnemonic clicks it after its press is shown.
    Press(editor.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isVisible(); }));
    EXPECT_EQ(Stored(), QStringList{"HANDGUN|SN1|0|" + QDate::currentDate().toString(Qt::ISODate)});
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ByMouseOrKeyboard, PickingAnArticle, ::testing::Bool(),
                         [](const auto& AInfo) { return AInfo.param ? "Mouse" : "Keyboard"; });

// Escape closes the list when it is open, and otherwise closes the editor as Exit does: an item
// without article asks (Cancel abandons it), one with an article is saved.
TEST_F(PropertyEditor, EscapeClosesAsExitDoes) {
    auto editor = ActiveEditor("FA");
    Press(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(Prompts.Shown().isEmpty());

    Prompts.Answer(TVqAnswer::Ok);
    Press(editor.get(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Prompts.Texts(), QStringList{"AN ARTICLE TYPE MUST BE SELECTED!"});
    EXPECT_EQ(editor->focusWidget()->objectName(), "wwCmboArticle");
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    Type(editor.get(), "j");
    Press(editor.get(), Qt::Key_Return);
    Type(editor.get(), "ring");
    Press(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Stored(), QStringList{"JEWELRY||0|" + QDate::currentDate().toString(Qt::ISODate)});
    EXPECT_EQ(Prompts.Shown().size(), 1);

    // A new item left without article: Cancel abandons it.
    auto next = ActiveEditor("FA");
    Find<QPushButton>(next.get(), "btnAddAnotherProp")->click();
    QApplication::processEvents();
    Press(next.get(), Qt::Key_Escape);
    Prompts.Answer(TVqAnswer::Cancel);
    Press(next.get(), Qt::Key_Escape);
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(Prompts.Shown().size(), 2);
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored().size(), 1);
}

// Enter presses Edit on a shown item and Add Property while one is edited; never Exit.
TEST_F(PropertyEditor, EnterPressesEditThenAddProperty) {
    ShowJewelryItem();
    auto editor = ActiveEditor("FA");
    Press(editor.get(), Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(Find<QPushButton>(editor.get(), "btnEdit")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(editor.get(), "pnlEdit")->isEnabled());
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    Type(editor.get(), "w");
    Press(editor.get(), Qt::Key_Return);
    EXPECT_EQ(Focused(), "edtDESCRIPT");
    Press(editor.get(), Qt::Key_Tab);
    Type(editor.get(), "s2");
    Press(editor.get(), Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsInsert);
    EXPECT_EQ(Stored(), QStringList{"WATCHES|S2|0|"});
    EXPECT_TRUE(Prompts.Shown().isEmpty());

    // Users who only look: Enter does nothing.
    Pawn->tblPawnProp.Cancel();
    auto look = ActiveEditor("LA");
    Press(look.get(), Qt::Key_Return);
    EXPECT_TRUE(look->isVisible());
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsBrowse);
}

// Tabbing back into the article list drops it down; Escape closes only the list, and typing into
// the closed list selects without moving on.
TEST_F(PropertyEditor, TypingIntoTheClosedListOnlySelects) {
    auto editor = ActiveEditor("FA");
    auto* list = Find<QComboBox>(editor.get(), "wwCmboArticle");
    Type(editor.get(), "h");
    Press(editor.get(), Qt::Key_Return);
    EXPECT_EQ(Focused(), "edtDESCRIPT");
    Press(editor.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    Press(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    // A new search, not one that goes on from the "h" typed before.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    Type(editor.get(), "r");
    EXPECT_EQ(list->currentText(), "RIFLE");
    EXPECT_EQ(Focused(), "wwCmboArticle");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

TEST_F(PropertyEditor, LimitedUsersOnlyLook) {
    auto editor = Editor("LA");
    EXPECT_FALSE(Find<QPushButton>(editor.get(), "btnEdit")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(editor.get(), "btnAddAnotherProp")->isEnabled());
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}
} // namespace
