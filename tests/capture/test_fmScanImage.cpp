#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "ShortcutClashes.h"
#include "UserInput.h"
#include "fmScanImage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// SANE reads its configuration folder once a process: every test of the process writes into the
// same private folder, which lists no backend but SANE's test backend (or none at all).
void ConfigureSane(const QByteArray& ABackends, const QByteArray& ATestOptions = {}) {
    static QTemporaryDir folder;
    qputenv("SANE_CONFIG_DIR", folder.path().toUtf8());
    for (const auto& [name, text] :
         {std::pair{"dll.conf", ABackends}, std::pair{"test.conf", ATestOptions}}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
}

// The test backend scans an area of 80 by 100 mm.
QSize PageSize(int ADpi) {
    return {int(80 / 25.4 * ADpi), int(100 / 25.4 * ADpi)};
}

void ExpectPageSize(const QImage& APicture, int ADpi) {
    const QSize expected = PageSize(ADpi);
    EXPECT_NEAR(APicture.width(), expected.width(), 1);
    EXPECT_NEAR(APicture.height(), expected.height(), 1);
}

// Picks AText with the arrow keys, as a user without a mouse does.
void Choose(QComboBox* ABox, const QString& AText) {
    ASSERT_GE(ABox->findText(AText), 0) << AText.toStdString();
    ABox->setFocus();
    UserInput::Press(ABox->window(), Qt::Key_Home);
    while (ABox->currentText() != AText && ABox->currentIndex() < ABox->count() - 1)
        UserInput::Press(ABox->window(), Qt::Key_Down);
    // The device took it.
    EXPECT_EQ(ABox->currentText(), AText);
}

bool WaitForScan(TfrmScanImage& AWindow) {
    return QTest::qWaitFor([&] { return !AWindow.Scanning(); }, 30000);
}

// Scans a page at 100 dpi and waits for it.
void ScanPage(TfrmScanImage& AWindow) {
    Choose(AWindow.cbResolution, QStringLiteral("100"));
    AWindow.miScanImage->trigger();
    ASSERT_TRUE(WaitForScan(AWindow));
    ASSERT_FALSE(AWindow.Picture().isNull());
}

QString PdfInfo(const QString& AFile) {
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {AFile});
    EXPECT_TRUE(tool.waitForFinished(30000));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

const QString TestCaption =
    QStringLiteral("Scan Image - [ Selected Scanner: Noname - Model: frontend-tester ]");

class ScanImage : public ::testing::Test {
protected:
    void SetUp() override { ConfigureSane("test\n"); }

    TScriptedPrompts Prompts;
};

// Each way of reading (a blocking backend from the event loop, a non-blocking one from its
// descriptor) and each kind of picture (gray, colour, line art) gives the whole page.
struct TScanCase {
    const char* Name;
    QByteArray Options;
    QImage::Format Format;
};

void PrintTo(const TScanCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

class ScanKinds : public ScanImage, public ::testing::WithParamInterface<TScanCase> {
protected:
    void SetUp() override { ConfigureSane("test\n", GetParam().Options); }
};

TEST_P(ScanKinds, ScansAWholePageIntoTheWindow) {
    TfrmScanImage window;
    UserInput::Activate(&window);
    EXPECT_EQ(window.windowTitle(), TestCaption);
    EXPECT_EQ(window.size(), QSize(800, 600));
    EXPECT_FALSE(window.btnSaveImage->isEnabled());
    Choose(window.cbResolution, QStringLiteral("100"));
    window.miScanImage->trigger();
    EXPECT_TRUE(window.Scanning());
    EXPECT_FALSE(window.miScanImage->isEnabled());
    ASSERT_TRUE(WaitForScan(window));
    ExpectPageSize(window.Picture(), 100);
    EXPECT_EQ(window.Picture().format(), GetParam().Format);
    EXPECT_TRUE(window.btnSaveImage->isEnabled());
    EXPECT_TRUE(window.miScanImage->isEnabled());
    EXPECT_EQ(Prompts.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    ScanImage, ScanKinds,
    ::testing::Values(TScanCase{"GrayFromTheEventLoop", "", QImage::Format_Grayscale8},
                      TScanCase{"GrayFromTheDescriptor", "non-blocking true\nselect-fd true\n",
                                QImage::Format_Grayscale8},
                      TScanCase{"Color", "mode Color\ntest-picture \"Color pattern\"\n",
                                QImage::Format_RGB888},
                      TScanCase{"LineArt", "depth 1\ntest-picture Grid\n", QImage::Format_Mono}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// From the feeder only the first page is read, and each scan starts afresh from the feeder with
// the settings of its time.
TEST_F(ScanImage, TakesOnePageFromTheFeeder) {
    TfrmScanImage window;
    UserInput::Activate(&window);
    Choose(window.cbSource, QStringLiteral("Automatic Document Feeder"));
    ScanPage(window);
    ExpectPageSize(window.Picture(), 100);
    Choose(window.cbResolution, QStringLiteral("150"));
    window.miScanImage->trigger();
    ASSERT_TRUE(WaitForScan(window));
    ExpectPageSize(window.Picture(), 150);
    EXPECT_EQ(Prompts.Texts(), QStringList());
}

// Cancel (Esc) during a slow scan stops the device and keeps the window open with no picture: the
// device takes the next scan at once (a device still busy would refuse it); Cancel with no scan
// running closes the window.
TEST_F(ScanImage, CancelStopsARunningScan) {
    ConfigureSane("test\n", "read-delay true\nread-delay-duration 200000\nread-limit true\n"
                            "read-limit-size 1024\n");
    TfrmScanImage window;
    UserInput::Activate(&window);
    Choose(window.cbResolution, QStringLiteral("100"));
    window.miScanImage->trigger();
    QTest::qWait(300);
    ASSERT_TRUE(window.Scanning());
    EXPECT_TRUE(window.pbScan->isVisible());
    UserInput::Press(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.Scanning());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.pbScan->isVisible());
    QTest::qWait(500);
    EXPECT_TRUE(window.Picture().isNull());
    window.miScanImage->trigger();
    EXPECT_TRUE(window.Scanning());
    window.btnCancel->click();
    EXPECT_FALSE(window.Scanning());
    EXPECT_EQ(Prompts.Texts(), QStringList());
    window.btnCancel->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

// Without a backend every scanner action says so, and the caption names no scanner.
TEST_F(ScanImage, WithoutBackendsSaysTwainIsNotInstalled) {
    ConfigureSane("");
    TfrmScanImage window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Scan Image - [ Selected Scanner: NONE - Model: NONE ]");
    EXPECT_TRUE(window.miScanImage->isEnabled());
    window.miScanImage->trigger();
    window.miSelectScanner->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList({"TWAIN is not installed.", "TWAIN is not installed."}));
    EXPECT_TRUE(window.Picture().isNull());
}

// Cancelling the scanner choice leaves none; Scan then asks for one first and scans from it.
TEST_F(ScanImage, ScanAsksForAScannerWhenNoneIsChosen) {
    TfrmScanImage window;
    window.show();
    TModalDriver driver;
    driver.Then(PressStep("btnCancel"));
    window.miSelectScanner->trigger();
    EXPECT_EQ(window.windowTitle(), "Scan Image - [ Selected Scanner: NONE - Model: NONE ]");
    EXPECT_EQ(window.cbResolution->count(), 0);
    driver.Then([](QWidget* AList) {
        auto* list = TModalDriver::Find<QListWidget>(AList, "lbScanners");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), "Noname frontend-tester (test:1)");
        list->setCurrentRow(1);
        TModalDriver::Find<QPushButton>(AList, "btnOK")->click();
    });
    window.miScanImage->trigger();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(window.windowTitle(), TestCaption);
    ASSERT_TRUE(WaitForScan(window));
    EXPECT_FALSE(window.Picture().isNull());
    EXPECT_EQ(Prompts.Texts(), QStringList());
}

// Copy puts the picture on the clipboard; Clear empties the window and disables what needs one.
TEST_F(ScanImage, CopiesAndClearsThePicture) {
    TfrmScanImage window;
    UserInput::Activate(&window);
    ScanPage(window);
    window.btnCopyToClipboard->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), window.Picture().size());
    window.btnClearImage->click();
    EXPECT_TRUE(window.Picture().isNull());
    EXPECT_TRUE(window.JPEGImage().isEmpty());
    for (QPushButton* b : {window.btnCopyToClipboard, window.btnClearImage, window.btnSaveImage})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// One page titled "Scanned Image" in the orientation asked for; without a picture, a message.
TEST_F(ScanImage, PrintsThePictureOnOnePage) {
    TfrmScanImage window;
    window.show();
    window.miPrintPortrait->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"No image to print"});
    ScanPage(window);
    QTemporaryDir dir;
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString file = dir.filePath(QString::number(orientation) + ".pdf");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        ASSERT_TRUE(window.PrintOn(printer, orientation));
        const QString info = PdfInfo(file);
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Scanned Image\\n")));
        const QRegularExpressionMatch size =
            QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
        ASSERT_TRUE(size.hasMatch());
        EXPECT_EQ(size.captured(1).toDouble() > size.captured(2).toDouble(),
                  orientation == QPageLayout::Landscape);
    }
}

