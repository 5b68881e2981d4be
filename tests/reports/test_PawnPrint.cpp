#include "JpegPicture.h"
#include "ModalDriver.h"
#include "PdfText.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "utReportOutput.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

namespace {
const QString Ticket = QStringLiteral("VPD26PWN000042");
const QStringList Serials = {"SN-ALPHA-0001", "SN-BRAVO-0002", "SN-CHARLIE-0003"};

// Puts the built printout into the site's library folder, where the program looks for it.
void InstallPrintout(const TSeededSite& ASite) {
    ASSERT_TRUE(QFile::link(QStringLiteral(PAWN_PLUGIN_DIR "/libPawnPrint.so"),
                            QDir(ASite.LibDir()).filePath(QStringLiteral("libPawnPrint.so"))));
}

// A site with one ticket of a known customer and its items, the printout linked into the site's
// library folder, and an output on it as the ticket window sets it up.
class PawnPrint : public testing::Test {
protected:
    void SetUp() override {
        InstallPrintout(Site);
        Site.Db().ExecSQL(
            "INSERT INTO PAWN_FRM (PAWNTICKNO, BORSKBID, BBUSINESS, CONTROLNO, TRANSDATE, "
            "TRANSTIME, TRANSTYPE, ORSKID, LNAME, FNAME, MNAME, DOB, RACE, SEX, UNIQUEKEY) VALUES "
            "(:n, 'MBI000017', 'GOLDEN HOCK SHOP', 'T7731', :d, '14:35', 'PAWN', 'MNI000311', "
            "'WINTERBOTTOM', 'HAROLD', 'Q', :dob, 'W', 'M', 'FRMKEY')",
            {Ticket, QDateTime(QDate(2026, 3, 4), QTime()), QDateTime(QDate(1971, 8, 9), QTime())});
        AddItems(Serials);
        Output.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
        Output.SetUserName(QStringLiteral("JSMITH"));
        Output.SetReportNumber(Ticket);
    }

    // One item per serial number, a camera for the first and jewelry for the others.
    void AddItems(const QStringList& ASerials) {
        for (int i = 0; i < ASerials.size(); ++i)
            Site.Db().ExecSQL(
                "INSERT INTO PAWN_PRP (PAWNTICKNO, ARTICLE, DESCRIPT, SERNO, BRAND, MODELNO, OAN, "
                "VALUE, UNIQUEKEY, FK_PropertyType) VALUES (:n, 'OLD ARTICLE', :d, :s, 'ACME', "
                "'M-100', NULL, 125.5, :k, (SELECT UniqueKey FROM CfgPropertyType WHERE "
                "Description = :t))",
                {Ticket, QStringLiteral("ITEM %1").arg(i), ASerials[i],
                 QStringLiteral("K-") + ASerials[i], i == 0 ? "CAMERAS" : "JEWELRY"});
    }

    // The ticket saved as a PDF, page by page; nothing when no file was written.
    QStringList SavedPages() {
        Output.SetEnabled(true);
        const QString pdf = QDir(Site.Dir()).filePath(QStringLiteral("ticket.pdf"));
        Output.SaveToPDF(pdf);
        return QFile::exists(pdf) ? PdfPages(pdf) : QStringList();
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    TvqReportOutput Output;
};

// Dates are printed in the user's short date format, as every window shows them.
TEST_F(PawnPrint, SavedTicketShowsItsCustomerAndEveryItem) {
    const QString format = TVqFormatSettings::ShortDateFormat();
    TVqFormatSettings::SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    const QStringList pages = SavedPages();
    TVqFormatSettings::SetShortDateFormat(format);
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];
    for (const QString& expected :
         QStringList{Ticket, "T7731", "04.03.2026", "14:35", "PAWN", "MBI000017",
                     "GOLDEN HOCK SHOP", "MNI000311", "WINTERBOTTOM", "HAROLD", "09.08.1971",
                     "Velqora Police Department", "Printed by JSMITH", "Page 1 of 1", "CAMERAS",
                     "JEWELRY", "$125.50"} +
             Serials)
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // The article is the item's property type, not the text once stored with it.
    EXPECT_FALSE(text.contains("OLD ARTICLE"));
    EXPECT_FALSE(text.contains("COPY"));
    EXPECT_EQ(Prompts.Texts(), QStringList());
}

TEST_F(PawnPrint, ACopyIsMarked) {
    Output.SetIsCopy(true);
    const QStringList pages = SavedPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("COPY"));
}

