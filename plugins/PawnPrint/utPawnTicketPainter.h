#pragma once

#include "utPawnTicket.h"

#include <QDateTime>
#include <QString>

class QPrinter;

// Who printed a ticket, when, and whether as a copy: the same on every page and every repaint.
struct TPawnTicketPrint {
    QString UserName;
    bool IsCopy = false;
    QDateTime PrintedAt;
};

// Paints a pawn ticket: the agency with its logo, the ticket, the shop and the customer, then the
// property items in a table whose rows continue on further pages under a repeated heading. Every
// page names the user and time it was printed and its number of the whole.
class TPawnTicketPainter {
public:
    TPawnTicketPainter(const TPawnTicket& ATicket, const TPawnTicketPrint& APrint);

    // Letter paper, upright, half-inch margins.
    static void SetUpPage(QPrinter& APrinter);
    // Paints every page on APrinter.
    void Paint(QPrinter& APrinter) const;

private:
    const TPawnTicket& FTicket;
    TPawnTicketPrint FPrint;
};