// Through the attachments frame's factory: the saved picture is a JPEG file in the folder given;
// Cancel saves nothing.
TEST_F(ScanImage, ShowScanImageSavesAJpegFile) {
    QTemporaryDir folder;
    TModalDriver driver;
    QSize scanned;
    driver.Then([&](QWidget* AWindow) {
        auto* window = static_cast<TfrmScanImage*>(AWindow);
        ScanPage(*window);
        scanned = window->Picture().size();
        window->btnSaveImage->click();
    });
    const TVqWindowResult result = ShowScanImage(nullptr, folder.path());
    ASSERT_FALSE(result.File.isEmpty());
    EXPECT_EQ(QFileInfo(result.File).absolutePath(), folder.path());
    QImage saved;
    ASSERT_TRUE(saved.load(result.File, "JPG"));
    EXPECT_EQ(saved.size(), scanned);

    driver.Then(PressStep("btnCancel"));
    EXPECT_TRUE(ShowScanImage(nullptr, folder.path()).File.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

// Without a mouse: F5 scans, Alt+S saves; no key is bound twice.
TEST_F(ScanImage, WorksFromTheKeyboard) {
    TfrmScanImage window;
    UserInput::Activate(&window);
    EXPECT_EQ(ShortcutClashes::Clashes(&window), QStringList());
    UserInput::Press(&window, Qt::Key_F5);
    ASSERT_TRUE(WaitForScan(window));
    EXPECT_FALSE(window.Picture().isNull());
    EXPECT_TRUE(window.btnSaveImage->isEnabled());
    UserInput::Press(&window, Qt::Key_S, Qt::AltModifier);
    // A mnemonic presses its button a moment later, as on screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ScanImage, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    ConfigureSane("test\n", "mode Color\ntest-picture \"Color pattern\"\n");
    TfrmScanImage window;
    UserInput::Activate(&window);
    ScanPage(window);
    EXPECT_TRUE(window.grab().save(folder + "/scan-image.png"));
}

} // namespace
