#pragma once

#include <QString>
#include <functional>

class TdtmPawn;

// The rules of pawn tickets that need no window, on the datasets of the pawn data module:
// numbering and adding a ticket, pre-filling it from the user's last-entry record
// (qryPawnUser) and writing that record back, and deleting a ticket with everything that
// belongs to it. Whoever creates tickets (the windows, the import) goes through here. Questions
// go to the caller's AConfirm and notes to AWarn; database and lock errors are raised.
class TPawnTickets {
public:
    // Answers a question: true for Yes.
    using TConfirm = std::function<bool(const QString& AQuestion)>;
    // Tells the user something that does not stop the work.
    using TWarn = std::function<void(const QString& AText)>;

    TPawnTickets(TdtmPawn& APawn, TConfirm AConfirm, TWarn AWarn);

    // Opens the last-entry record of AUser, making the user's row when there is none yet.
    void OpenLastEntry(const QString& AUser);
    // The UNIQUEKEY of the last-entry record open now, trimmed.
    QString LastEntryKey() const;

    // Draws the next ticket number and adds that ticket for AUser; the number, or
    // TdtmMastCfg::NoNextNumber when none could be had.
    QString NewPawnTicket(const QString& AUser);
    // Appends the ticket ANumber entered by AUser to the ticket list (tblPawn), pre-filled by
    // UseLastMBI, and posts it, so the ticket exists before its window opens.
    void AddPawnTicket(const QString& ANumber, const QString& AUser);
    // Pre-fills the new tblPawn row (in insert state) from the last-entry record when the user
    // wants the shop of the last entry.
    void UseLastMBI();
    // Writes the shop, control number, date, time and type of the ticket open in tblPawnView
    // into the last-entry record with the key AUserUniqueKey, and reads that record again.
    void WriteLastEntry(const QString& AUserUniqueKey);
    // Deletes ticket ANumber with its items and attachments once the user has agreed twice;
    // false when they did not. The rows are locked first and go in one transaction, so a row
    // held by another user or a failure half way leaves the ticket whole.
    bool DeletePawnTicket(const QString& ANumber);

private:
    TdtmPawn& FPawn;
    TConfirm FConfirm;
    TWarn FWarn;
};
