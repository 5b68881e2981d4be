/*
 * Exercises TVqDataSet and related classes on DataSetFixture's site, whose ITEMS, TICKETS and
 * TYPES rows the tests rely on (four items, I1 to I4). Each test opens, moves, edits, posts or
 * filters, then checks two things: the dataset's own state (RecNo, State, LockTableName, field
 * values) and the table as a fresh Scalar reads it. The cases cover field objects kept across
 * reopens, and record locks taken by Edit and freed by Post or Cancel. They also cover refreshes
 * that keep the cursor on its row, SQL text kept line by line with its ORDER BY replaced, and
 * refusal of several statements. The rest cover routines with checked parameters and how types and
 * blanks are read.
 */
#include "DataSetFixture.h"
#include "ErrorOf.h"
#include "VqErrors.h"
#include "VqServerRoutines.h"
#include "VqUniqueID.h"
#include "VqVirtualTable.h"

#include <QTimeZone>
#include <cmath>

namespace {
using DataSet = DataSetFixture;

TEST_F(DataSet, OpensWithFieldsByNameInAnyCaseAndWalksEveryRow) {
    // The table hint and the line breaks are part of the text, and the open must still give all
    // four rows.
    auto q =
        Query(Site.Db(), "SELECT * FROM ITEMS (readuncommitted)\nWHERE\n1=1\nORDER BY UniqueKey");
    // A field declared before Open keeps its settings, such as this display label, when the open
    // binds it to its column.
    q->DeclareField("descript")->SetDisplayLabel("Description");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->FieldByName("DESCRIPT")->DisplayLabel(), "Description");
    EXPECT_EQ(q->FieldByName("Descript")->Size(), 40);
    QStringList keys;
    for (q->First(); !q->Eof(); q->Next())
        keys << q->FieldByName("uniquekey")->AsString();
    EXPECT_EQ(keys, QStringList({"I1", "I2", "I3", "I4"}));
    // An unknown field name throws instead of returning a null field.
    EXPECT_THROW(q->FieldByName("NOSUCH"), EDatabaseError);
    // Dates read as date-times on every engine, whether stored as text or as timestamps.
    q->First();
    // I1's date has no time part and reads as midnight; I2's date carries 10:30.
    EXPECT_EQ(q->FieldByName("TRANSDATE")->AsDateTime(),
              QDateTime(QDate(2015, 1, 31), QTime(0, 0)));
    q->Next();
    EXPECT_EQ(q->FieldByName("TRANSDATE")->Value().toDateTime(),
              QDateTime(QDate(2015, 2, 1), QTime(10, 30)));
    EXPECT_TRUE(q->FieldByName("TRANSDATE")->Value().typeId() == QMetaType::QDateTime);
}

TEST_F(DataSet, EditPostWritesTheRowAndCancelRestores) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS WHERE TICKNO = :TICKNO ORDER BY UniqueKey");
    // Parameter names match without regard to case, as field names do.
    q->ParamByName("ticKno").SetValue("P-1");
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    q->Edit();
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    q->FieldByName("DESCRIPT")->SetValue("WHITE GOLD RING");
    q->FieldByName("TRANSDATE")->SetValue(QDateTime(QDate(2016, 3, 4), QTime(0, 0)));
    q->Post();
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Scalar("SELECT DESCRIPT FROM ITEMS WHERE UniqueKey = 'I1'").toString(),
              "WHITE GOLD RING");
    // Date-only values compare with ISO literals on every engine.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS WHERE TRANSDATE BETWEEN '2016-03-01' AND "
                     "'2016-03-04'")
                  .toInt(),
              1);

    q->Edit();
    q->FieldByName("DESCRIPT")->SetValue("CHANGED");
    // Cancel restores the values last posted, not those read at open, and writes nothing.
    q->Cancel();
    EXPECT_EQ(q->FieldByName("DESCRIPT")->AsString(), "WHITE GOLD RING");
    EXPECT_EQ(Scalar("SELECT DESCRIPT FROM ITEMS WHERE UniqueKey = 'I1'").toString(),
              "WHITE GOLD RING");
}

TEST_F(DataSet, AppendTakesItsKeyInAfterInsertAndDeleteRemovesTheRow) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    // A declared default is put into the field when Append starts the new row.
    q->DeclareField("HOLDFLAG")->SetDefaultValue(0);
    QString newKey;
    // AfterInsert runs as the new row starts, so the key is set before Post needs it. newKey lets
    // the test find the row afterwards.
    q->SetAfterInsert([&](TVqDataSet& ds) {
        newKey = NewUniqueKey();
        ds.FieldByName("UniqueKey")->SetValue(newKey);
    });
    q->Open();
    q->Append();
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    EXPECT_EQ(q->FieldByName("HOLDFLAG")->AsInteger(), 0);
    q->FieldByName("DESCRIPT")->SetValue("WATCH");
    q->FieldByName("VALUE")->SetValue(75.5);
    q->Post();
    // After Post the count has grown by one and the cursor stays on the posted row.
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), newKey);
    EXPECT_EQ(Scalar("SELECT VALUE FROM ITEMS WHERE DESCRIPT = 'WATCH'").toDouble(), 75.5);

    ASSERT_TRUE(q->Locate("UniqueKey", {"I3"}));
    // Deleting I3 moves the cursor to the row that followed it, I4.
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS WHERE UniqueKey = 'I3'").toInt(), 0);
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I4");
}

// What a new row starts with is no change: left alone it is dropped, touched it is posted with
// those values.
TEST_F(DataSet, ANewRowsStartingValuesAreNoChange) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    // Values set in OnNewRecord count as the row's starting state, so Modified stays false.
    q->SetOnNewRecord([](TVqDataSet& ds) {
        ds.FieldByName("UniqueKey")->SetValue(NewUniqueKey());
        ds.FieldByName("DESCRIPT")->SetValue("NEW");
    });
    q->Open();
    q->Append();
    EXPECT_FALSE(q->Modified());
    // CheckBrowseMode drops the untouched new row, so the count stays 4.
    q->CheckBrowseMode();
    EXPECT_EQ(q->RecordCount(), 4);
    q->Append();
    q->FieldByName("VALUE")->SetValue(5);
    // Once VALUE is set the row is modified, and the same call posts it together with the
    // OnNewRecord values.
    q->CheckBrowseMode();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS WHERE DESCRIPT = 'NEW'").toInt(), 1);
}

