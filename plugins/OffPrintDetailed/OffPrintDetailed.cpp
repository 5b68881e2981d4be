// The offense report as a report library: the entry points the program's report output calls.
// The library reads the report through the site's own configuration, so the program hands it
// nothing but the report number, the user and the flags.
#include "VqBusyCursor.h"
#include "VqConfigInfo.h"
#include "VqPrompts.h"
#include "VqReport.h"
#include "VqReportLibraryEntries.h"
#include "VqSQLDatabase.h"
#include "fmReportPreview.h"
#include "utOffenseReport.h"
#include "utOffenseReportLayout.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>
#include <functional>
#include <memory>

namespace {
// The site's offense and configuration databases as this library reaches them (each connection
// opens on its first statement).
class TOffenseReportData {
public:
    TOffenseReportData() {
        BindConnection(dbOffense, "dbOffense", "OFFENSE", FConfigInfo);
        BindConnection(dbCfg, "dbCfg", "CFG", FConfigInfo);
    }

    // The report, or nothing after telling the user there is no such report.
    std::optional<TOffenseReport> Report(const QString& AReportNumber) {
        std::optional<TOffenseReport> report;
        {
            const TVqBusyCursor busy;
            report = ReadOffenseReport(dbOffense, dbCfg, AReportNumber);
        }
        if (!report)
            Prompts().warning(
                QStringLiteral("Offense report %1 was not found.").arg(AReportNumber));
        return report;
    }

private:
    TVqConfigInfo FConfigInfo;
    TVqSQLDatabase dbOffense;
    TVqSQLDatabase dbCfg;
};

// What the library keeps between reports.
std::unique_ptr<TOffenseReportData> Data;

// Runs one report: reads it and hands it, laid out with who prints it and when, to AOutput.
void RunReport(const QString& AReportNumber, const QString& AUserName, bool AIsCopy,
               const std::function<void(const TVqReport&)>& AOutput) {
    if (!Data)
        Data = std::make_unique<TOffenseReportData>();
    const std::optional<TOffenseReport> report = Data->Report(AReportNumber);
    if (report)
        AOutput(OffenseReportLayout(*report, {AUserName, AIsCopy, QDateTime::currentDateTime()}));
}
} // namespace

const TReportLibrary& ReportLibrary() {
    static const TReportLibrary library{
        [](const QString& ANumber, const QString& AUser, bool ACopy) {
            RunReport(ANumber, AUser, ACopy, [](const TVqReport& AReport) {
                TfrmReportPreview::PreviewReport(AReport, ReportOwner());
            });
        },
        [](const QString& ANumber, const QString& AUser, bool ACopy) {
            RunReport(ANumber, AUser, ACopy, [](const TVqReport& AReport) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setPageLayout(AReport.PageSetup.Layout());
                QPrintDialog dialog(&printer, ReportOwner());
                if (dialog.exec() != QDialog::Accepted)
                    return;
                printer.setFullPage(true);
                TVqReportLayout layout(AReport);
                layout.LayOut();
                PrintReport(layout, printer);
            });
        },
        [](const QString& AFileName, const QString& ANumber, const QString& AUser, bool ACopy) {
            RunReport(ANumber, AUser, ACopy, [&AFileName](const TVqReport& AReport) {
                SaveReportToPdf(AReport, AFileName);
            });
        },
        [] { Data.reset(); }};
    return library;
}
