/*
 * Tests the grid sorter, which turns a sort choice into an ORDER BY for the query behind a table
 * view. The fixture builds a four-row ticket table, opens a query over it and shows the query
 * through a data set model. It then attaches a sorter that has secondary sort fields and named
 * alternative sort definitions. A sort comes from SetSortOrder or from a click on a column title.
 * The sorter builds the order expression, sets it on the query and reopens the query only when the
 * order changed. Title clicks also run the before handler. Opens and AfterSorts count query opens
 * and finished sorts, so the tests can tell when the query ran again.
 */
#include "VqGridSortLib.h"

#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "TestSite.h"
#include "VqDataSetModel.h"
#include "VqMSAccess.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The grid's columns as the query delivers them.
enum Column { colUniqueKey, colTicket, colDate, colTime, colLName, colFName, colMName, colNotes };

// A small ticket list sorted the way the pawn grid is: secondary columns, the two alternative
// definitions of the pawn grid and a few more shapes of definition.
class GridSorter : public testing::Test {
protected:
    void SetUp() override {
        Site.Exec("CREATE TABLE PAWNS (UNIQUEKEY VARCHAR(22) NOT NULL PRIMARY KEY, "
                  "PAWNTICKNO VARCHAR(15), TRANSDATE TIMESTAMP, TRANSTIME VARCHAR(5), "
                  "LNAME VARCHAR(20), FNAME VARCHAR(20), MNAME VARCHAR(20), NOTES TEXT)");
        // Each sort below gives these rows an order of its own; ties on date and time (K2, K4)
        // are settled by the key.
        Site.Exec("INSERT INTO PAWNS VALUES "
                  "('K1', 'P-3', '2015-01-02', '09:00', 'SMITH', 'ANN', 'B', 'ZEBRA'), "
                  "('K2', 'P-1', '2015-01-01', '10:00', 'JONES', 'BOB', 'A', 'APPLE'), "
                  "('K3', 'P-2', '2015-01-02', '08:00', 'SMITH', 'ANN', 'A', 'MANGO'), "
                  "('K4', 'P-4', '2015-01-01', '10:00', 'BROWN', 'CARL', 'A', 'PEAR')");
        Query.setObjectName(QStringLiteral("tblPawn"));
        Query.SetConnection(&Site.Db());
        // The SQL is kept in lines. The third holds the WHERE, which a later test replaces. The
        // last holds the ORDER BY that the sorter rewrites. The alias ODD NAME has a blank in it,
        // which makes it a column the sorter refuses.
        Query.SetSQL({"SELECT UNIQUEKEY, PAWNTICKNO, TRANSDATE, TRANSTIME, LNAME, FNAME, MNAME, "
                      "NOTES, LNAME AS [ODD NAME]",
                      "FROM PAWNS", "WHERE 1 = 1", "ORDER BY UNIQUEKEY"});
        // These labels are what SortFieldDisplayLabel reports when a definition has no bracketed
        // label, as with NOTES.
        Query.DeclareField("PAWNTICKNO")->SetDisplayLabel("Ticket No");
        Query.DeclareField("TRANSDATE")->SetDisplayLabel("Date");
        Query.DeclareField("NOTES")->SetDisplayLabel("Notes");
        // CALC is a field of the data set but not a column of the statement, so a sort by it is
        // refused as not found.
        Query.AddCalculatedField("CALC");
        // The Open just below already makes this 1, so the first sort that changes the order
        // brings it to 2.
        Query.SetAfterOpen([this](TVqDataSet&) { ++Opens; });
        Query.Open();
        // The model must be attached before the sorter is built, because its constructor throws
        // for a view that does not show a query.
        Model.AttachToView(&View);

        Sorter = std::make_unique<TVqGridSorter>(nullptr, &View);
        // These fields are appended after every sort key that does not already name them: a sort
        // by PAWNTICKNO gives PAWNTICKNO,TRANSDATE,TRANSTIME,UNIQUEKEY.
        Sorter->SetSecondarySortFields("TRANSDATE, TRANSTIME, UNIQUEKEY");
        // Each definition is written NAME=[label]expression, and the bracketed label is optional.
        // A definition named like a column, as NOTES is, gives that column a sortable expression.
        Sorter->SetAltSortDefs({"DATETIME=[Date + Time]TRANSDATE, TRANSTIME",
                                "CUSTOMER=[Pawn Customer]LNAME, FNAME, MNAME",
                                "NEWEST=[Newest First]TRANSDATE DESC, TRANSTIME DESC",
                                "OLDEST=[Oldest First]TRANSDATE ASC",
                                "INITIALS=[Initials]ISNULL(MNAME, FNAME)",
                                "NOTES=CAST(NOTES AS varchar(50))", "TICKET=PAWNTICKNO"});
        Sorter->SetAfterSort([this](TVqGridSorter&) { ++AfterSorts; });
    }

