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
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const QString Report = QStringLiteral("26-000117");
const QString Agency = QStringLiteral("Velqora Police Department");
const QStringList Serials = {"SN-DELTA-0001", "SN-ECHO-0002"};

// A narrative of AWords numbered words ("w0001" on), in paragraphs of twenty.
QString NumberedNarrative(int AWords) {
    QString text;
    for (int i = 1; i <= AWords; ++i)
        text += QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')) +
                QLatin1Char(i % 20 == 0 ? '\n' : ' ');
    return text;
}

// The numbered words of a page, in the order they are printed.
QStringList NarrativeWords(const QString& APage) {
    QStringList words;
    for (const QRegularExpressionMatch& word :
         QRegularExpression(QStringLiteral("\\bw\\d{4}\\b")).globalMatch(APage))
        words.append(word.captured());
    return words;
}

// Puts the built report library into the site's library folder, where the program looks for it.
void InstallOffenseReport(const TSeededSite& ASite) {
    ASSERT_TRUE(
        QFile::link(QStringLiteral(PAWN_PLUGIN_DIR "/libOffPrintDetailed.so"),
                    QDir(ASite.LibDir()).filePath(QStringLiteral("libOffPrintDetailed.so"))));
}

// A site with one offense report and its property, the report library linked into the site's
// library folder, and an output on it as the hits tab sets it up: a copy for the signed-in user.
class OffPrintDetailed : public testing::Test {
protected:
    void SetUp() override {
        InstallOffenseReport(Site);
        Site.Db().ExecSQL("INSERT INTO OFFENSE (UNIQUEKEY, REPORTNO, AGENCY, REPORTDATE, "
                          "REPORTTIME, OCCURDATE, OCCURTIME, NARRATIVE) VALUES ('OFFKEY', :n, "
                          "'VPD', :r, '09:15', :o, '22:40', :t)",
                          {Report, QDateTime(QDate(2026, 3, 4), QTime()),
                           QDateTime(QDate(2026, 3, 3), QTime()),
                           QStringLiteral("The side door of the garage was forced overnight.")});
        for (int i = 0; i < Serials.size(); ++i)
            Site.Db().ExecSQL("INSERT INTO OFFPROP (UNIQUEKEY, REPORTNO, DESCRIPT, SERNO, OAN, "
                              "BRAND, MODELNO, VALUE) VALUES (:k, :n, :d, :s, 'OAN-77', 'ACME', "
                              "'M-100', 125.5)",
                              {QStringLiteral("K-") + Serials[i], Report,
                               QStringLiteral("CORDLESS DRILL %1").arg(i), Serials[i]});
        Output.SetLibraryFileName(QStringLiteral("OffPrintDetailed.dll"));
        Output.SetUserName(QStringLiteral("JSMITH"));
        Output.SetReportNumber(Report);
        Output.SetIsCopy(true);
    }

    void SetNarrative(const QString& AText) {
        Site.Db().ExecSQL("UPDATE OFFENSE SET NARRATIVE = :t", {AText});
    }

    QString PdfFile() const { return QDir(Site.Dir()).filePath(QStringLiteral("offense.pdf")); }