TEST_F(DataSet, FailedPostKeepsTheEditAndItsLock) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    q->Edit();
    // DESCRIPT is NOT NULL in ITEMS, so the server refuses the Post.
    q->FieldByName("DESCRIPT")->Clear(); // NOT NULL column
    EXPECT_THROW(q->Post(), EDatabaseError);
    // The failed Post keeps both the edit and its record lock, so the value can be corrected and
    // posted again. Only Cancel frees the lock.
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(q->LockTableName().isEmpty());
    q->Cancel();
    EXPECT_TRUE(q->LockTableName().isEmpty());
    EXPECT_EQ(q->FieldByName("DESCRIPT")->AsString(), "GOLD RING");
}

TEST_F(DataSet, RefreshKeepsTheRowAndEditReadsItAgain) {
    // The rows are ordered by DESCRIPT, so the ANVIL row inserted below sorts first and moves I3
    // one place down.
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY DESCRIPT");
    q->Open();
    ASSERT_TRUE(q->Locate("DESCRIPT", {"guitar"}, loCaseInsensitive));
    const int before = q->RecNo();

    // A second connection changes the table while this dataset stays open.
    auto other = Site.Connect();
    other->ExecSQL("INSERT INTO ITEMS (UniqueKey, DESCRIPT) VALUES ('I0', 'ANVIL')");
    other->ExecSQL("UPDATE ITEMS SET VALUE = 999 WHERE UniqueKey = 'I3'");
    // Refresh reads the rows again and puts the cursor back on the same key, I3, at its new
    // position.
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I3");
    EXPECT_EQ(q->RecNo(), before + 1);

    other->ExecSQL("UPDATE ITEMS SET VALUE = 1234 WHERE UniqueKey = 'I3'");
    // Field values come from the last read, so the 1234 written after the refresh is not seen yet.
    EXPECT_EQ(q->FieldByName("VALUE")->AsFloat(), 999);
    q->Edit();
    // Edit reads the current row again, so the edit starts from the stored 1234.
    EXPECT_EQ(q->FieldByName("VALUE")->AsFloat(), 1234);
    q->Cancel();

    other->ExecSQL("DELETE FROM ITEMS WHERE UniqueKey = 'I3'");
    // I3 was deleted elsewhere, so the re-read finds nothing. Edit throws, the dataset stays in
    // browse mode and it holds no lock.
    EXPECT_THROW(q->Edit(), EDatabaseError);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(q->LockTableName().isEmpty());
}