    // The keys of the rows as the query holds them.
    QStringList Keys() const {
        QStringList keys;
        const TVqField* key = Query.FieldByName("UNIQUEKEY");
        // Reads the query's rows by index, in the order set by the ORDER BY the sorter wrote.
        for (int row = 0; row < Query.RecordCount(); ++row)
            keys.append(Query.FieldValueAt(row, key).toString());
        return keys;
    }

    // The keys of the rows as the grid shows them.
    QStringList GridKeys() const {
        QStringList keys;
        for (int row = 0; row < Model.rowCount(); ++row)
            keys.append(Model.data(Model.index(row, colUniqueKey)).toString());
        return keys;
    }

    void ShowGrid() {
        // Wide enough for every column title to be on screen, so no section is out of reach of a
        // click.
        View.resize(2400, 300);
        View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    }

    void ClickTitle(int ASection) {
        QHeaderView* header = View.horizontalHeader();
        // Clicks the middle of the section in viewport coordinates, so the press and release both
        // fall inside it.
        const QPoint at(header->sectionViewportPosition(ASection) +
                            header->sectionSize(ASection) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // The header's arrow: the section (-1 for none) and whether it points down the list.
    std::pair<int, bool> Arrow() const {
        const QHeaderView* header = View.horizontalHeader();
        // The sorter keeps the indicator shown even when no column carries the sort; the section
        // is then -1.
        EXPECT_TRUE(header->isSortIndicatorShown());
        return {header->sortIndicatorSection(),
                header->sortIndicatorOrder() == Qt::DescendingOrder};
    }

    TTestSite Site;
    TScriptedPrompts Scripted;
    TVqMSQuery Query;
    TVqDataSetModel Model{&Query};
    QTableView View;
    std::unique_ptr<TVqGridSorter> Sorter;
    int Opens = 0;
    int AfterSorts = 0;
};

TEST_F(GridSorter, BuildsTheOrderAndTheQueryReturnsTheRowsInIt) {
    struct Case {
        const char* Name;
        bool Descending;
        const char* Expression;
        const char* Label;
        QStringList Keys;
    };
    // Worked examples on the four rows. Ticket ascending, P-1 to P-4, gives K2,K3,K1,K4. CUSTOMER
    // ascending sorts BROWN, JONES, SMITH ANN A, SMITH ANN B, giving K4,K2,K3,K1. NEWEST
    // descending turns both of its directions to ASC and adds UNIQUEKEY DESC, so the date and time
    // tie of K2 and K4 puts K4 first.
    const Case cases[] = {
        {"PAWNTICKNO",
         false,
         "PAWNTICKNO,TRANSDATE,TRANSTIME,UNIQUEKEY",
         "Ticket No",
         {"K2", "K3", "K1", "K4"}},
        {"PAWNTICKNO",
         true,
         "PAWNTICKNO DESC,TRANSDATE DESC,TRANSTIME DESC,UNIQUEKEY DESC",
         "Ticket No",
         {"K4", "K1", "K3", "K2"}},
        {"CUSTOMER",
         false,
         "LNAME,FNAME,MNAME,TRANSDATE,TRANSTIME,UNIQUEKEY",
         "Pawn Customer",
         {"K4", "K2", "K3", "K1"}},
        // Names of definitions and fields are found whatever their letter case.
        {"customer",
         true,
         "LNAME DESC,FNAME DESC,MNAME DESC,TRANSDATE DESC,TRANSTIME DESC,UNIQUEKEY DESC",
         "Pawn Customer",
         {"K1", "K3", "K2", "K4"}},
        {"DATETIME",
         true,
         "TRANSDATE DESC,TRANSTIME DESC,UNIQUEKEY DESC",
         "Date + Time",
         {"K1", "K3", "K4", "K2"}},
        // Secondary columns already sorted by are not repeated, whatever their direction.
        {"transdate", false, "TRANSDATE,TRANSTIME,UNIQUEKEY", "Date", {"K2", "K4", "K3", "K1"}},
        {"NEWEST",
         false,
         "TRANSDATE DESC,TRANSTIME DESC,UNIQUEKEY",
         "Newest First",
         {"K1", "K3", "K2", "K4"}},
        // Descending turns every given direction round.
        {"NEWEST",
         true,
         "TRANSDATE ASC,TRANSTIME ASC,UNIQUEKEY DESC",
         "Newest First",
         {"K4", "K2", "K3", "K1"}},
        {"OLDEST",
         true,
         "TRANSDATE DESC,TRANSTIME DESC,UNIQUEKEY DESC",
         "Oldest First",
         {"K1", "K3", "K4", "K2"}},
        // A function with several arguments stays one item.
        {"INITIALS",
         true,
         "ISNULL(MNAME, FNAME) DESC,TRANSDATE DESC,TRANSTIME DESC,UNIQUEKEY DESC",
         "Initials",
         {"K1", "K3", "K4", "K2"}},
        // A memo sorts through its definition; without a bracketed label the field's label
        // names the sort, or the definition's name when no field has it.
        {"NOTES",
         false,
         "CAST(NOTES AS VARCHAR(50)),TRANSDATE,TRANSTIME,UNIQUEKEY",
         "Notes",
         {"K2", "K3", "K4", "K1"}},
        {"TICKET",
         false,
         "PAWNTICKNO,TRANSDATE,TRANSTIME,UNIQUEKEY",
         "TICKET",
         {"K2", "K3", "K1", "K4"}},
    };
    // The cases run one after another on one sorter, so each also shows that the previous sort
    // leaves nothing behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.Descending ? " descending" : " ascending"));
        Sorter->SetSortOrder(c.Name, c.Descending);
        EXPECT_EQ(Sorter->SortFieldName(), c.Name);
        EXPECT_EQ(Sorter->SortDescending(), c.Descending);
        EXPECT_EQ(Sorter->SortExpression(), c.Expression);
        EXPECT_EQ(Sorter->SortFieldDisplayLabel(), c.Label);
        // The built expression is exactly what the query now holds as its ORDER BY.
        EXPECT_EQ(Query.GetOrderBy(), c.Expression);
        ASSERT_TRUE(Query.Active());
        EXPECT_EQ(Keys(), c.Keys);
    }
    // The after handler runs once for every successful SetSortOrder.
    EXPECT_EQ(AfterSorts, int(std::size(cases)));
}

TEST_F(GridSorter, RefusesColumnsItCannotSortAndKeepsTheSort) {
    const struct {
        const char* Name;
        const char* Message;
    } cases[] = {
        {"NOTES", "Field cannot be sorted."}, // a memo without a definition
        {"NOSUCH", "Field not found."},
        {"CALC", "Field not found."},            // not a column of the statement
        {"ODD NAME", "Field cannot be sorted."}, // not a name to place in a statement
        {"", "Field not found."},
    };
    // Without alternative definitions the memo NOTES has no sortable expression.
    Sorter->SetAltSortDefs({});
    Sorter->SetSortOrder("PAWNTICKNO", true);
    const QString expression = Sorter->SortExpression();
    const QStringList keys = Keys();
    const int opens = Opens;
    // The state captured here must come through every refused attempt unchanged.
    const int afterSorts = AfterSorts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            // A refused sort throws EGridSorterError and leaves the sort field, direction, label
            // and query as they were.
            Sorter->SetSortOrder(c.Name, false);
            ADD_FAILURE() << "sorted";
        } catch (const EGridSorterError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(Sorter->SortFieldName(), "PAWNTICKNO");
        EXPECT_TRUE(Sorter->SortDescending());
        EXPECT_EQ(Sorter->SortFieldDisplayLabel(), "Ticket No");
        EXPECT_EQ(Sorter->SortExpression(), expression);
        EXPECT_EQ(Query.GetOrderBy(), expression);
        EXPECT_EQ(Keys(), keys);
    }
    // Refusals neither reopen the query nor run the after handler.
    EXPECT_EQ(Opens, opens);
    EXPECT_EQ(AfterSorts, afterSorts);
}

