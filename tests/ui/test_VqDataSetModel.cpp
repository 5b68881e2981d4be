/*
 * Checks that TVqDataSetModel shows a dataset's fields as table columns and keeps the view's
 * current row and the dataset's current record in step. Each SetColumns entry holds a field, a
 * width in characters, a title and a flag. AttachToView gives the view the model and its column
 * widths. Row counts follow the dataset through edit, append, cancel and close.
 */
#include "DataSetFixture.h"
#include "VqDataSetModel.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

namespace {
using DataSetModel = DataSetFixture;

TEST_F(DataSetModel, ShowsColumnsAndFollowsTheCurrentRowBothWays) {
    auto q = Query(Site.Db(), "SELECT UniqueKey, DESCRIPT, TRANSDATE, HOLDFLAG FROM ITEMS "
                              "ORDER BY UniqueKey");
    // A column whose title is left empty takes the field's display label; the "Date" title
    // overrides it for TRANSDATE.
    q->DeclareField("DESCRIPT")->SetDisplayLabel("Description");
    // A dataset display format, so row 0's date reads 01/31/2015.
    q->DeclareField("TRANSDATE")->SetDisplayFormat("mm/dd/yyyy");
    q->Open();
    TVqDataSetModel model(q.get());
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    // The first image is an empty icon. The column flagged true must give no decoration for row 0
    // and the red picture for row 1.
    model.SetImageList({QIcon(), QIcon(picture)});
    model.SetColumns(
        {{"HOLDFLAG", 2, "", true}, {"DESCRIPT", 20, "", false}, {"TRANSDATE", 10, "Date", false}});
    QTableView view;
    model.AttachToView(&view);

    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Description");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "01/31/2015");
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.data(model.index(1, 0), Qt::DecorationRole).isValid());
    // The 20-character column must come out wider than the 2-character one.
    EXPECT_GT(view.columnWidth(1), view.columnWidth(0));

    // Moving the view's current row moves the dataset: row 2 holds the key I3.
    view.selectionModel()->setCurrentIndex(model.index(2, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I3");
    // It also works the other way: the dataset's last record becomes the view's current row 3.
    q->Last();
    EXPECT_EQ(view.currentIndex().row(), 3);

    q->Edit();
    q->FieldByName("DESCRIPT")->SetValue("PRACTICE AMP");
    // The edited value must show before Post.
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "PRACTICE AMP");
    q->Post();
    // An appended record shows as a fifth row until Cancel removes it.
    q->Append();
    EXPECT_EQ(model.rowCount(), 5);
    q->Cancel();
    EXPECT_EQ(model.rowCount(), 4);
    // A closed dataset shows no rows.
    q->Close();
    EXPECT_EQ(model.rowCount(), 0);
}
} // namespace

namespace {
// A column is as wide as its width in characters or its title, whichever is wider, so that
// neither the values nor the heading are cut.
TEST_F(DataSetModel, ColumnsAreWideEnoughForTheirTitles) {
    auto q = Query(Site.Db(), "SELECT UniqueKey, DESCRIPT, HOLDFLAG FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    TVqDataSetModel model(q.get());
    model.SetColumns({{"HOLDFLAG", 2, "Hit Status", true},
                      {"DESCRIPT", 40, "Desc", false},
                      {"UniqueKey", 2, "A rather long heading for a key", false}});
    QTableView view;
    model.AttachToView(&view);
    // The width of one digit, the unit in which the column widths in characters are measured.
    const int digit = view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < model.columnCount(); ++column) {
        SCOPED_TRACE(column);
        const QString title = model.headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(view.columnWidth(column),
                  view.horizontalHeader()->fontMetrics().horizontalAdvance(title));
        EXPECT_GE(view.columnWidth(column), view.horizontalHeader()->sectionSizeHint(column));
        EXPECT_GE(view.columnWidth(column), model.Columns()[column].Width * digit);
    }
    // A short title leaves the width in characters as it is.
    EXPECT_LT(view.columnWidth(1), 44 * digit);
}
} // namespace
