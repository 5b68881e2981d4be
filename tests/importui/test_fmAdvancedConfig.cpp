#include "ExportFiles.h"
#include "PawnModules.h"
#include "VqDBLib.h"
#include "dmImpDataMapping.h"
#include "fmAdvancedConfig.h"
#include "utImportRun.h"
#include "utImportValues.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The advanced configuration on a demo site, shown for the "Leads Online" package.
class AdvancedConfig : public PawnModules {
protected:
    AdvancedConfig() {
        Mapping.qryExporter.Locate("ExportingDescription", {"Leads Online"});
        LeadsOnline = Mapping.qryExporter.FieldByName("uniquekey")->AsString();
        Window.SetMappingModule(&Mapping);
        Window.show();
    }
    QVariant Scalar(const QString& ASql, const QVariantList& AValues = {}) {
        return QueryScalar(Site.Db(), ASql, AValues);
    }
    QTableView* Grid(const char* AName) {
        return TModalDriver::Find<QTableView>(&Window, (QByteArray("dbg") + AName).constData());
    }
    // Presses a button, as with the keyboard.
    void Press(const QByteArray& AButton) {
        const QByteArray name = "btn" + AButton;
        QTest::keyClick(TModalDriver::Find<QPushButton>(&Window, name.constData()), Qt::Key_Space);
    }
    static int Column(QTableView* AGrid, const QString& ATitle) {
        for (int c = 0; c < AGrid->model()->columnCount(); ++c)
            if (AGrid->model()->headerData(c, Qt::Horizontal).toString() == ATitle)
                return c;
        ADD_FAILURE() << "no column " << ATitle.toStdString();
        return 0;
    }
    static QString Text(QTableView* AGrid, int ARow, const QString& ATitle) {
        return AGrid->model()->index(ARow, Column(AGrid, ATitle)).data().toString();
    }
    // The row whose ATitle cell shows AText, made current as a click would.
    static int Select(QTableView* AGrid, const QString& ATitle, const QString& AText) {
        for (int row = 0; row < AGrid->model()->rowCount(); ++row)
            if (Text(AGrid, row, ATitle) == AText) {
                AGrid->setCurrentIndex(AGrid->model()->index(row, Column(AGrid, ATitle)));
                return row;
            }
        ADD_FAILURE() << "no row " << AText.toStdString();
        return -1;
    }
    // Opens the editor of a cell with F2; Return closes it once the test has set it.
    template <class TEditor>
    static TEditor* OpenEditor(QTableView* AGrid, int ARow, const QString& ATitle) {
        const QModelIndex cell = AGrid->model()->index(ARow, Column(AGrid, ATitle));
        AGrid->setCurrentIndex(cell);
        QTest::keyClick(AGrid, Qt::Key_F2);
        auto* editor = qobject_cast<TEditor*>(AGrid->indexWidget(cell));
        EXPECT_NE(editor, nullptr) << ATitle.toStdString();
        return editor;
    }
    static void CloseEditor(QWidget* AEditor) {
        QTest::keyClick(AEditor, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Type(QTableView* AGrid, int ARow, const QString& ATitle, const QString& AText) {
        if (auto* editor = OpenEditor<QLineEdit>(AGrid, ARow, ATitle)) {
            editor->selectAll();
            QTest::keyClicks(editor, AText);
            CloseEditor(editor);
        }
    }
    // Chooses AText from the cell's list; the texts the list offered.
    static QStringList Choose(QTableView* AGrid, int ARow, const QString& ATitle,
                              const QString& AText) {
        QStringList offered;
        if (auto* list = OpenEditor<QComboBox>(AGrid, ARow, ATitle)) {
            for (int i = 0; i < list->count(); ++i)
                offered.append(list->itemText(i));
            EXPECT_GE(list->findText(AText), 0) << AText.toStdString();
            list->setCurrentIndex(list->findText(AText));
            CloseEditor(list);
        }
        return offered;
    }
    static int LastRow(QTableView* AGrid) { return AGrid->model()->rowCount() - 1; }

    TdtmImpDataMapping Mapping;
    TAdvancedConfigForm Window;
    QString LeadsOnline;
};

// The item's description fed from the comments column instead: the seed's feed is deleted and a
// new one chosen in the grid; the next import of a Leads Online file passes the comments to the
// procedure.
TEST_F(AdvancedConfig, AFeedChosenInTheGridIsWhatTheImportPassesToTheProcedure) {
    EXPECT_EQ(Window.windowTitle(), "Advanced Configuration");
    EXPECT_EQ(TModalDriver::Find<QLabel>(&Window, "lblFormatName")->text(), "Leads Online");
    Select(Grid("FormatProcs"), "Procedure", "vqsp_ImportPawnItem");
    QTableView* feeds = Grid("ParamFields");
    Select(feeds, "Parameter", "Descript");
    EXPECT_EQ(Text(feeds, feeds->currentIndex().row(), "Import Field"), "description");
    Prompts.Answer(TVqAnswer::Yes);
    Press("DeleteParamFields");
    EXPECT_EQ(Prompts.Texts(), QStringList{"Delete the selected row?"});

    Press("AddParamFields");
    const int added = LastRow(feeds);
    // The parameters offered are the selected procedure's.
    EXPECT_EQ(Choose(feeds, added, "Parameter", "Descript"),
              QStringList({"PAWNNO", "FKPropertyType", "Brand", "ModelNo", "SerNo", "OAN",
                           "Descript", "Value"}));
    EXPECT_TRUE(Choose(feeds, added, "Import Field", "comments").contains("store_nm"));
    Press("SaveParamFields");
    EXPECT_EQ(Prompts.Texts().size(), 1);
    EXPECT_EQ(Text(feeds, added, "Parameter"), "Descript");
    EXPECT_EQ(Text(feeds, added, "Import Field"), "comments");
    // The seed's feed is gone, the new one is there.
    QStringList fed;
    QSqlQuery q = Site.Db().RunSql(
        "SELECT e.ImportFieldName FROM ImpCfgSpElementXref x JOIN ImpCfgStoredProcParams p ON "
        "p.Uniquekey = x.FkSpParam JOIN ImpCfgElement e ON e.Uniquekey = x.FkImportField JOIN "
        "ImpCfgStoredProcs s ON s.Uniquekey = p.FkStoredProcs WHERE x.fkFormat = :f AND "
        "p.ParamName = 'Descript' AND s.SpName = 'vqsp_ImportPawnItem'",
        {LeadsOnline});
    while (q.next())
        fed.append(q.value(0).toString());
    EXPECT_EQ(fed, QStringList{"comments"});
    Press("Close");
    EXPECT_FALSE(Window.isVisible());

    const QString path = Site.Dir() + "/comments.txt";
    WriteExportFile(path, ExportColumns(Site.Db(), LeadsOnline),
                    {{{"store_id", "1001"},
                      {"store_nm", "FIRST"},
                      {"ticket_no", "IMP-FEED"},
                      {"transaction_date", "1/2/2015 10:30:00 AM"},
                      {"transaction_type", "P"},
                      {"last_name", "DOE"},
                      {"race", "W"},
                      {"property_type", "RING"},
                      {"description", "PLAIN BAND"},
                      {"comments", "ENGRAVED BAND"}}},
                    false);
    TImportRun run;
    EXPECT_EQ(run.ImportFile(path, "Leads Online", QString()).Failures, QStringList());
    EXPECT_EQ(Scalar("SELECT p.DESCRIPT FROM PAWN_PRP p JOIN PAWN_FRM f ON f.PAWNTICKNO = "
                     "p.PAWNTICKNO WHERE f.CONTROLNO = 'IMP-FEED'")
                  .toString(),
              "ENGRAVED BAND");
}

// A procedure the database cannot call and a parameter its procedure lacks are refused when
// saved, when the row is left and when the window is closed; the row stays to be mended or
// cancelled, and nothing is written.
TEST_F(AdvancedConfig, RowsTheDatabaseCannotUseAreRefusedAndNothingIsWritten) {
    const struct {
        const char* Grid;
        const char* Procedure; // selected first, for a parameter
        const char* Column;
        const char* Value;
        const char* Message;
        const char* Table;
    } cases[] = {
        {"StoredProcs", nullptr, "Stored Procedure", "drop table x",
         "'drop table x' is not a stored procedure name.", "ImpCfgStoredProcs"},
        {"StoredProcs", nullptr, "Stored Procedure", "vqsp_NoSuchProcedure",
         "The database has no stored procedure vqsp_NoSuchProcedure.", "ImpCfgStoredProcs"},
        {"Params", "vqsp_ImportPawnTicket", "Parameter Name", "Colour",
         "The stored procedure vqsp_ImportPawnTicket has no parameter Colour.",
         "ImpCfgStoredProcParams"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        Prompts.Clear();
        const QString count = QString("SELECT COUNT(*) FROM %1").arg(c.Table);
        const int before = Scalar(count).toInt();
        if (c.Procedure)
            Select(Grid("StoredProcs"), "Stored Procedure", c.Procedure);
        const QString procedure = c.Procedure ? c.Procedure : c.Value;
        QTableView* grid = Grid(c.Grid);
        Press("Add" + QByteArray(c.Grid));
        Type(grid, LastRow(grid), c.Column, c.Value);
        Press("Save" + QByteArray(c.Grid));
        // Leaving the procedure (for a parameter, its procedure) keeps it.
        Grid("StoredProcs")->setCurrentIndex(Grid("StoredProcs")->model()->index(0, 0));
        EXPECT_EQ(Mapping.qryStoredProcs.FieldByName("SpName")->AsString(), procedure);
        Window.close();
        EXPECT_TRUE(Window.isVisible());
        EXPECT_EQ(Prompts.Texts(), QStringList(3, c.Message));
        EXPECT_EQ(Text(grid, LastRow(grid), c.Column), c.Value);

        Press("Cancel" + QByteArray(c.Grid));
        EXPECT_NE(Text(grid, LastRow(grid), c.Column), c.Value);
        EXPECT_EQ(Scalar(count).toInt(), before);
    }
    Window.close();
    EXPECT_FALSE(Window.isVisible());
}

// A cell stores what its field holds: a number, the value of a choice (the special processings
// are shown by name and stored as their tags), 1 or 0 for a check box toggled with Space.
TEST_F(AdvancedConfig, ChoicesShowNamesAndStoreValuesAndCheckBoxesToggleWithSpace) {
    QTableView* procedures = Grid("FormatProcs");
    const int ticket = Select(procedures, "Procedure", "vqsp_ImportPawnTicket");
    // A number cell refuses other text as it is typed, and the row stays as it was.
    Type(procedures, ticket, "Order", "soon");
    EXPECT_EQ(Prompts.Texts(), QStringList{"'soon' is not a valid number."});
    EXPECT_EQ(Text(procedures, ticket, "Order"), "20");
    EXPECT_FALSE(TModalDriver::Find<QPushButton>(&Window, "btnSaveFormatProcs")->isEnabled());
    Prompts.Clear();

    QTableView* feeds = Grid("ParamFields");
    const int time = Select(feeds, "Parameter", "TransTime");
    EXPECT_EQ(Text(feeds, time, "Import Field"), "transaction_date");
    EXPECT_EQ(Text(feeds, time, "Special Processing"), "Time of a date and time");
    QList<TSpecialProcessingKind> kinds = TdtmImpDataMapping::SpecialProcessingKinds();
    kinds.append({QString(), QString()});
    for (const TSpecialProcessingKind& kind : kinds) {
        SCOPED_TRACE(kind.Name.toStdString());
        Choose(feeds, time, "Special Processing", kind.Name);
        Press("SaveParamFields");
        const QVariant stored =
            Scalar("SELECT x.SpecialProcessing FROM ImpCfgSpElementXref x JOIN "
                   "ImpCfgStoredProcParams p ON p.Uniquekey = x.FkSpParam WHERE x.fkFormat = :f "
                   "AND p.ParamName = 'TransTime'",
                   {LeadsOnline});
        EXPECT_EQ(stored.toString(), kind.Tag);
        EXPECT_EQ(stored.isNull(), kind.Tag.isEmpty());
        EXPECT_EQ(Text(feeds, time, "Special Processing"), kind.Name);
    }

    QTableView* fields = Grid("Elements");
    EXPECT_EQ(Text(fields, Select(fields, "Import Field", "race"), "Category"), "RACE");
    const int employee = Select(fields, "Import Field", "employee");
    const QModelIndex include = fields->model()->index(employee, Column(fields, "Include"));
    fields->setCurrentIndex(include);
    const auto stored = [&] {
        return Scalar("SELECT IncludeFlag FROM ImpCfgElement WHERE FKFormat = :f AND "
                      "ImportFieldName = 'employee'",
                      {LeadsOnline})
            .toInt();
    };
    QTest::keyClick(fields, Qt::Key_Space);
    EXPECT_EQ(include.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    Press("SaveElements");
    EXPECT_EQ(stored(), 0);
    // Closing saves what is pending without asking, even what is still being typed.
    QTest::keyClick(fields, Qt::Key_Space);
    EXPECT_EQ(include.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    if (auto* editor = OpenEditor<QLineEdit>(feeds, time, "Local Variable"))
        QTest::keyClicks(editor, "CLOCK");
    Window.close();
    EXPECT_FALSE(Window.isVisible());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(Scalar("SELECT x.LocalVarName FROM ImpCfgSpElementXref x JOIN ImpCfgStoredProcParams "
                     "p ON p.Uniquekey = x.FkSpParam WHERE x.fkFormat = :f AND p.ParamName = "
                     "'TransTime'",
                     {LeadsOnline})
                  .toString(),
              "CLOCK");
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}
} // namespace
