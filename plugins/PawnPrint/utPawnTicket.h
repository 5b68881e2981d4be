#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class TVqSQLDatabase;

// One property item as the printout shows it.
struct TPawnTicketItem {
    QString Article;
    QString Description;
    QString SerialNumber;
    QString Brand;
    QString Model;
    QString OAN;
    std::optional<double> Value;
};

// A pawn ticket with everything its printout shows, read once and then painted as often as the
// preview asks.
struct TPawnTicket {
    QString AgencyName;
    QImage AgencyLogo; // null when the agency has none
    QString PawnNumber;
    QString ShopTicketNumber;
    QDateTime Date;
    QString Time;
    QString Type;
    QString ShopMBINumber;
    QString ShopName;
    QString CustomerMNINumber;
    QString LastName;
    QString FirstName;
    QString MiddleName;
    QString Title;
    QDateTime DateOfBirth;
    QString Race;
    QString Sex;
    QList<TPawnTicketItem> Items; // by article, then description
};

// The ticket APawnNumber from the pawn database, with its article names, the primary agency's
// name and its logo from the configuration database; nothing when there is no such ticket.
std::optional<TPawnTicket> ReadPawnTicket(TVqSQLDatabase& APawn, TVqSQLDatabase& AConfig,
                                          const QString& APawnNumber);