TEST_F(DataSet, LocateAndLookupFieldAndCalculatedField) {
    auto types = Query(Site.Db(), "SELECT * FROM TYPES");
    types->Open();
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    // ARTICLE shows the Description of the TYPES row whose UniqueKey equals this row's FK_TYPE.
    // LABEL is filled by OnCalcFields for each row.
    q->AddLookupField("ARTICLE", "FK_TYPE", types.get(), "UniqueKey", "Description");
    q->AddCalculatedField("LABEL");
    q->SetOnCalcFields([](TVqDataSet& ds) {
        ds.FieldByName("LABEL")->SetValue(ds.FieldByName("TICKNO")->AsString() + "/" +
                                          ds.FieldByName("DESCRIPT")->AsString());
    });
    q->Open();
    EXPECT_EQ(q->FieldByName("ARTICLE")->AsString(), "RING");
    EXPECT_EQ(q->FieldByName("LABEL")->AsString(), "P-1/GOLD RING");
    // A partial, case-insensitive search for "sil" finds I2. A plain Locate is exact and
    // case-sensitive, so "gold ring" misses "GOLD RING".
    EXPECT_TRUE(q->Locate("descript", {"sil"}, loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I2");
    EXPECT_FALSE(q->Locate("DESCRIPT", {"gold ring"}));
    // Several fields are named with ';' between them and take one value each, in the same order.
    EXPECT_TRUE(q->Locate("TICKNO;DESCRIPT", {"P-2", "AMP"}));
    // This row's FK_TYPE finds no TYPES row, so the look-up field is NULL.
    EXPECT_TRUE(q->FieldByName("ARTICLE")->IsNull());
    EXPECT_EQ(q->FieldByName("LABEL")->AsString(), "P-2/AMP");

    // Calculated fields follow an edit; look-ups follow a change of the looked-up rows.
    q->Edit();
    q->FieldByName("DESCRIPT")->SetValue("TUBE AMP");
    // Setting a field during the edit recomputes the calculated field at once.
    EXPECT_EQ(q->FieldByName("LABEL")->AsString(), "P-2/TUBE AMP");
    q->FieldByName("FK_TYPE")->SetValue("K2");
    // Changing FK_TYPE resolves the look-up again before Post; K2 is GUITAR in TYPES.
    EXPECT_EQ(q->FieldByName("ARTICLE")->AsString(), "GUITAR");
    q->Post();
    types->Edit();
    types->FieldByName("Description")->SetValue("RING (GOLD)");
    types->Post();
    q->First();
    // q sees the change posted to TYPES on its next move, without being reopened.
    EXPECT_EQ(q->FieldByName("ARTICLE")->AsString(), "RING (GOLD)");
}

// A reopen keeps the field objects that callers hold, and still binds what changed meanwhile:
// a field added while closed, columns in another order.
TEST_F(DataSet, ReopenKeepsItsFieldsAndBindsWhatChanged) {
    auto q = Query(Site.Db(), "SELECT TICKNO, DESCRIPT FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    TVqField* ticket = q->FieldByName("TICKNO");
    q->Close();
    q->Open();
    // Close and Open keep the same field object, so pointers that callers hold stay valid.
    EXPECT_EQ(q->FieldByName("TICKNO"), ticket);
    q->Close();
    q->AddCalculatedField("LABEL");
    q->SetOnCalcFields([](TVqDataSet& ds) {
        ds.FieldByName("LABEL")->SetValue(ds.FieldByName("TICKNO")->AsString() + "/" +
                                          ds.FieldByName("DESCRIPT")->AsString());
    });
    // A calculated field added while the dataset is closed is bound on the next open, together
    // with the columns.
    q->Open();
    EXPECT_EQ(q->FieldByName("LABEL")->AsString(), "P-1/GOLD RING");
    q->SetSQLText("SELECT DESCRIPT, TICKNO FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    // The new text swaps the columns, yet the held pointer still reads TICKNO, because fields are
    // bound by name and not by position.
    EXPECT_EQ(q->FieldByName("TICKNO"), ticket);
    EXPECT_EQ(ticket->AsString(), "P-1");
    EXPECT_EQ(q->FieldByName("LABEL")->AsString(), "P-1/GOLD RING");
}

TEST_F(DataSet, ClientFilterShowsOnlyMatchingRows) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    // Setting the filter text alone changes nothing; it takes effect once Filtered is true. In
    // this filter language "= null" tests for NULL.
    q->SetFilter("archive = null");
    EXPECT_EQ(q->RecordCount(), 4);
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 3);
    // Locate searches only the rows the filter lets through.
    EXPECT_FALSE(q->Locate("UniqueKey", {"I2"}));

    struct Case {
        const char* Filter;
        int Count;
    } cases[] = {
        {"archive <> null", 1},
        {"VALUE >= 100 AND NOT (TICKNO = 'p-2')", 1},
        {"(VALUE < 100 OR [DESCRIPT] LIKE '%AMP%') AND HOLDFLAG = 1", 1},
        {"TRANSDATE IS NULL", 2},
        {"DESCRIPT LIKE 'g%'", 2},
    };
    // While Filtered is on, new filter text applies at once. 'g%' matches both GOLD RING and
    // GUITAR, so LIKE here ignores case.
    for (const auto& c : cases) {
        q->SetFilter(c.Filter);
        EXPECT_EQ(q->RecordCount(), c.Count) << c.Filter;
    }
    // Text that does not parse throws and leaves the previous filter in place.
    EXPECT_THROW(q->SetFilter("VALUE >"), EDatabaseError);
    EXPECT_EQ(q->Filter(), "DESCRIPT LIKE 'g%'");
    q->SetFiltered(false);
    EXPECT_EQ(q->RecordCount(), 4);
}

TEST_F(DataSet, DetailFollowsItsMaster) {
    auto tickets = Query(Site.Db(), "SELECT * FROM TICKETS ORDER BY TICKNO");
    auto items = Query(Site.Db(), "SELECT * FROM ITEMS WHERE TICKNO = :TICKNO ORDER BY UniqueKey");
    // The detail's :TICKNO takes the master's TICKNO. Opening, scrolling and closing the master
    // opens, requeries and closes the detail.
    items->SetMasterSource(tickets.get(), "TICKNO");
    tickets->Open();
    EXPECT_TRUE(items->Active());
    EXPECT_EQ(items->RecordCount(), 2);
    tickets->Next();
    EXPECT_EQ(items->RecordCount(), 2);
    EXPECT_EQ(items->FieldByName("UniqueKey")->AsString(), "I3");
    tickets->Next();
    // The third ticket has no items, so the detail stays open but empty.
    EXPECT_EQ(items->RecordCount(), 0);
    EXPECT_TRUE(items->IsEmpty());
    tickets->Close();
    EXPECT_FALSE(items->Active());
}

TEST_F(DataSet, OrderByIsReplacedAndTheWhereLineStays) {
    auto q =
        Query(Site.Db(),
              "SELECT UniqueKey, DESCRIPT\nFROM ITEMS\nWHERE\nVALUE >= 100\nORDER BY UniqueKey");
    q->Open();
    EXPECT_EQ(q->GetOrderBy(), "UniqueKey");
    // SetOrderBy rewrites only the ORDER BY line. Because the dataset is open, it reopens at once,
    // landing on I3, which has the highest VALUE.
    q->SetOrderBy("VALUE DESC, DESCRIPT");
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->SQL(), QStringList({"SELECT UniqueKey, DESCRIPT", "FROM ITEMS", "WHERE",
                                     "VALUE >= 100", "ORDER BY VALUE DESC, DESCRIPT"}));
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I3");
    // An empty order removes the line, and a later order appends it again after the condition
    // lines.
    q->SetOrderBy("");
    EXPECT_EQ(q->GetOrderBy(), "");
    EXPECT_EQ(q->SQL().size(), 4);
    q->SetOrderBy("DESCRIPT");
    EXPECT_EQ(q->SQL().last(), "ORDER BY DESCRIPT");
}

TEST_F(DataSet, AValueWithALineBreakStaysInItsLineThroughSorting) {
    auto q = Query(Site.Db(), "SELECT UniqueKey, LNAME\nFROM TICKETS\nWHERE\n1 = 1");
    const QString value = QStringLiteral("LNAME = 'X\n;CREATE TABLE PWNED (A INTEGER);--'");
    // Index 3 of the held lines is the condition under WHERE. The value holds a line break and a
    // second statement, yet it stays one entry and one quoted condition that matches no LNAME.
    q->SetSQLLine(3, value);
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    // Sorting rewrites the text around the value without splitting the value at its line break.
    q->SetOrderBy("LNAME");
    EXPECT_EQ(q->SQL(), QStringList({"SELECT UniqueKey, LNAME", "FROM TICKETS", "WHERE", value,
                                     "ORDER BY LNAME"}));
    // The next search replaces the whole condition: nothing of the old value is left.
    q->SetSQLLine(3, "LNAME = 'SMITH'");
    q->Open();
    EXPECT_EQ(q->SQLText(),
              "SELECT UniqueKey, LNAME\nFROM TICKETS\nWHERE\nLNAME = 'SMITH'\nORDER BY LNAME");
    EXPECT_EQ(q->RecordCount(), 1);
    // The table named inside the value was never created.
    EXPECT_FALSE(Site.Db().Handle().tables().contains("PWNED", Qt::CaseInsensitive));
}

TEST_F(DataSet, TextWithSeveralStatementsIsRefusedOnEveryPath) {
    const QString several =
        QStringLiteral("SELECT UniqueKey FROM TICKETS; CREATE TABLE PWNED (A INTEGER)");
    auto q = Query(Site.Db(), several);
    // Open, ExecSQL and Scalar each refuse text that holds a second statement, with the same
    // message, before running any of it.
    EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Only one statement may be run at a time.");
    EXPECT_EQ(ErrorOf([&] { Site.Db().ExecSQL(several); }),
              "Only one statement may be run at a time.");
    EXPECT_EQ(ErrorOf([&] { Scalar(several); }), "Only one statement may be run at a time.");
    EXPECT_FALSE(Site.Db().Handle().tables().contains("PWNED", Qt::CaseInsensitive));
    // A ";" inside a literal is only text.
    auto literal = Query(Site.Db(), "SELECT 'a; DROP TABLE TICKETS' AS V FROM TICKETS");
    literal->Open();
    EXPECT_EQ(literal->FieldByName("V")->AsString(), "a; DROP TABLE TICKETS");
}

TEST_F(DataSet, JoinPostsThroughItsUpdateStatement) {
    auto q = Query(Site.Db(), "SELECT i.UniqueKey, i.DESCRIPT, t.LNAME FROM ITEMS i "
                              "JOIN TICKETS t ON t.TICKNO = i.TICKNO ORDER BY i.UniqueKey");
    // Post runs this statement: :DESCRIPT takes the edited value and :OLD_UniqueKey the key as
    // first read.
    q->SetSQLUpdate("UPDATE ITEMS SET DESCRIPT = :DESCRIPT WHERE UniqueKey = :OLD_UniqueKey");
    q->Open();
    // UpdatingTable is the table that the update statement names.
    EXPECT_EQ(q->UpdatingTable(), "ITEMS");
    q->Edit();
    q->FieldByName("DESCRIPT")->SetValue("ROSE GOLD RING");
    q->Post();
    EXPECT_EQ(Scalar("SELECT DESCRIPT FROM ITEMS WHERE UniqueKey = 'I1'").toString(),
              "ROSE GOLD RING");
    // Only ITEMS changes; the joined TICKETS row keeps its LNAME.
    EXPECT_EQ(Scalar("SELECT LNAME FROM TICKETS WHERE TICKNO = 'P-1'").toString(), "SMITH");
}

TEST_F(DataSet, EventsFireInOrder) {
    auto q = Query(Site.Db(), "SELECT * FROM TICKETS ORDER BY TICKNO");
    QStringList log;
    // record returns a handler that appends the event's name. log is captured by reference, so
    // every handler writes to the same list.
    auto record = [&](const char* AName) { return [&log, AName](TVqDataSet&) { log << AName; }; };
    q->SetAfterOpen(record("AfterOpen"));
    q->SetAfterScroll(record("AfterScroll"));
    q->SetBeforePost(record("BeforePost"));
    q->SetAfterPost(record("AfterPost"));
    q->SetBeforeDelete(record("BeforeDelete"));
    q->SetAfterDelete(record("AfterDelete"));
    q->Open();
    q->Next();
    q->Edit();
    q->FieldByName("LNAME")->SetValue("JONES-SMITH");
    q->Post();
    q->Delete();
    // Open fires AfterOpen and then AfterScroll for the first row, and Edit fires none of these
    // events. Delete ends with an AfterScroll as the cursor moves to another row.
    EXPECT_EQ(log, QStringList({"AfterOpen", "AfterScroll", "AfterScroll", "BeforePost",
                                "AfterPost", "BeforeDelete", "AfterDelete", "AfterScroll"}));
}

TEST_F(DataSet, TransactionGuardRollsBackUnlessCommitted) {
    // Leaving the scope through an exception destroys the guard without Commit, so the DELETE is
    // rolled back and all four items remain.
    try {
        TVqTransaction t(Site.Db());
        Site.Exec("DELETE FROM ITEMS");
        throw EVqError("import row failed");
    } catch (const EVqError&) {
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS").toInt(), 4);
    {
        TVqTransaction t(Site.Db());
        Site.Exec("DELETE FROM ITEMS WHERE UniqueKey = 'I4'");
        // Commit keeps the delete made inside this scope, so the count drops to three.
        t.Commit();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS").toInt(), 3);
    // A query that finds no row gives a null value, not an error.
    EXPECT_TRUE(Scalar("SELECT DESCRIPT FROM ITEMS WHERE UniqueKey = 'none'").isNull());
}

TEST(VirtualTable, HoldsRowsInMemory) {
    // TVirtualTable holds its rows in memory with no connection. Field names match without regard
    // to case here too.
    TVirtualTable t;
    t.AddFieldDef("NAME", QMetaType::QString, 20);
    t.AddFieldDef("AMOUNT", QMetaType::Double);
    t.Open();
    for (const auto& [name, amount] : {std::pair{"A", 1.0}, {"B", 2.0}, {"C", 3.0}}) {
        t.Append();
        t.FieldByName("name")->SetValue(name);
        t.FieldByName("amount")->SetValue(amount);
        t.Post();
    }
    EXPECT_EQ(t.RecordCount(), 3);
    t.SetFilter("AMOUNT > 1");
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 2);
    // Refresh keeps the filter on.
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 2);
    t.First();
    // The first filtered row is B. Deleting it leaves A and C once the filter is off.
    t.Delete();
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_TRUE(t.Locate("NAME", {"C"}));
    t.Close();
    // After Close, moving through the rows throws.
    EXPECT_THROW(t.First(), EDatabaseError);
}
TEST_F(DataSet, TableDataSetReadsOrdersFiltersAndPosts) {
    TVqMSTable t;
    t.SetConnection(&Site.Db());
    t.SetTableName("ITEMS");
    // With the order and filter set, only P-2's two items are read, GUITAR first by VALUE
    // descending.
    t.SetOrderFields("VALUE DESC");
    t.SetFilterSQL("TICKNO = 'P-2'");
    t.Open();
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("DESCRIPT")->AsString(), "GUITAR");
    // A read-only field refuses a value even during an edit.
    t.FieldByName("UniqueKey")->SetReadOnly(true);
    t.Edit();
    EXPECT_THROW(t.FieldByName("UniqueKey")->SetValue("X"), EDatabaseError);
    t.FieldByName("VALUE")->SetValue(10);
    t.Post();
    // The refreshed order puts the edited row second; the dataset stays on it.
    t.Refresh();
    EXPECT_EQ(t.FieldByName("DESCRIPT")->AsString(), "GUITAR");
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(Scalar("SELECT VALUE FROM ITEMS WHERE UniqueKey = 'I3'").toDouble(), 10);
    // A table name carrying a second statement is refused, and the count below shows nothing was
    // deleted.
    EXPECT_THROW(t.SetTableName("ITEMS; DELETE FROM ITEMS"), EDatabaseError);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS").toInt(), 4);
}

