// The pawn ticket printout as a report library: the entry points the program's report output
// calls. The library reads the ticket through the site's own configuration, so the program hands
// it nothing but the ticket number, the user and the flags.
#include "VqBusyCursor.h"
#include "VqConfigInfo.h"
#include "VqErrors.h"
#include "VqPrompts.h"
#include "VqReportLibrary.h"
#include "VqSQLDatabase.h"
#include "utPawnTicket.h"
#include "utPawnTicketPainter.h"

#include <QDateTime>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

namespace {
// The site's pawn and configuration databases as this library reaches them (each connection
// opens on its first statement).
class TPawnPrintData {
public:
    TPawnPrintData() {
        BindConnection(dbPawnPrint, "dbPawnPrint", "PAWN", FConfigInfo);
        BindConnection(dbCfg, "dbCfg", "CFG", FConfigInfo);
    }

    // The ticket, or nothing after telling the user there is no such ticket.
    std::optional<TPawnTicket> Ticket(const QString& APawnNumber) {
        std::optional<TPawnTicket> ticket;
        {
            const TVqBusyCursor busy;
            ticket = ReadPawnTicket(dbPawnPrint, dbCfg, APawnNumber);
        }
        if (!ticket)
            Prompts().warning(QStringLiteral("Pawn ticket %1 was not found.").arg(APawnNumber));
        return ticket;
    }

private:
    TVqConfigInfo FConfigInfo;
    TVqSQLDatabase dbPawnPrint;
    TVqSQLDatabase dbCfg;
};

// What the library keeps between Initialize and Uninitialize.
QPointer<QWidget> Owner;
std::unique_ptr<TPawnPrintData> Data;

// Runs one report: reads the ticket and hands it, with who prints it and when, to AOutput.
// Nothing leaves the library as an exception: the user is told here.
void RunReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
               const std::function<void(const TPawnTicketPainter&)>& AOutput) {
    try {
        if (!Data)
            Data = std::make_unique<TPawnPrintData>();
        const std::optional<TPawnTicket> ticket = Data->Ticket(QString::fromUtf8(AReportNumber));
        if (!ticket)
            return;
        AOutput(TPawnTicketPainter(
            *ticket, {QString::fromUtf8(AUserName), AIsCopy, QDateTime::currentDateTime()}));
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    } catch (const std::exception& e) {
        Prompts().error(QString::fromUtf8(e.what()));
    }
}

void ShowPreview(const char* AReportNumber, const char* AUserName, bool AIsCopy) {
    RunReport(AReportNumber, AUserName, AIsCopy, [](const TPawnTicketPainter& APainter) {
        QPrinter printer(QPrinter::HighResolution);
        TPawnTicketPainter::SetUpPage(printer);
        QPrintPreviewDialog preview(&printer, Owner);
        preview.setWindowTitle(QStringLiteral("Pawn Ticket"));
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                         [&APainter](QPrinter* APrinter) { APainter.Paint(*APrinter); });
        preview.exec();
    });
}

void Print(const char* AReportNumber, const char* AUserName, bool AIsCopy) {
    RunReport(AReportNumber, AUserName, AIsCopy, [](const TPawnTicketPainter& APainter) {
        QPrinter printer(QPrinter::HighResolution);
        TPawnTicketPainter::SetUpPage(printer);
        QPrintDialog dialog(&printer, Owner);
        if (dialog.exec() == QDialog::Accepted)
            APainter.Paint(printer);
    });
}

void SaveToPDF(const char* AFileName, const char* AReportNumber, const char* AUserName,
               bool AIsCopy) {
    RunReport(AReportNumber, AUserName, AIsCopy, [AFileName](const TPawnTicketPainter& APainter) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(AFileName));
        TPawnTicketPainter::SetUpPage(printer);
        APainter.Paint(printer);
    });
}
} // namespace

#define PAWNPRINT_EXPORT extern "C" Q_DECL_EXPORT

PAWNPRINT_EXPORT void Initialize(void* AOwnerWindow) {
    Owner = static_cast<QWidget*>(AOwnerWindow);
}

PAWNPRINT_EXPORT void Uninitialize() {
    Data.reset();
    Owner = nullptr;
}

// The ticket has no parameters, so the parameter object is not looked at.
PAWNPRINT_EXPORT void PreviewReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                    void*) {
    ShowPreview(AReportNumber, AUserName, AIsCopy);
}

// There is one previewer, so the choice of previewer changes nothing.
PAWNPRINT_EXPORT void PreviewReport2(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                     void*, bool) {
    ShowPreview(AReportNumber, AUserName, AIsCopy);
}

PAWNPRINT_EXPORT void PrintReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                  void*) {
    Print(AReportNumber, AUserName, AIsCopy);
}

PAWNPRINT_EXPORT void SaveReportToPDF(const char* AFileName, const char* AReportNumber,
                                      const char* AUserName, bool AIsCopy, void*) {
    SaveToPDF(AFileName, AReportNumber, AUserName, AIsCopy);
}

// The printout has no previewer to place in a host window.
PAWNPRINT_EXPORT void* CreatePreviewer() {
    return nullptr;
}

PAWNPRINT_EXPORT void FreePreviewer() {}

PAWNPRINT_EXPORT void ResetPreview() {}

// The exports keep the signatures the program calls them with.
static_assert(std::is_same_v<decltype(&Initialize), TReportInitialize>);
static_assert(std::is_same_v<decltype(&Uninitialize), TReportProcedure>);
static_assert(std::is_same_v<decltype(&PreviewReport), TReportCall>);
static_assert(std::is_same_v<decltype(&PreviewReport2), TReportPreview2>);
static_assert(std::is_same_v<decltype(&PrintReport), TReportCall>);
static_assert(std::is_same_v<decltype(&SaveReportToPDF), TReportSaveToPDF>);
static_assert(std::is_same_v<decltype(&CreatePreviewer), TReportCreatePreviewer>);
static_assert(std::is_same_v<decltype(&FreePreviewer), TReportProcedure>);
static_assert(std::is_same_v<decltype(&ResetPreview), TReportProcedure>);
