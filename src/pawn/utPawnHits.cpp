/*
 * Works on the current row of the pawn data module's hit list, tblPawnHitRep, and counts an
 * inactive list as empty, so each action does nothing or returns empty until the list is opened.
 * Status and archive changes go through change: it edits, posts or cancels and rethrows, then
 * reads the list again. The archive mark is "X" in ARCHIVE, cleared to null to unarchive.
 * Archiving and deleting ask through warning prompts first.
 */
#include "utPawnHits.h"

#include "VqField.h"
#include "VqFormat.h"
#include "VqPrompts.h"
#include "dmPawn.h"

namespace {
const QString Archived = QStringLiteral("X");

bool confirmWarning(const QString& AQuestion) {
    return Prompts().confirm(AQuestion, TVqButtons::YesNo, TVqPromptIcon::Warning) ==
           TVqAnswer::Yes;
}

// A date column reads as a date-time, or as ISO text from SQLite.
QDate dateOf(const QVariant& AValue) {
    if (AValue.typeId() == QMetaType::QString)
        return IsoToDateTime(AValue.toString()).date();
    return AValue.toDateTime().date();
}
} // namespace

TPawnHits::TPawnHits(TdtmPawn& APawn) : FPawn(APawn) {}

bool TPawnHits::IsEmpty() const {
    // The list is inactive until the first Refresh opens it.
    return !FPawn.tblPawnHitRep.Active() || FPawn.tblPawnHitRep.IsEmpty();
}

bool TPawnHits::MarkStatus(int ACode) {
    if (IsEmpty())
        return false;
    change(QStringLiteral("HITSTATUS"), ACode);
    return true;
}

void TPawnHits::Archive() {
    if (IsEmpty()) {
        Prompts().warning(QStringLiteral("There is nothing to archive!"));
        return;
    }
    TVqMSQuery& hits = FPawn.tblPawnHitRep;
    // ARCHIVE is trimmed before the comparison, so a padded "X" still counts as archived.
    if (hits.FieldByName(QStringLiteral("ARCHIVE"))->AsString().trimmed() != Archived) {
        // Only archiving needs a status; unarchiving an archived hit has no such check.
        if (hits.FieldByName(QStringLiteral("HITSTATUS"))->AsInteger() ==
            TdtmPawn::HitNotConfirmed) {
            Prompts().warning(QStringLiteral("Please designate status before archiving."));
            return;
        }
        if (confirmWarning(QStringLiteral("Archive This Hit Record?")))
            change(QStringLiteral("ARCHIVE"), Archived);
        return;
    }
    // Passing an empty QVariant sets ARCHIVE to null.
    if (confirmWarning(
            QStringLiteral("This Record is Already Archived, UnArchive This Archived Hit Record?")))
        change(QStringLiteral("ARCHIVE"), QVariant());
}

bool TPawnHits::DeleteHit() {
    // Short-circuiting keeps the order: nothing is asked on an empty list, and "Are You Sure?"
    // only follows a Yes.
    if (IsEmpty() || !confirmWarning(QStringLiteral("Delete This Hit Record?")) ||
        !confirmWarning(QStringLiteral("Are You Sure?")))
        return false;
    FPawn.tblPawnHitRep.Delete();
    return true;
}

bool TPawnHits::FindByDate(const QDate& ADate) {
    if (IsEmpty())
        return false;
    TVqMSQuery& hits = FPawn.tblPawnHitRep;
    const TVqField* date = hits.FieldByName(QStringLiteral("DATE"));
    // Scans from the first row, so the earliest match in list order wins. SetRecNo counts from 1,
    // so a match on row 0 moves to record 1.
    for (int row = 0; row < hits.RecordCount(); ++row)
        if (dateOf(hits.FieldValueAt(row, date)) == ADate) {
            hits.SetRecNo(row + 1);
            return true;
        }
    return false;
}

void TPawnHits::Refresh() {
    FPawn.tblPawnHitRep.OpenOrRefresh();
}

QString TPawnHits::OffenseReportNumber() const {
    if (IsEmpty())
        return {};
    // The value is trimmed, so a field holding only spaces reads as "no report".
    return FPawn.tblPawnHitRep.FieldByName(QStringLiteral("REPORTNO"))->AsString().trimmed();
}

QString TPawnHits::PawnTicketNumber() const {
    if (IsEmpty())
        return {};
    return FPawn.tblPawnHitRep.FieldByName(QStringLiteral("PAWNREPNO"))->AsString().trimmed();
}

TPawnHitPrint TPawnHits::CurrentHit() const {
    if (IsEmpty())
        return {};
    const TVqMSQuery& hits = FPawn.tblPawnHitRep;
    // The date keeps only its day part, and TIME is trimmed. The description and the hit text are
    // passed untrimmed.
    return {hits.FieldByName(QStringLiteral("DATE"))->AsDateTime().date(),
            hits.FieldByName(QStringLiteral("TIME"))->AsString().trimmed(),
            hits.FieldByName(QStringLiteral("DESCRIPT"))->AsString(),
            hits.FieldByName(QStringLiteral("HITTEXT"))->AsString()};
}

void TPawnHits::change(const QString& AField, const QVariant& AValue) {
    TVqMSQuery& hits = FPawn.tblPawnHitRep;
    // Editing takes the hit's lock: a hit held by another user raises here, unchanged.
    if (!hits.Editing())
        hits.Edit();
    try {
        hits.FieldByName(AField)->SetValue(AValue);
        hits.Post();
    } catch (...) {
        // Cancel drops the pending edit, so the hit stays as it was. The rethrow then hands the
        // error to the caller, and the list is not read again.
        hits.Cancel();
        throw;
    }
    // A hit that leaves the list (archived) gives its place to the next one.
    hits.Refresh();
}
