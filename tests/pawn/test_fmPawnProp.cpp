#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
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
    static void Choose(QWidget* AWindow, const QString& AArticle) {
        auto* list = Find<QComboBox>(AWindow, "wwCmboArticle");
        list->setCurrentIndex(list->findText(AArticle));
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
    Site.Db().ExecSQL("INSERT INTO PAWN_PRP (PAWNTICKNO, UNIQUEKEY, SERNO, FK_PropertyType, "
                      "HOLDFLAG) SELECT 'T1', 'ITEM1', 'S1', UniqueKey, 0 FROM CfgPropertyType "
                      "WHERE Description = 'JEWELRY'");
    TdtmPawn::ReopenWithParameter(Pawn->tblPawnProp, "PAWNTICKNO", "T1");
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

TEST_F(PropertyEditor, LimitedUsersOnlyLook) {
    auto editor = Editor("LA");
    EXPECT_FALSE(Find<QPushButton>(editor.get(), "btnEdit")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(editor.get(), "btnAddAnotherProp")->isEnabled());
    EXPECT_EQ(Pawn->tblPawnProp.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}
} // namespace