TEST_F(DataSet, StoredProcExposesItsParametersAndResultSet) {
    // A routine with an input, an in/out parameter, a return value and a result set.
    TVqServerRoutines::Register(
        {"vqsp_TestItemsOf",
         {TVqParam("RETURN_VALUE", TVqParamDirection::pdResult, QMetaType::Int),
          TVqParam("TickNo", TVqParamDirection::pdInput, QMetaType::QString, 15),
          TVqParam("ItemCount", TVqParamDirection::pdInputOutput, QMetaType::Int)},
         [](TVqRoutineCall& ACall) {
             const QString tickNo = ACall.Params.ParamByName("TickNo").AsString();
             ACall.Params.ParamByName("ItemCount")
                 .SetValue(QueryScalar(ACall.Database,
                                       "SELECT COUNT(*) FROM ITEMS WHERE TICKNO = :t", {tickNo}));
             ACall.Params.ParamByName("RETURN_VALUE").SetValue(0);
             ACall.ResultSql = "SELECT * FROM ITEMS WHERE TICKNO = :t ORDER BY UniqueKey";
             ACall.ResultValues = {tickNo};
         }});
    TVqMSStoredProc sp;
    sp.SetConnection(&Site.Db());
    // The name resolves even with the database and owner prefix and the ';1' suffix.
    sp.SetStoredProcName("PAWN.dbo.vqsp_TestItemsOf;1");
    sp.Prepare();
    ASSERT_EQ(sp.Params().Count(), 3);
    EXPECT_EQ(sp.Params()[2].Direction(), TVqParamDirection::pdInputOutput);
    sp.ParamByName("TickNo").SetValue("P-1");
    // ExecProc runs the callback: ItemCount comes back as P-1's two items and RETURN_VALUE as 0.
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName("ItemCount").AsInteger(), 2);
    EXPECT_EQ(sp.ParamByName("RETURN_VALUE").AsInteger(), 0);

    // Its rows lock like any other dataset's.
    sp.Open();
    ASSERT_EQ(sp.RecordCount(), 2);
    sp.Edit();
    EXPECT_FALSE(sp.LockTableName().isEmpty());
    sp.Cancel();
    EXPECT_TRUE(sp.LockTableName().isEmpty());

    // Inputs are checked against the routine's declaration before it runs.
    TVqServerRoutines::Register(
        {"vqsp_TestNeedsCount",
         {TVqParam("Count", TVqParamDirection::pdInput, QMetaType::Int).SetRequired(true),
          TVqParam("Since", TVqParamDirection::pdInput, QMetaType::QDateTime)},
         [](TVqRoutineCall& ACall) {
             // This runs only once the checks pass, and by then the text "12" has become an Int.
             EXPECT_EQ(ACall.Params.ParamByName("Count").Value().typeId(), QMetaType::Int);
         }});
    TVqMSStoredProc checked;
    checked.SetConnection(&Site.Db());
    checked.SetStoredProcName("vqsp_TestNeedsCount");
    checked.Prepare();
    const auto refusal = [&]() -> QString {
        try {
            checked.ExecProc();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    };
    // A required input left unset is refused by name.
    EXPECT_EQ(refusal(), "Routine 'vqsp_TestNeedsCount': parameter 'Count' is missing.");
    checked.ParamByName("Count").SetValue("twelve");
    EXPECT_EQ(refusal(),
              "Routine 'vqsp_TestNeedsCount': parameter 'Count' must be a whole number, not "
              "'twelve'.");
    checked.ParamByName("Count").SetValue("12");
    checked.ParamByName("Since").SetValue("not a date");
    EXPECT_EQ(refusal(),
              "Routine 'vqsp_TestNeedsCount': parameter 'Since' must be a date, not 'not a date'.");
    checked.ParamByName("Since").SetValue(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    // An empty message means the call ran without error.
    EXPECT_EQ(refusal(), "");

    TVqMSStoredProc unknown;
    unknown.SetConnection(&Site.Db());
    unknown.SetStoredProcName("vqsp_NoSuchRoutine");
    try {
        unknown.ExecProc();
        FAIL() << "an unknown routine ran";
    } catch (const EDatabaseError& e) {
        // A name with no registered routine fails at ExecProc with this message.
        EXPECT_EQ(e.Message(), "Could not find stored procedure 'vqsp_NoSuchRoutine'.");
    }
}
TEST_F(DataSet, QueryRunsAgainAfterItsConnectionReconnects) {
    auto db = Site.Connect();
    auto q = Query(*db, "SELECT * FROM ITEMS WHERE TICKNO = :TICKNO ORDER BY UniqueKey");
    q->ParamByName("TICKNO").SetValue("P-1");
    q->Open();
    // Disconnect and Connect are called on the same object, so the query keeps both its connection
    // and its parameter value.
    db->Disconnect();
    db->Connect();
    // Refresh runs the statement again on the new session, and the Post below writes through it.
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 2);
    q->Edit();
    q->FieldByName("VALUE")->SetValue(5);
    q->Post();
    EXPECT_EQ(Scalar("SELECT VALUE FROM ITEMS WHERE UniqueKey = 'I1'").toDouble(), 5);
}
TEST_F(DataSet, RefreshOfAnEmptyResultLandsOnTheFirstNewRow) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS WHERE TICKNO = 'P-7' ORDER BY UniqueKey");
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    Site.Exec("UPDATE ITEMS SET TICKNO = 'P-7' WHERE UniqueKey IN ('I2', 'I4')");
    // A dataset that had no current row lands on the first new row, I2 in UniqueKey order.
    q->Refresh();
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I2");
    // Edit and Cancel succeed, which shows the cursor is on a real row.
    q->Edit();
    q->Cancel();
}