    // The report saved as a PDF, page by page; nothing when no file was written.
    QStringList SavedPages() {
        QFile::remove(PdfFile());
        Output.SetEnabled(true);
        Output.SaveToPDF(PdfFile());
        return QFile::exists(PdfFile()) ? PdfPages(PdfFile()) : QStringList();
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    TvqReportOutput Output;
};

// Dates are printed in the user's short date format, as every window shows them.
TEST_F(OffPrintDetailed, SavedReportShowsTheOffenseItsPropertyAndWhetherItIsACopy) {
    const QString format = TVqFormatSettings::ShortDateFormat();
    TVqFormatSettings::SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    const QStringList pages = SavedPages();
    TVqFormatSettings::SetShortDateFormat(format);
    ASSERT_EQ(pages.size(), 1);
    for (const QString& expected :
         QStringList{Report, Agency, "Offense Report", "04.03.2026", "09:15", "03.03.2026", "22:40",
                     "The side door of the garage was forced overnight.", "CORDLESS DRILL 0",
                     "CORDLESS DRILL 1", "OAN-77", "ACME", "M-100", "$125.50",
                     "Total value: $251.00", "Printed by JSMITH", "COPY", "Page 1 of 1"} +
             Serials)
        EXPECT_TRUE(pages[0].contains(expected)) << expected.toStdString();
    EXPECT_EQ(Prompts.Texts(), QStringList());

    Output.SetIsCopy(false);
    const QStringList original = SavedPages();
    ASSERT_EQ(original.size(), 1);
    EXPECT_FALSE(original[0].contains("COPY"));
}

// Every word of the narrative is printed once and in order, over as many pages as it takes;
// the property follows it, and every page is numbered and marked as a copy.
TEST_F(OffPrintDetailed, ALongNarrativeFlowsOverPagesWordForWord) {
    constexpr int Words = 1500;
    SetNarrative(NumberedNarrative(Words));
    const QStringList pages = SavedPages();
    ASSERT_GE(pages.size(), 2);
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList words = NarrativeWords(pages[p]);
        // The narrative starts on the first page and goes on over the second.
        if (p < 2) {
            EXPECT_FALSE(words.isEmpty()) << "page " << p + 1;
        }
        printed += words;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())))
            << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains("COPY")) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(Report)) << "page " << p + 1;
    }
    EXPECT_EQ(printed, NumberedNarrative(Words).simplified().split(' '));
    // The agency heads the first page only.
    EXPECT_TRUE(pages.first().contains(Agency));
    EXPECT_FALSE(pages[1].contains(Agency));
    for (const QString& serial : Serials)
        EXPECT_TRUE(pages.last().contains(serial)) << serial.toStdString();
}

TEST_F(OffPrintDetailed, AnUnknownReportIsRefusedAndNothingWritten) {
    Output.SetReportNumber(QStringLiteral("26-999999"));
    EXPECT_EQ(SavedPages(), QStringList());
    EXPECT_FALSE(QFile::exists(PdfFile()));
    EXPECT_EQ(Prompts.Texts(), QStringList{"Offense report 26-999999 was not found."});
}

// The agency, with its logo when it has one, is the one the report names; the primary agency
// stands in for one the site does not know.
TEST_F(OffPrintDetailed, TheAgencyIsTheOneTheReportNames) {
    const QString county = QStringLiteral("Carrow County Sheriff's Office");
    const QByteArray jpeg = JpegPicture({120, 80}, Qt::darkGreen);
    Site.Db().ExecSQL("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, UNIQUEKEY, [PRIMARY]) VALUES ('CSO', "
                      ":o, 'CSOKEY', 0)",
                      {county});
    Site.Db().ExecSQL(
        "INSERT INTO CFGLOGO (AGENCY, AgencyLogo, UniqueKey) VALUES ('CSOKEY', :l, 'LOGOKEY')",
        {jpeg});
    const struct {
        const char* ReportAgency;
        QString Expected, Other;
        int Logos;
    } cases[] = {{"VPD", Agency, county, 0},
                 {"cso", county, Agency, 1},
                 {"XYZ", Agency, county, 0},
                 {"", Agency, county, 0}};
    for (const auto& c : cases) {
        Site.Db().ExecSQL("UPDATE OFFENSE SET AGENCY = :a", {QLatin1String(c.ReportAgency)});
        const QStringList pages = SavedPages();
        ASSERT_EQ(pages.size(), 1) << c.ReportAgency;
        EXPECT_TRUE(pages[0].contains(c.Expected)) << c.ReportAgency;
        EXPECT_FALSE(pages[0].contains(c.Other)) << c.ReportAgency;
        // pdfimages lists a heading of two lines, then one line per image.
        const QStringList images = Poppler("pdfimages", {QStringLiteral("-list"), PdfFile()})
                                       .split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(images.size() - 2, c.Logos) << c.ReportAgency;
    }
}

