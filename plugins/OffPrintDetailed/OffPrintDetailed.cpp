// The offense report as a report library: the entry points the program's report output calls.
// The library reads the report through the site's own configuration, so the program hands it
// nothing but the report number, the user and the flags.
#include "VqBusyCursor.h"
#include "VqConfigInfo.h"
#include "VqErrors.h"
#include "VqPrompts.h"
#include "VqReport.h"
#include "VqReportLibrary.h"
#include "VqSQLDatabase.h"
#include "fmReportPreview.h"
#include "utOffenseReport.h"
#include "utOffenseReportLayout.h"

#include <QDateTime>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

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

// What the library keeps between Initialize and Uninitialize.
QPointer<QWidget> Owner;
std::unique_ptr<TOffenseReportData> Data;

// Runs one report: reads it and hands it, laid out with who prints it and when, to AOutput.
// Nothing leaves the library as an exception: the user is told here.
void RunReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
               const std::function<void(const TVqReport&)>& AOutput) {
    try {
        if (!Data)
            Data = std::make_unique<TOffenseReportData>();
        const std::optional<TOffenseReport> report = Data->Report(QString::fromUtf8(AReportNumber));
        if (!report)
            return;
        AOutput(OffenseReportLayout(
            *report, {QString::fromUtf8(AUserName), AIsCopy, QDateTime::currentDateTime()}));
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    } catch (const std::exception& e) {
        Prompts().error(QString::fromUtf8(e.what()));
    }
}

void ShowPreview(const char* AReportNumber, const char* AUserName, bool AIsCopy) {
    RunReport(AReportNumber, AUserName, AIsCopy,
              [](const TVqReport& AReport) { TfrmReportPreview::PreviewReport(AReport, Owner); });
}

void Print(const char* AReportNumber, const char* AUserName, bool AIsCopy) {
    RunReport(AReportNumber, AUserName, AIsCopy, [](const TVqReport& AReport) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(AReport.PageSetup.Layout());
        QPrintDialog dialog(&printer, Owner);
        if (dialog.exec() != QDialog::Accepted)
            return;
        TVqReportLayout layout(AReport);
        layout.LayOut();
        PrintReport(layout, printer);
    });
}

void SaveToPDF(const char* AFileName, const char* AReportNumber, const char* AUserName,
               bool AIsCopy) {
    RunReport(AReportNumber, AUserName, AIsCopy, [AFileName](const TVqReport& AReport) {
        SaveReportToPdf(AReport, QString::fromUtf8(AFileName));
    });
}
} // namespace

#define OFFPRINT_EXPORT extern "C" Q_DECL_EXPORT

OFFPRINT_EXPORT void Initialize(void* AOwnerWindow) {
    Owner = static_cast<QWidget*>(AOwnerWindow);
}

OFFPRINT_EXPORT void Uninitialize() {
    Data.reset();
    Owner = nullptr;
}

// The report has no parameters, so the parameter object is not looked at.
OFFPRINT_EXPORT void PreviewReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                   void*) {
    ShowPreview(AReportNumber, AUserName, AIsCopy);
}

// There is one previewer, so the choice of previewer changes nothing.
OFFPRINT_EXPORT void PreviewReport2(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                    void*, bool) {
    ShowPreview(AReportNumber, AUserName, AIsCopy);
}

OFFPRINT_EXPORT void PrintReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                 void*) {
    Print(AReportNumber, AUserName, AIsCopy);
}

OFFPRINT_EXPORT void SaveReportToPDF(const char* AFileName, const char* AReportNumber,
                                     const char* AUserName, bool AIsCopy, void*) {
    SaveToPDF(AFileName, AReportNumber, AUserName, AIsCopy);
}

// The report has no previewer to place in a host window.
OFFPRINT_EXPORT void* CreatePreviewer() {
    return nullptr;
}

OFFPRINT_EXPORT void FreePreviewer() {}

OFFPRINT_EXPORT void ResetPreview() {}

// The exports keep the signatures the program calls them with.
static_assert(std::is_same_v<decltype(&Initialize), TReportInitialize>);
static_assert(std::is_same_v<decltype(&Uninitialize), TReportProcedure>);
static_assert(std::is_same_v<decltype(&PreviewReport), TReportCall>);
static_assert(std::is_same_v<decltype(&PreviewReport2), TReportPreview2>);
// PrintReport shares its name with the report model's printing: only the export converts.
[[maybe_unused]] constexpr TReportCall PrintReportEntry = &PrintReport;
static_assert(std::is_same_v<decltype(&SaveReportToPDF), TReportSaveToPDF>);
static_assert(std::is_same_v<decltype(&CreatePreviewer), TReportCreatePreviewer>);
static_assert(std::is_same_v<decltype(&FreePreviewer), TReportProcedure>);
static_assert(std::is_same_v<decltype(&ResetPreview), TReportProcedure>);