TEST_F(DataSet, AFilterThatFailsLeavesTheRowsAsShown) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    q->Last();
    // NOSUCH is not a field, so the filter text is refused.
    EXPECT_THROW(q->SetFilter("UniqueKey = 'I1' OR NOSUCH = 1"), EDatabaseError);
    // A filter handler that throws during SetFiltered(true) leaves Filtered false, all four rows
    // visible and the cursor on I4, where Last put it.
    q->SetOnFilterRecord([](TVqDataSet&, bool&) { throw EDatabaseError("handler failed"); });
    EXPECT_THROW(q->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(q->Filtered());
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I4");
    q->Edit();
    q->Cancel();
}

TEST_F(DataSet, JoinWithRepeatedColumnNamesPostsByTheFirst) {
    // Both tables have UniqueKey and TICKNO. The later copies get the suffix _1, and the first
    // copies keep the plain names.
    auto q = Query(Site.Db(), "SELECT i.*, t.* FROM ITEMS i JOIN TICKETS t ON t.TICKNO = i.TICKNO "
                              "ORDER BY i.UniqueKey");
    q->Open();
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I1");
    EXPECT_EQ(q->FieldByName("UniqueKey_1")->AsString(), "T1");
    EXPECT_EQ(q->FieldByName("TICKNO_1")->AsString(), "P-1");
    q->Edit();
    // The lock name ends with the table and key of the first UniqueKey column.
    EXPECT_TRUE(q->LockTableName().endsWith(".items.I1")) << q->LockTableName().toStdString();
    q->FieldByName("DESCRIPT")->SetValue("RING");
    // Post updates ITEMS, the table of the first UniqueKey.
    q->Post();
    EXPECT_EQ(Scalar("SELECT DESCRIPT FROM ITEMS WHERE UniqueKey = 'I1'").toString(), "RING");
}