TEST_F(GridSorter, RunsTheQueryAgainOnlyWhenTheOrderChanges) {
    // The order changes from UNIQUEKEY, so the query opens a second time.
    Sorter->SetSortOrder("PAWNTICKNO", false);
    EXPECT_EQ(Opens, 2);
    Sorter->SetSortOrder("PAWNTICKNO", false);
    Sorter->SetSortOrder("pawntickno", false);
    // The same field and direction, in any letter case, builds the same expression. The query does
    // not reopen, but the after handler runs on all three calls.
    EXPECT_EQ(Opens, 2);
    EXPECT_EQ(AfterSorts, 3);
    Sorter->SetSortOrder("PAWNTICKNO", true);
    EXPECT_EQ(Opens, 3);

    // An order written with other blanks and letter case is the same order.
    const QString written = "pawntickno , transdate,transtime,  uniquekey";
    // Set directly on the query, without going through the sorter.
    Query.SetOrderBy(written);
    const int opens = Opens;
    // Compared without blanks or letter case, the written order matches the built one. The query
    // is not reopened and keeps its text as written, while SortExpression gives the sorter's own
    // form.
    Sorter->SetSortOrder("PAWNTICKNO", false);
    EXPECT_EQ(Opens, opens);
    EXPECT_EQ(Query.GetOrderBy(), written);
    EXPECT_EQ(Sorter->SortExpression(), "PAWNTICKNO,TRANSDATE,TRANSTIME,UNIQUEKEY");
}

