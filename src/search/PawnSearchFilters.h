#pragma once

#include "utFilter.h"

// The filters of the pawn ticket search, in the search frame's order, each in the group of its
// category tab (0 ID numbers, 1 customer, 2 pawn shop, 3 date, 4 property items). The search
// frame binds them to its controls; without controls they serve searches made in code.
struct TPawnSearchFilters {
    enum TGroup { IDNumbers, Customer, Shop, Date, PropertyItems };

    TStringFilter* PawnNumber;
    TStringFilter* TicketNumber;
    TStringFilter* LastName;
    TStringFilter* FirstName;
    TStringFilter* MiddleName;
    TStringFilter* ShopName;
    TDateRangeFilter* TransDate;
    TSubQueryFilter* Property;
    TStringFilter* Article;
    TStringFilter* Description;
    TStringFilter* SerialNumber;
    TStringFilter* OAN;
    TStringFilter* Model;
    TStringFilter* Brand;
    TSubQueryFilter* Hits;
    TStringFilter* HitStatus;
};

// Adds the filters to AList (which owns them) and returns them.
TPawnSearchFilters AddPawnSearchFilters(TFilterList& AList);