TEST_F(DataSet, DetailEditIsPostedBeforeTheMasterMoves) {
    auto tickets = Query(Site.Db(), "SELECT * FROM TICKETS ORDER BY TICKNO");
    auto items = Query(Site.Db(), "SELECT * FROM ITEMS WHERE TICKNO = :TICKNO ORDER BY UniqueKey");
    items->SetMasterSource(tickets.get(), "TICKNO");
    tickets->Open();
    items->Edit();
    items->FieldByName("DESCRIPT")->SetValue("PLATINUM RING");
    // Moving the master posts the pending detail edit before the detail is requeried, and frees
    // the lock that Edit took.
    tickets->Next();
    EXPECT_EQ(Scalar("SELECT DESCRIPT FROM ITEMS WHERE UniqueKey = 'I1'").toString(),
              "PLATINUM RING");
    EXPECT_TRUE(items->LockTableName().isEmpty());
}

TEST_F(DataSet, InsertAndCancelKeepRowsAndLookupsRight) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    q->Open();
    q->Edit();
    q->FieldByName("DESCRIPT")->SetValue("CANCELLED");
    // Lookup reads the stored rows, so the unposted CANCELLED value is not seen.
    EXPECT_EQ(q->Lookup("UniqueKey", {"I1"}, "DESCRIPT").toString(), "GOLD RING");
    q->Cancel();
    EXPECT_EQ(q->Lookup("UniqueKey", {"I1"}, "DESCRIPT").toString(), "GOLD RING");

    q->Append();
    const TVqField* descript = q->FieldByName("DESCRIPT");
    // FieldValueAt reads rows by position: row 0 is I1, and row 4 is the row Append added after
    // the four stored ones, still empty.
    EXPECT_EQ(q->FieldValueAt(0, descript).toString(), "GOLD RING");
    EXPECT_TRUE(q->FieldValueAt(4, descript).isNull());
    EXPECT_EQ(q->Lookup("UniqueKey", {"I1"}, "DESCRIPT").toString(), "GOLD RING");
    q->Cancel();
}

TEST_F(DataSet, ChangesToRowsGoneElsewhereFail) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS ORDER BY UniqueKey");
    // With record locks off and refresh options cleared, Edit on the deleted I1 does not fail.
    // Post does, because it changes no row.
    q->SetRecordLocksMake(false);
    q->SetRefreshOptions(0);
    q->Open();
    Site.Exec("DELETE FROM ITEMS WHERE UniqueKey IN ('I1', 'I2')");
    q->Edit();
    q->FieldByName("DESCRIPT")->SetValue("LOST");
    EXPECT_THROW(q->Post(), EDatabaseError);
    q->Cancel();
    q->Next();
    // I2 was also deleted elsewhere, so Delete fails and the dataset keeps its four rows.
    EXPECT_THROW(q->Delete(), EDatabaseError);
    EXPECT_EQ(q->RecordCount(), 4);

    auto joined = Query(Site.Db(), "SELECT * FROM ITEMS WHERE UniqueKey = 'I3'");
    // The update names I1, deleted above, so it changes no row and Post fails.
    joined->SetSQLUpdate("UPDATE ITEMS SET DESCRIPT = :DESCRIPT WHERE UniqueKey = 'I1'");
    joined->Open();
    joined->Edit();
    joined->FieldByName("DESCRIPT")->SetValue("LOST");
    EXPECT_THROW(joined->Post(), EDatabaseError);
}

TEST_F(DataSet, InsertOfOnlyDefaultsAndFieldTypesAgree) {
    Site.Exec("CREATE TABLE COUNTER (N INTEGER DEFAULT 7, V DOUBLE PRECISION, S VARCHAR(12))");
    auto q = Query(Site.Db(), "SELECT * FROM COUNTER");
    // COUNTER has no key column; an empty key list lets the dataset post without one.
    q->SetKeyFields("");
    q->Open();
    q->Append();
    // A row posted with no field set takes the column default, 7.
    q->Post();
    EXPECT_EQ(Scalar("SELECT N FROM COUNTER").toInt(), 7);
    // INTEGER reads as LongLong. Size is the declared length for text and 0 for numbers.
    EXPECT_EQ(q->FieldByName("N")->DataType(), QMetaType::LongLong);
    EXPECT_EQ(q->FieldByName("V")->DataType(), QMetaType::Double);
    EXPECT_EQ(q->FieldByName("S")->Size(), 12);
    EXPECT_EQ(q->FieldByName("N")->Size(), 0);
}