TEST_F(OffPrintDetailed, AReportWithoutPropertySaysSo) {
    Site.Db().ExecSQL("DELETE FROM OFFPROP");
    const QStringList pages = SavedPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("No property is listed for this report."));
    EXPECT_FALSE(pages[0].contains("Total value"));
}

TEST_F(OffPrintDetailed, PreviewShowsEveryPageOverTheProgramsWindow) {
    SetNarrative(NumberedNarrative(1500));
    QMainWindow main;
    main.show();
    const int saved = int(SavedPages().size());
    int pages = 0;
    QWidget* owner = nullptr;
    TModalDriver driver;
    QString title;
    driver.Then([&](QWidget* AWindow) {
        owner = AWindow->parentWidget();
        title = AWindow->windowTitle();
        // The library has its own copy of the previewer's classes: read what it shows once the
        // pages are made.
        auto* status = AWindow->findChild<QLabel*>(QStringLiteral("pnlStatusBar"));
        ASSERT_NE(status, nullptr);
        auto* made = new QTimer(AWindow);
        QObject::connect(made, &QTimer::timeout, AWindow, [&pages, made, status, AWindow] {
            if (!status->text().startsWith("Page "))
                return;
            made->stop();
            const QStringList words = status->text().split(' ');
            pages = words.value(words.size() - 1).toInt();
            static_cast<QDialog*>(AWindow)->reject();
        });
        made->start(1);
    });
    Output.Preview();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(owner, &main);
    EXPECT_EQ(title, "Report Preview");
    EXPECT_GE(saved, 2);
    EXPECT_EQ(pages, saved);
}

// Every demonstration hit that names an offense report finds it with its narrative and
// property, and the report prints.
TEST(DemoOffenseReports, EveryHitsReportPrints) {
    TSeededSite site(60);
    InstallOffenseReport(site);
    ASSERT_GT(QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_HIT").toInt(), 0);
    EXPECT_EQ(QueryScalar(site.Db(),
                          "SELECT COUNT(*) FROM PAWN_HIT h WHERE h.REPORTNO IS NOT NULL AND (NOT "
                          "EXISTS (SELECT 1 FROM OFFENSE o WHERE o.REPORTNO = h.REPORTNO AND "
                          "LENGTH(o.NARRATIVE) > 0) OR NOT EXISTS (SELECT 1 FROM OFFPROP p WHERE "
                          "p.REPORTNO = h.REPORTNO))")
                  .toInt(),
              0);
    const QString report = QueryScalar(site.Db(), "SELECT MIN(REPORTNO) FROM PAWN_HIT").toString();
    TScriptedPrompts prompts;
    TvqReportOutput output;
    output.SetLibraryFileName(QStringLiteral("OffPrintDetailed.dll"));
    output.SetEnabled(true);
    output.SetUserName(QStringLiteral("JSMITH"));
    output.SetReportNumber(report);
    const QString pdf = QDir(site.Dir()).filePath(QStringLiteral("demo.pdf"));
    output.SaveToPDF(pdf);
    const QString text = PdfPages(pdf).join('\n');
    EXPECT_TRUE(text.contains(report));
    int items = 0;
    QSqlQuery serials = site.Db().RunSql("SELECT SERNO FROM OFFPROP WHERE REPORTNO = :n", {report});
    for (; serials.next(); ++items)
        EXPECT_TRUE(text.contains(serials.value(0).toString()))
            << serials.value(0).toString().toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Items: %1").arg(items))) << items;
    EXPECT_EQ(prompts.Texts(), QStringList());
}
} // namespace

namespace {
TEST_F(OffPrintDetailed, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    ASSERT_FALSE(SavedPages().isEmpty());
    Poppler("pdftoppm", {"-png", "-r", "90", "-f", "1", "-l", "1", "-singlefile", PdfFile(),
                         folder + "/offense-report"});
    EXPECT_TRUE(QFile::exists(folder + "/offense-report.png"));
}
} // namespace
