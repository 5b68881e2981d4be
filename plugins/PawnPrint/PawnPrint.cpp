// The pawn ticket printout as a report library: the entry points the program's report output
// calls. The library reads the ticket through the site's own configuration, so the program hands
// it nothing but the ticket number, the user and the flags.
#include "VqBusyCursor.h"
#include "VqConfigInfo.h"
#include "VqPrompts.h"
#include "VqReportLibraryEntries.h"
#include "VqSQLDatabase.h"
#include "utPawnTicket.h"
#include "utPawnTicketPainter.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>
#include <memory>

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

// What the library keeps between reports.
std::unique_ptr<TPawnPrintData> Data;

// Runs one report: reads the ticket and hands it, with who prints it and when, to AOutput.
void RunReport(const QString& AReportNumber, const QString& AUserName, bool AIsCopy,
               const std::function<void(const TPawnTicketPainter&)>& AOutput) {
    if (!Data)
        Data = std::make_unique<TPawnPrintData>();
    const std::optional<TPawnTicket> ticket = Data->Ticket(AReportNumber);
    if (ticket)
        AOutput(TPawnTicketPainter(*ticket, {AUserName, AIsCopy, QDateTime::currentDateTime()}));
}
} // namespace

const TReportLibrary& ReportLibrary() {
    static const TReportLibrary library{
        [](const QString& ANumber, const QString& AUser, bool ACopy) {
            RunReport(ANumber, AUser, ACopy, [](const TPawnTicketPainter& APainter) {
                QPrinter printer(QPrinter::HighResolution);
                TPawnTicketPainter::SetUpPage(printer);
                QPrintPreviewDialog preview(&printer, ReportOwner());
                preview.setWindowTitle(QStringLiteral("Pawn Ticket"));
                QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                                 [&APainter](QPrinter* APrinter) { APainter.Paint(*APrinter); });
                preview.exec();
            });
        },
        [](const QString& ANumber, const QString& AUser, bool ACopy) {
            RunReport(ANumber, AUser, ACopy, [](const TPawnTicketPainter& APainter) {
                QPrinter printer(QPrinter::HighResolution);
                TPawnTicketPainter::SetUpPage(printer);
                QPrintDialog dialog(&printer, ReportOwner());
                if (dialog.exec() == QDialog::Accepted)
                    APainter.Paint(printer);
            });
        },
        [](const QString& AFileName, const QString& ANumber, const QString& AUser, bool ACopy) {
            RunReport(ANumber, AUser, ACopy, [&AFileName](const TPawnTicketPainter& APainter) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(AFileName);
                TPawnTicketPainter::SetUpPage(printer);
                APainter.Paint(printer);
            });
        },
        [] { Data.reset(); }};
    return library;
}
