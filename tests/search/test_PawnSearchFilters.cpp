/*
 * Tests the pawn search's filter conditions against a seeded demo database. Each test fills filter
 * fields, enables a filter group and applies the list, then checks two things: the condition text
 * the list builds and the rows the ticket table then holds. The fixture gives the filter list its
 * data set before adding the pawn search filters. Filters keeps the handles that tests fill in.
 * Row checks walk the table from First to Eof, so they look at every row the applied filter
 * returned.
 */
#include "PawnSearchFilters.h"
#include "QtPrinters.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "dmPawn.h"

#include <gtest/gtest.h>

namespace {
// The conditions the pawn search sends, and what they find on a demo site.
class PawnSearch : public ::testing::Test {
protected:
    // The list gets the ticket table first; AddPawnSearchFilters then returns handles to the
    // filters it added to that list.
    PawnSearch() : Site(300) {
        List.SetDataSet(&Pawn.tblPawn);
        Filters = AddPawnSearchFilters(List);
    }
    // Turns on the filters of AGroup and runs the filter, after which the ticket table holds the
    // matching rows.
    void Search(TPawnSearchFilters::TGroup AGroup) {
        List.SetGroupsEnabled({AGroup}, true);
        List.ApplyFilter();
    }
    // Whether every row of the list satisfies APredicate on AField.
    bool AllRows(const char* AField, const std::function<bool(const QVariant&)>& APredicate) {
        // An empty table returns true, so callers assert a positive row count before relying on
        // this.
        for (Pawn.tblPawn.First(); !Pawn.tblPawn.Eof(); Pawn.tblPawn.Next())
            if (!APredicate(Pawn.tblPawn.FieldByName(QLatin1String(AField))->Value()))
                return false;
        return true;
    }

    TSeededSite Site;
    TdtmPawn Pawn;
    TFilterList List;
    TPawnSearchFilters Filters{};
};

TEST_F(PawnSearch, CustomerByLastNameWithAndWithoutSoundex) {
    // SMYTHE does not start with SMI but sounds like SMITH, so only the soundex search below can
    // find it.
    Site.Db().ExecSQL("INSERT INTO PAWN_FRM (PAWNTICKNO, LNAME, UNIQUEKEY) VALUES ('X1', "
                      "'SMYTHE', 'KEY-SMYTHE')");
    Filters.LastName->SetFieldString("SMI");
    Search(TPawnSearchFilters::Customer);
    // Without soundex the last name becomes a prefix LIKE on LName.
    EXPECT_EQ(List.FilterStr(), "((LName LIKE 'SMI%'))");
    ASSERT_GT(Pawn.tblPawn.RecordCount(), 0);
    EXPECT_TRUE(AllRows("LNAME", [](const QVariant& v) { return v.toString().startsWith("SMI"); }));

    Filters.LastName->SetFieldString("SMITH");
    // Switching to soundex changes only this filter's condition, so ApplyFilter alone rebuilds it
    // without enabling the group again.
    Filters.LastName->SetUseSoundex(true);
    List.ApplyFilter();
    EXPECT_EQ(List.FilterStr(), "((SOUNDEX(LName) = SOUNDEX('SMITH')))");
    // SMITH and SMYTHE sound alike.
    QStringList names;
    for (Pawn.tblPawn.First(); !Pawn.tblPawn.Eof(); Pawn.tblPawn.Next())
        names.append(Pawn.tblPawn.FieldByName("LNAME")->AsString());
    // Duplicates are removed and the list sorted, so the check sees the distinct surnames whatever
    // the row order or count.
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names, (QStringList{"SMITH", "SMYTHE"}));
}

TEST_F(PawnSearch, PropertyItemsJoinBothSubQueries) {
    Filters.Description->SetFieldString("RING");
    Filters.HitStatus->SetFieldString("108002");
    Search(TPawnSearchFilters::PropertyItems);
    // Each property filter becomes a subquery on its own table, and the two are joined with AND;
    // PAWNREPNO is aliased to PAWNTICKNO so both compare with the ticket number.
    EXPECT_EQ(List.FilterStr(),
              "((/*PAWN_PRP*/PAWNTICKNO = ANY (SELECT PAWNTICKNO FROM PAWN_PRP WHERE "
              "((DESCRIPT LIKE 'RING%')))) AND (/*PAWN_HIT*/PAWNTICKNO = ANY (SELECT PAWNREPNO "
              "AS PAWNTICKNO FROM PAWN_HIT WHERE ((HITSTATUS IN (108002))))))");
    // The expected count comes from a separate EXISTS query on the same data, requiring both a
    // matching item and a matching hit for a ticket.
    const int expected =
        QueryScalar(Site.Db(), "SELECT COUNT(DISTINCT f.PAWNTICKNO) FROM PAWN_FRM f WHERE EXISTS "
                               "(SELECT 1 FROM PAWN_PRP p WHERE p.PAWNTICKNO = f.PAWNTICKNO AND "
                               "p.DESCRIPT LIKE 'RING%') AND EXISTS (SELECT 1 FROM PAWN_HIT h "
                               "WHERE h.PAWNREPNO = f.PAWNTICKNO AND h.HITSTATUS = 108002)")
            .toInt();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), expected);

    // "Any Status" lists every code.
    Filters.Description->SetFieldString("");
    // With the description cleared only the hit status subquery remains, so the count equals the
    // distinct report numbers in PAWN_HIT.
    Filters.HitStatus->SetFieldString("108001, 108002, 108003, 108004");
    List.ApplyFilter();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(),
              QueryScalar(Site.Db(), "SELECT COUNT(DISTINCT PAWNREPNO) FROM PAWN_HIT").toInt());
}

TEST_F(PawnSearch, OneMonthOfTicketsAndAnEmptySearchCappedAtTheLimit) {
    // The limit caps the row count of every search; the second half checks it on a search with no
    // condition.
    List.SetResultsLimit(100);
    const QDate from = QDate::currentDate().addMonths(-2);
    // The range runs one month less a day: if from is the 15th of a month, to is the 14th of the
    // next.
    const QDate to = from.addMonths(1).addDays(-1);
    Filters.TransDate->SetFieldDateRange({QDateTime(from, QTime()), QDateTime(to, QTime())});
    Search(TPawnSearchFilters::Date);
    // The range is written as an inclusive BETWEEN of ISO dates.
    EXPECT_EQ(List.FilterStr(), QStringLiteral("((TRANSDATE BETWEEN '%1' AND '%2'))")
                                    .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    ASSERT_GT(Pawn.tblPawn.RecordCount(), 0);
    EXPECT_TRUE(AllRows("TRANSDATE",
                        [&](const QVariant& v) { return v.toDate() >= from && v.toDate() <= to; }));

    // With the date group off no condition remains, so every ticket matches and the limit cuts the
    // result to exactly 100.
    List.SetGroupsEnabled({TPawnSearchFilters::Date}, false);
    List.ApplyFilter();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), 100);
}
} // namespace
