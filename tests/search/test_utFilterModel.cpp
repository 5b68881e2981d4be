// The filter model on its own, as a program without windows uses it: no control, no widget
// library linked, and the search still comes out whole.
#include "PawnSearchFilters.h"
#include "utFilter.h"

#include <gtest/gtest.h>

namespace {

// A query that keeps the statement it was opened with instead of running it.
class TStatementOnlyQuery : public TVqMSQuery {
protected:
    void InternalOpen(QList<TVqColumnDef>&, QList<TVqRecord>&) override {}
};

TEST(FilterModel, PawnSearchIsBuiltWithoutControls) {
    TStatementOnlyQuery query;
    query.SetSQL({QStringLiteral("SELECT PAWNTICKNO, LName FROM PAWN_FRM"), QStringLiteral("WHERE"),
                  QStringLiteral("1 = 0"), QStringLiteral("ORDER BY PAWNTICKNO")});
    TFilterList list;
    list.SetDataSet(&query);
    const TPawnSearchFilters filters = AddPawnSearchFilters(list);
    filters.LastName->SetFieldString(QStringLiteral("O'NEIL"));
    filters.FirstName->SetFieldString(QStringLiteral("PAT"));
    filters.FirstName->SetUseSoundex(true);
    filters.TransDate->SetFieldDateRange(
        {QDateTime(QDate(2015, 1, 5), QTime(0, 0)), QDateTime(QDate(2015, 2, 1), QTime(0, 0))});
    filters.HitStatus->SetFieldString(QStringLiteral("108002, 108004"));
    list.SetGroupsEnabled(
        {TPawnSearchFilters::Customer, TPawnSearchFilters::Date, TPawnSearchFilters::PropertyItems},
        true);

    list.ApplyFilter();
    EXPECT_EQ(query.SQL(),
              QStringList({QStringLiteral("SELECT TOP 1000  PAWNTICKNO, LName FROM PAWN_FRM"),
                           QStringLiteral("WHERE"),
                           QStringLiteral("((LName LIKE 'O''NEIL%') AND (SOUNDEX(FName) = "
                                          "SOUNDEX('PAT'))) AND ((TRANSDATE BETWEEN '2015-01-05' "
                                          "AND '2015-02-01')) AND ((/*PAWN_HIT*/PAWNTICKNO = ANY "
                                          "(SELECT PAWNREPNO AS PAWNTICKNO FROM PAWN_HIT WHERE "
                                          "((HITSTATUS IN (108002, 108004))))))"),
                           QStringLiteral("ORDER BY PAWNTICKNO")}));
}

} // namespace