TEST_F(PawnPrint, AnUnknownTicketIsReportedAndNothingWritten) {
    Output.SetReportNumber(QStringLiteral("VPD26PWN999999"));
    EXPECT_EQ(SavedPages(), QStringList());
    EXPECT_FALSE(QFile::exists(QDir(Site.Dir()).filePath(QStringLiteral("ticket.pdf"))));
    EXPECT_EQ(Prompts.Texts(), QStringList{"Pawn ticket VPD26PWN999999 was not found."});
}

TEST_F(PawnPrint, ItemsContinueOnFurtherPagesUnderTheirHeading) {
    QStringList more;
    for (int i = 0; i < 80; ++i)
        more.append(QStringLiteral("SN-MORE-%1").arg(i, 4, 10, QLatin1Char('0')));
    AddItems(more);
    const QStringList pages = SavedPages();
    ASSERT_GE(pages.size(), 2);
    int serialsPrinted = 0;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains("Serial #")) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())))
            << "page " << p + 1;
        serialsPrinted += int(pages[p].count("SN-"));
    }
    // The customer is on the first page only; every item is printed once.
    EXPECT_TRUE(pages[0].contains("WINTERBOTTOM"));
    EXPECT_FALSE(pages[1].contains("WINTERBOTTOM"));
    EXPECT_EQ(serialsPrinted, Serials.size() + more.size());
}

TEST_F(PawnPrint, TheAgencyLogoIsPrintedWhenTheAgencyHasOne) {
    Output.SetEnabled(true);
    for (const bool withLogo : {false, true}) {
        if (withLogo) {
            const QByteArray jpeg = JpegPicture({120, 80}, Qt::darkBlue);
            Site.Db().ExecSQL("INSERT INTO CFGLOGO (AGENCY, AgencyLogo, UniqueKey) VALUES ((SELECT "
                              "UNIQUEKEY FROM CFGAGNCY WHERE [PRIMARY] = 1), :logo, 'LOGOKEY')",
                              {jpeg});
        }
        const QString pdf = QDir(Site.Dir()).filePath(withLogo ? "logo.pdf" : "plain.pdf");
        Output.SaveToPDF(pdf);
        // pdfimages lists a heading of two lines, then one line per image.
        const QStringList images =
            Poppler("pdfimages", {QStringLiteral("-list"), pdf}).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(images.size() - 2, withLogo ? 1 : 0) << "logo: " << withLogo;
    }
}

TEST_F(PawnPrint, PreviewShowsThePagesOverTheProgramsWindow) {
    QMainWindow main;
    main.show();
    Output.SetEnabled(true);
    int pages = 0;
    QWidget* owner = nullptr;
    TModalDriver driver;
    driver.Then([&](QWidget* AWindow) {
        owner = AWindow->parentWidget();
        auto* preview = AWindow->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        pages = preview->pageCount();
        static_cast<QDialog*>(AWindow)->reject();
    });
    Output.Preview();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(owner, &main);
    EXPECT_EQ(pages, 1);
}

// The first page of the demonstration ticket with the most items, as a picture saved into
// PAWN_SCREENSHOT_DIR when it is set.
TEST(DemoTicketPrint, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    TSeededSite site(20);
    InstallPrintout(site);
    const QString ticket =
        QueryScalar(site.Db(), "SELECT TOP 1 PAWNTICKNO FROM PAWN_PRP GROUP BY PAWNTICKNO ORDER "
                               "BY COUNT(*) DESC, PAWNTICKNO")
            .toString();
    TScriptedPrompts prompts;
    TvqReportOutput output;
    output.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
    output.SetEnabled(true);
    output.SetUserName(QStringLiteral("JSMITH"));
    output.SetReportNumber(ticket);
    const QString pdf = QDir(site.Dir()).filePath(QStringLiteral("demo.pdf"));
    output.SaveToPDF(pdf);
    ASSERT_TRUE(PdfPages(pdf).value(0).contains(ticket));
    Poppler("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                         folder + "/pawn-ticket-print"});
    EXPECT_TRUE(QFile::exists(folder + "/pawn-ticket-print.png"));
}
} // namespace
