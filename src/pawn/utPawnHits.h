#pragma once

#include "utPawnHitReport.h"

#include <QDate>
#include <QString>
#include <QVariant>

class TdtmPawn;

// The review of pawn hits on the hit list of the pawn data module (tblPawnHitRep): marking a
// status and archiving under the hit's record lock, deleting, finding by date. Questions and
// warnings go through the prompts; database and lock errors are raised, leaving the hit as it
// was.
class TPawnHits {
public:
    explicit TPawnHits(TdtmPawn& APawn);

    bool IsEmpty() const;
    // Gives the current hit the status ACode (TdtmPawn::Hit...) and reads the list again,
    // staying on the hit; false when the list is empty.
    bool MarkStatus(int ACode);
    // Archives the current hit once it has a status, or unarchives an archived one, after
    // asking; the list stays on the same place.
    void Archive();
    // Deletes the current hit after asking twice; false when nothing was deleted. Its ticket
    // and item stay.
    bool DeleteHit();
    // Moves to the first hit reported on ADate, whatever time its date carries; false, staying
    // put, when there is none.
    bool FindByDate(const QDate& ADate);
    // Reads the list again (opening it the first time), on the same hit where still listed.
    void Refresh();
    // The current hit's offense report number, trimmed: empty when it has none.
    QString OffenseReportNumber() const;
    // The current hit's ticket number, trimmed.
    QString PawnTicketNumber() const;
    // What the printout shows of the current hit.
    TPawnHitPrint CurrentHit() const;

private:
    // Sets AField of the current hit to AValue under its lock, then reads the list again.
    void change(const QString& AField, const QVariant& AValue);

    TdtmPawn& FPawn;
};