TEST_F(DataSet, RemovingTheOrderByKeepsAnEmptyConditionLine) {
    auto q = Query(Site.Db(), "SELECT * FROM ITEMS\nWHERE\n\nORDER BY UniqueKey");
    // The empty line under WHERE stays when the ORDER BY line is removed.
    q->SetOrderBy("");
    EXPECT_EQ(q->SQL(), QStringList({"SELECT * FROM ITEMS", "WHERE", ""}));
    q->SetOrderBy("DESCRIPT");
    EXPECT_EQ(q->SQL(), QStringList({"SELECT * FROM ITEMS", "WHERE", "", "ORDER BY DESCRIPT"}));
    q->SetSQLText("SELECT * FROM ITEMS;");
    q->SetOrderBy("VALUE");
    // A trailing ';' stays at the end, after the new ORDER BY line.
    EXPECT_EQ(q->SQLText(), "SELECT * FROM ITEMS\nORDER BY VALUE;");
    q->Open();
    // I2 has the lowest VALUE.
    EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "I2");
}

TEST_F(DataSet, AFailedCalculationLeavesThePostToDoAgain) {
    auto q = Query(Site.Db(), "SELECT * FROM TICKETS ORDER BY TICKNO");
    bool fail = false;
    q->AddCalculatedField("UPPERNAME");
    // While fail is set, the handler throws, and both the field change and Post pass the error to
    // the caller.
    q->SetOnCalcFields([&](TVqDataSet& ds) {
        if (fail)
            throw EDatabaseError("calculation failed");
        ds.FieldByName("UPPERNAME")->SetValue(ds.FieldByName("LNAME")->AsString().toUpper());
    });
    q->Open();
    q->Append();
    q->FieldByName("UniqueKey")->SetValue("T9");
    fail = true;
    EXPECT_THROW(q->FieldByName("LNAME")->SetValue("doe"), EDatabaseError);
    // Post recalculates before writing, so it fails too and leaves the row being inserted.
    EXPECT_THROW(q->Post(), EDatabaseError);
    fail = false;
    // The LNAME assigned before the throw was kept, so the retried Post writes it and UPPERNAME
    // reads DOE.
    q->Post();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TICKETS WHERE UniqueKey = 'T9'").toInt(), 1);
    EXPECT_EQ(q->FieldByName("UPPERNAME")->AsString(), "DOE");
}
TEST_F(DataSet, AStatementThatFailsCanBeCorrectedAndRunAgain) {
    auto q = Query(Site.Db(), "SELECT NOSUCH FROM ITEMS");
    // A failed Open can be repeated and leaves the dataset closed.
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(q->Active());
    q->SetSQLText("SELECT * FROM ITEMS WHERE VALUE > :v ORDER BY VALUE");
    // Parameters of the new text exist right after SetSQLText. The value 99.5 lets through the
    // three items of VALUE 100 or more, lowest first.
    q->ParamByName("v").SetValue(99.5);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("VALUE")->Value().toDouble(), 100.0);
    EXPECT_EQ(q->FieldByName("HOLDFLAG")->Value().toLongLong(), 0);
    EXPECT_TRUE(q->FieldByName("ARCHIVE")->IsNull());
    q->Close();
    // Close and Open bind the changed value; only one item is worth over 200.
    q->ParamByName("v").SetValue(200);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
}

// Text of variable-length columns is read without its trailing blanks, on open and on the
// re-read before an edit; fixed-width text, memos and leading blanks stay as stored. A dataset
// with the option off reads every blank.
TEST_F(DataSet, TrailingBlanksOfVariableLengthTextAreDroppedOnRead) {
    Site.Exec("CREATE TABLE BLANKS (UniqueKey VARCHAR(22) NOT NULL PRIMARY KEY, "
              "NAME VARCHAR(20), FIX CHAR(6), NOTES TEXT)");
    Site.Exec("INSERT INTO BLANKS VALUES ('B1', '  SMITH   ', 'AB    ', 'SEE ME  '), "
              "('B2', '   ', 'AB    ', '  '), ('B3', 'JONES', NULL, NULL)");
    const struct {
        bool Trim; // false: the option is turned off
        QStringList Names;
        const char* Reread;
    } cases[] = {
        {true, {"  SMITH", "", "JONES"}, "BROWN"},
        {false, {"  SMITH   ", "   ", "JONES"}, "BROWN  "},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels every failure in this pass with its case.
        SCOPED_TRACE(c.Trim ? "trimmed" : "as stored");
        auto q = Query(Site.Db(), "SELECT * FROM BLANKS ORDER BY UniqueKey");
        // TrimVarChar must be set before Open for the read to follow it.
        EXPECT_TRUE(q->Options().TrimVarChar); // the default
        q->Options().TrimVarChar = c.Trim;
        q->Open();
        QStringList names;
        for (q->First(); !q->Eof(); q->Next()) {
            // With trimming on, B2's three blanks read as an empty string, not NULL, and the
            // leading blanks of SMITH stay.
            names.append(q->FieldByName("NAME")->AsString());
            if (q->RecNo() < 3) {
                // CHAR(6) text keeps its padding either way.
                EXPECT_EQ(q->FieldByName("FIX")->AsString(), "AB    ");
            } else {
                EXPECT_TRUE(q->FieldByName("FIX")->IsNull());
                EXPECT_TRUE(q->FieldByName("NOTES")->IsNull());
            }
        }
        EXPECT_EQ(names, c.Names);
        q->First();
        // TEXT columns keep trailing blanks either way.
        EXPECT_EQ(q->FieldByName("NOTES")->AsString(), "SEE ME  ");
        q->Next();
        EXPECT_EQ(q->FieldByName("NOTES")->AsString(), "  ");
        EXPECT_FALSE(q->FieldByName("NAME")->IsNull());
        EXPECT_EQ(q->FieldByName("NAME")->Size(), 20);

        // Blanks another program wrote since the open are read the same way.
        Site.Db().ExecSQL("UPDATE BLANKS SET NAME = 'BROWN  ' WHERE UniqueKey = 'B3'");
        q->Last();
        // Edit reads B3 again and trims the BROWN written since the open in the same way.
        q->Edit();
        EXPECT_EQ(q->FieldByName("NAME")->AsString(), c.Reread);
        EXPECT_EQ(q->FieldByName("UniqueKey")->AsString(), "B3");
        q->Cancel();
        // B3 is reset so that the second case starts from the same data.
        Site.Db().ExecSQL("UPDATE BLANKS SET NAME = 'JONES' WHERE UniqueKey = 'B3'");
    }
}

