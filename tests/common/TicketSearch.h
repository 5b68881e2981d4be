#pragma once

#include "PawnSearchFilters.h"
#include "dmPawn.h"

#include <QStringList>

// The control numbers of the tickets that the ticket search finds for a customer's last name,
// sorted: what a user searching the site's ticket list would see. Tests that include this link
// the search and pawn libraries.
inline QStringList TicketsFoundByLastName(const QString& ALastName) {
    TdtmPawn pawn;
    TFilterList list;
    list.SetDataSet(&pawn.tblPawn);
    const TPawnSearchFilters filters = AddPawnSearchFilters(list);
    filters.LastName->SetFieldString(ALastName);
    list.SetGroupsEnabled({TPawnSearchFilters::Customer}, true);
    list.ApplyFilter();
    QStringList found;
    for (pawn.tblPawn.First(); !pawn.tblPawn.Eof(); pawn.tblPawn.Next())
        found.append(pawn.tblPawn.FieldByName(QStringLiteral("CONTROLNO"))->AsString());
    found.sort();
    return found;
}
