/*
 * Builds the filters of the pawn ticket search and adds each to the list that owns it: the ticket,
 * customer, shop and date filters go to the main list, and the property and hit filters go into
 * the inner lists of two subquery filters that select ticket numbers from PAWN_PRP and PAWN_HIT.
 */
#include "PawnSearchFilters.h"

namespace {
// An inexact (prefix) text filter of a group.
TStringFilter* textFilter(TBaseFilterList& AList, const char* AFieldName, const char* ATitle,
                          int AGroup) {
    // Starts with an empty value; inexact matching makes it a prefix search.
    auto* filter = new TStringFilter(QLatin1String(AFieldName), QString());
    filter->SetExactMatch(false);
    filter->SetFieldTitle(QLatin1String(ATitle));
    filter->SetGroupIndex(AGroup);
    AList.Add(filter);
    return filter;
}

TSubQueryFilter* subQueryFilter(TFilterList& AList, const char* AFieldName, const char* ASql) {
    auto* filter = new TSubQueryFilter(QLatin1String(AFieldName));
    // Both subquery filters sit on the property items tab, together with their inner filters.
    filter->SetGroupIndex(TPawnSearchFilters::PropertyItems);
    filter->SubQueryFilterList().SetSQL({QLatin1String(ASql)});
    AList.Add(filter);
    return filter;
}
} // namespace

TPawnSearchFilters AddPawnSearchFilters(TFilterList& AList) {
    using G = TPawnSearchFilters;
    // Value-initialised, so every pointer is null until it is set below.
    TPawnSearchFilters f{};
    f.PawnNumber = textFilter(AList, "PAWNTICKNO", "Pawn Number", G::IDNumbers);
    f.TicketNumber = textFilter(AList, "CONTROLNO", "Ticket Number", G::IDNumbers);
    f.LastName = textFilter(AList, "LName", "Last Name", G::Customer);
    f.FirstName = textFilter(AList, "FName", "First Name", G::Customer);
    f.MiddleName = textFilter(AList, "MName", "Middle Name", G::Customer);
    f.ShopName = textFilter(AList, "BBUSINESS", "Pawn Shop", G::Shop);
    // Built by hand because textFilter makes only string filters; ResetValue runs once title and
    // group are set.
    f.TransDate = new TDateRangeFilter(QStringLiteral("TRANSDATE"), TDateRange{});
    f.TransDate->SetFieldTitle(QStringLiteral("Date of Transaction"));
    f.TransDate->SetGroupIndex(G::Date);
    f.TransDate->ResetValue();
    AList.Add(f.TransDate);

    // Both subquery filters name the PAWNTICKNO column; the SQL comment in front is the only
    // difference between their field names.
    f.Property = subQueryFilter(AList, "/*PAWN_PRP*/PAWNTICKNO",
                                "SELECT PAWNTICKNO FROM PAWN_PRP WHERE &Where");
    TSubQueryFilterList& items = f.Property->SubQueryFilterList();
    // Item filters are added to the subquery's own list, not to AList.
    f.Article = textFilter(items, "FK_PropertyType", "Article", G::PropertyItems);
    f.Article->SetUseLookupValue(true);
    f.Description = textFilter(items, "DESCRIPT", "Description", G::PropertyItems);
    f.SerialNumber = textFilter(items, "SERNO", "Serial Number", G::PropertyItems);
    f.OAN = textFilter(items, "OAN", "Owner Applied Number", G::PropertyItems);
    f.Model = textFilter(items, "MODELNO", "Model", G::PropertyItems);
    f.Brand = textFilter(items, "BRAND", "Brand", G::PropertyItems);

    f.Hits = subQueryFilter(AList, "/*PAWN_HIT*/PAWNTICKNO",
                            "SELECT PAWNREPNO AS PAWNTICKNO FROM PAWN_HIT WHERE &Where");
    f.HitStatus = textFilter(f.Hits->SubQueryFilterList(), "HITSTATUS", "Status", G::PropertyItems);
    f.HitStatus->SetUseLookupValue(true);
    // The status filter takes several lookup values at once.
    f.HitStatus->SetMultipleValues(true);
    return f;
}