// PostgreSQL rows are read through the client library itself: each server type must come out
// as the value the rest of the program expects, parameters of every kind must reach the server,
// and the prepared statements a dataset leaves behind must not pile up on the session.
TEST_F(DataSet, ServerTypesReadAsTheirValuesAndStatementsAreDropped) {
    if (Site.Engine() != TVqEngine::PostgreSQL)
        GTEST_SKIP() << "the server's own types";
    Site.Exec("CREATE TABLE KINDS (K INTEGER, TS TIMESTAMP, TZ TIMESTAMPTZ, D DATE, T TIME, "
              "B BOOLEAN, S SMALLINT, BIG BIGINT, N NUMERIC(10,2), R DOUBLE PRECISION, "
              "BYTES BYTEA, TXT VARCHAR(12), FIX CHAR(5))");
    Site.Exec("INSERT INTO KINDS VALUES (1, '2015-01-31 10:30:00.5', '2015-01-31 10:30:00+00', "
              "'2015-01-31', '10:30:15', TRUE, -3, -9000000000, 12.5, 'NaN', NULL, "
              "'Zoë''s', 'AB'), (2, '2015-01-31 10:30:00.5', NULL, NULL, NULL, FALSE, NULL, "
              "NULL, NULL, NULL, NULL, 'Zoë''s', NULL)");
    auto q = Query(Site.Db(), "SELECT * FROM KINDS WHERE K >= :k ORDER BY K");
    q->ParamByName("k").SetValue(1);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    const auto value = [&](const char* AName) { return q->FieldByName(AName)->Value(); };
    EXPECT_EQ(value("TS").toDateTime(), QDateTime(QDate(2015, 1, 31), QTime(10, 30, 0, 500)));
    // A TIMESTAMPTZ value reads as the same instant, but with a local-time spec rather than UTC.
    EXPECT_EQ(value("TZ").toDateTime(),
              QDateTime(QDate(2015, 1, 31), QTime(10, 30), QTimeZone::utc()));
    EXPECT_EQ(value("TZ").toDateTime().timeSpec(), Qt::LocalTime);
    // DATE reads as a date-time at midnight, and SMALLINT widens to LongLong.
    EXPECT_EQ(value("D").toDateTime(), QDateTime(QDate(2015, 1, 31), QTime(0, 0)));
    EXPECT_EQ(value("T").toTime(), QTime(10, 30, 15));
    EXPECT_EQ(value("B"), QVariant(true));
    EXPECT_EQ(value("S").toInt(), -3);
    EXPECT_EQ(value("BIG").toLongLong(), -9000000000LL);
    EXPECT_EQ(value("N").toDouble(), 12.5);
    // The stored 'NaN' comes back as a NaN double.
    EXPECT_TRUE(std::isnan(value("R").toDouble()));
    EXPECT_EQ(value("TXT").toString(), QString::fromUtf8("Zoë's"));
    // CHAR(5) keeps its padding: 'AB' reads as AB followed by three blanks.
    EXPECT_EQ(value("FIX").toString(), "AB   ");
    EXPECT_EQ(q->FieldByName("TXT")->Size(), 12);
    EXPECT_EQ(q->FieldByName("S")->DataType(), QMetaType::LongLong);
    EXPECT_EQ(q->FieldByName("D")->DataType(), QMetaType::QDateTime);
    q->Next();
    // The second row repeats the first one's timestamp and text.
    EXPECT_EQ(value("TS").toDateTime(), QDateTime(QDate(2015, 1, 31), QTime(10, 30, 0, 500)));
    EXPECT_EQ(value("TXT").toString(), QString::fromUtf8("Zoë's"));
    EXPECT_EQ(value("B"), QVariant(false));
    for (const char* name : {"TZ", "D", "T", "S", "BIG", "N", "R", "BYTES", "FIX"})
        EXPECT_TRUE(q->FieldByName(name)->IsNull()) << name;

    // Bytes with a zero in them and text go to the server as parameters, both of statements
    // and of a dataset's open.
    const QByteArray bytes("\x00\x01\xff'\\", 5);
    // The zero byte, quote and backslash in bytes and the ';--' in text must come back unchanged
    // through the UPDATE and the matching SELECT.
    const QString text = QString::fromUtf8("é;--");
    Site.Db().ExecSQL("UPDATE KINDS SET BYTES = :b, TXT = :t WHERE K = :k", {bytes, text, 2});
    auto match = Query(Site.Db(), "SELECT * FROM KINDS WHERE BYTES = :b AND TXT = :t");
    match->ParamByName("b").SetValue(bytes);
    match->ParamByName("t").SetValue(text);
    match->Open();
    ASSERT_EQ(match->RecordCount(), 1);
    EXPECT_EQ(match->FieldByName("BYTES")->Value().toByteArray(), bytes);
    EXPECT_EQ(match->FieldByName("K")->Value().toInt(), 2);

    const auto prepared = [&] {
        return Scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt();
    };
    // pg_prepared_statements lists the statements the session holds. Three reopens with new text
    // must leave that count where it was.
    const int before = prepared();
    for (int k = 0; k < 3; ++k) {
        q->SetSQLText(QStringLiteral("SELECT K FROM KINDS WHERE K > :k + %1").arg(k));
        q->ParamByName("k").SetValue(0);
        q->Open();
    }
    EXPECT_EQ(prepared(), before);
    q->SetSQLText("SELECT NOSUCH FROM KINDS WHERE K = :k");
    q->ParamByName("k").SetValue(1);
    const QString message = ErrorOf([&] { q->Open(); });
    // PostgreSQL folds the unquoted NOSUCH to lower case, and the message carries the server's
    // text.
    EXPECT_TRUE(message.contains("nosuch")) << message.toStdString();
}
} // namespace