TEST_F(GridSorter, ClosedQueryTakesTheOrderForItsNextOpen) {
    // With the query closed, the sorter only stores the order.
    Query.Close();
    const int opens = Opens;
    Sorter->SetSortOrder("CUSTOMER", false);
    EXPECT_FALSE(Query.Active());
    EXPECT_EQ(Opens, opens);
    // The after handler still runs, though nothing opened.
    EXPECT_EQ(AfterSorts, 1);
    // Only the ORDER BY changes; the first three SQL lines stay as written.
    EXPECT_EQ(Query.SQL().mid(0, 3),
              QStringList({"SELECT UNIQUEKEY, PAWNTICKNO, TRANSDATE, TRANSTIME, LNAME, FNAME, "
                           "MNAME, NOTES, LNAME AS [ODD NAME]",
                           "FROM PAWNS", "WHERE 1 = 1"}));
    EXPECT_EQ(Query.GetOrderBy(), "LNAME,FNAME,MNAME,TRANSDATE,TRANSTIME,UNIQUEKEY");
    // The next open uses the customer order: BROWN, JONES, then the two SMITHs by middle name.
    Query.Open();
    EXPECT_EQ(Keys(), QStringList({"K4", "K2", "K3", "K1"}));
}

TEST_F(GridSorter, TitleClicksFlipTheDirectionAndMoveTheArrow) {
    ShowGrid();
    // The view's own sorting stays off; the sorter answers title clicks itself.
    EXPECT_FALSE(View.isSortingEnabled());
    Sorter->SetSortOrder("PAWNTICKNO", false);
    EXPECT_EQ(Arrow(), std::make_pair(int(colTicket), false));

    const struct {
        int Section;
        const char* Name;
        bool Descending;
        QStringList Keys;
    } clicks[] = {
        {colTicket, "PAWNTICKNO", true, {"K4", "K1", "K3", "K2"}},
        {colTicket, "PAWNTICKNO", false, {"K2", "K3", "K1", "K4"}},
        {colLName, "LNAME", false, {"K4", "K2", "K3", "K1"}},
        {colLName, "LNAME", true, {"K1", "K3", "K2", "K4"}},
        {colTime, "TRANSTIME", false, {"K3", "K1", "K2", "K4"}},
    };
    // A click on the sorted column flips its direction, and a click on another column sorts that
    // one ascending. For example, TRANSTIME ascending gives 08:00 K3, then 09:00 K1, then the
    // 10:00 tie, which UNIQUEKEY settles as K2 before K4.
    for (const auto& click : clicks) {
        SCOPED_TRACE(std::string(click.Name) + (click.Descending ? " descending" : " ascending"));
        ClickTitle(click.Section);
        // toUpper makes the check hold whatever letter case the click passes the field name in.
        EXPECT_EQ(Sorter->SortFieldName().toUpper(), click.Name);
        EXPECT_EQ(Sorter->SortDescending(), click.Descending);
        EXPECT_EQ(Arrow(), std::make_pair(click.Section, click.Descending));
        EXPECT_EQ(GridKeys(), click.Keys);
    }
    // No click here is refused, so no prompt appears.
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

TEST_F(GridSorter, MemoTitleClickIsRefusedAndTheRowsStay) {
    ShowGrid();
    // With the definitions cleared, NOTES is a memo with nothing to sort it by.
    Sorter->SetAltSortDefs({});
    Sorter->SetSortOrder("PAWNTICKNO", true);
    const int opens = Opens;
    const int afterSorts = AfterSorts;

    ClickTitle(colNotes);
    // A refused title click informs the user with a prompt instead of throwing.
    ASSERT_EQ(Scripted.Shown().size(), 1);
    EXPECT_EQ(Scripted.Shown()[0].Kind, "information");
    EXPECT_EQ(Scripted.Shown()[0].Text, "This column cannot be sorted.");
    EXPECT_EQ(Sorter->SortFieldName(), "PAWNTICKNO");
    EXPECT_EQ(Arrow(), std::make_pair(int(colTicket), true));
    EXPECT_EQ(GridKeys(), QStringList({"K4", "K1", "K3", "K2"}));
    EXPECT_EQ(Opens, opens);
    EXPECT_EQ(AfterSorts, afterSorts);

    // The next click on the sorted column still flips it.
    ClickTitle(colTicket);
    // The refusal left PAWNTICKNO as the sorted column, so this click flips it from descending to
    // ascending.
    EXPECT_EQ(Arrow(), std::make_pair(int(colTicket), false));
    EXPECT_EQ(GridKeys(), QStringList({"K2", "K3", "K1", "K4"}));
}

TEST_F(GridSorter, ArrowFollowsTheSortedFieldWhereverItsColumnIs) {
    ShowGrid();
    // The model now shows its own four columns, so PAWNTICKNO is section 2, not colTicket.
    Model.SetColumns({{"LNAME", 20, "", false},
                      {"NOTES", 20, "", false},
                      {"PAWNTICKNO", 15, "", false},
                      {"UNIQUEKEY", 22, "", false}});
    Sorter->SetSortOrder("PAWNTICKNO", false);
    EXPECT_EQ(Arrow(), std::make_pair(2, false));

    // A key that names no column shows no arrow; a click then sorts that column ascending.
    Sorter->SetSortOrder("DATETIME", false);
    EXPECT_EQ(Arrow().first, -1);
    ClickTitle(0);
    // With no shown column carrying the sort, the click counts as a new column and sorts it
    // ascending.
    EXPECT_EQ(Sorter->SortFieldName(), "LNAME");
    EXPECT_EQ(Arrow(), std::make_pair(0, false));
    // The alternative definition of the memo column sorts it.
    ClickTitle(1);
    EXPECT_EQ(Arrow(), std::make_pair(1, false));
    // CAST(NOTES ...) ascending orders APPLE K2, MANGO K3, PEAR K4, ZEBRA K1.
    EXPECT_EQ(Keys(), QStringList({"K2", "K3", "K4", "K1"}));
    ClickTitle(1);
    EXPECT_EQ(Arrow(), std::make_pair(1, true));

    // The columns move, and the query runs again for a new search: the arrow stays on the field.
    Model.SetColumns(
        {{"UNIQUEKEY", 22, "", false}, {"LNAME", 20, "", false}, {"NOTES", 20, "", false}});
    // NOTES is now section 2; the arrow is found again by field name, not by the old position.
    EXPECT_EQ(Arrow(), std::make_pair(2, true));
    // This replaces only the WHERE line. The reopen keeps the descending NOTES order, so ZEBRA K1
    // comes before MANGO K3.
    Query.SetSQLLine(2, "WHERE LNAME = 'SMITH'");
    Query.Open();
    EXPECT_EQ(Arrow(), std::make_pair(2, true));
    EXPECT_EQ(GridKeys(), QStringList({"K1", "K3"}));
}

TEST_F(GridSorter, BeforeSortAndAfterSortSurroundTitleClicks) {
    ShowGrid();
    QStringList events;
    // Formats the sorter's field, direction and label as a handler sees them.
    const auto state = [](const QString& AEvent, const TVqGridSorter& ASorter) {
        return AEvent + ' ' + ASorter.SortFieldName() + (ASorter.SortDescending() ? " desc" : "") +
               " (" + ASorter.SortFieldDisplayLabel() + ')';
    };
    Sorter->SetBeforeSort([&](TVqGridSorter& AGridSorter) {
        EXPECT_EQ(&AGridSorter, Sorter.get());
        events.append(state("before", AGridSorter));
    });
    Sorter->SetAfterSort([&](TVqGridSorter& AGridSorter) {
        EXPECT_EQ(&AGridSorter, Sorter.get());
        // Rows are in the new order by now.
        events.append(state("after", AGridSorter) + ' ' + Keys().first());
    });
    // SetSortOrder runs only the after handler, which is why the list starts with an after.
    Sorter->SetSortOrder("CUSTOMER", false);
    // Each click runs the before handler with the old sort and the after handler with the new one,
    // once the rows are reordered.
    ClickTitle(colTicket);
    ClickTitle(colTicket);
    Sorter->SetAltSortDefs({});
    // The refused memo click still runs the before handler but not the after handler, so the list
    // ends on a before.
    ClickTitle(colNotes);
    EXPECT_EQ(events, QStringList({
                          "after CUSTOMER (Pawn Customer) K4",
                          "before CUSTOMER (Pawn Customer)",
                          "after PAWNTICKNO (Ticket No) K2",
                          "before PAWNTICKNO (Ticket No)",
                          "after PAWNTICKNO desc (Ticket No) K4",
                          "before PAWNTICKNO desc (Ticket No)",
                      }));
}

TEST_F(GridSorter, NeedsAGridShowingAQuery) {
    QTableView bare;
    // A view without a model is refused when the sorter is built.
    EXPECT_THROW(TVqGridSorter(nullptr, &bare), EVqError);

    TVqMSTable table;
    TVqDataSetModel tableModel(&table);
    QTableView tableGrid;
    tableModel.AttachToView(&tableGrid);
    // A model over a table rather than a query is refused as well.
    EXPECT_THROW(TVqGridSorter(nullptr, &tableGrid), EVqError);
}
} // namespace
