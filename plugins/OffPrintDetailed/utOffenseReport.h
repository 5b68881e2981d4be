#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class TVqSQLDatabase;

// One item of property listed on an offense report.
struct TOffenseProperty {
    QString Description;
    QString SerialNumber;
    QString OAN;
    QString Brand;
    QString Model;
    std::optional<double> Value;
};

// An offense report with everything its printout shows, read once and then laid out as often
// as the preview asks.
struct TOffenseReport {
    QString AgencyName;
    QImage AgencyLogo; // null when the agency has none
    QString ReportNumber;
    QDateTime ReportDate;
    QString ReportTime;
    QDateTime OccurDate;
    QString OccurTime;
    QString Narrative;
    QList<TOffenseProperty> Property; // by description, then serial number
};

// The report AReportNumber from the offense database, with the name and logo of its agency (the
// primary agency when the report names none the site knows) from the configuration database;
// nothing when there is no such report.
std::optional<TOffenseReport> ReadOffenseReport(TVqSQLDatabase& AOffense, TVqSQLDatabase& AConfig,
                                                const QString& AReportNumber);
