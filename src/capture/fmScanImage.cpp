/*
 * A dialog that scans one picture through SANE, shows it, and lets the user copy, print, clear or
 * keep it. On construction the scanners are listed and the first one opened, so that its
 * resolution, mode and source choices fill the combo boxes; the device's Progress, Scanned and
 * Failed signals then drive the progress bar, the shown picture and the error prompt.
 * updateActions runs after every change of device, scan state or picture to enable only what
 * applies. ShowScanImage runs the dialog modally and, on Save, writes the picture as JPEG to a
 * file in the given folder that the caller keeps.
 */
#include "fmScanImage.h"

#include "VqErrors.h"
#include "VqPrompts.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The message shown whenever no scanner can be listed, both on scanning and on choosing a scanner.
const QString NotInstalled = QStringLiteral("TWAIN is not installed.");

// APicture scaled to the largest size that fits AArea with its proportions kept.
QRect FittedRect(const QSize& APicture, const QRect& AArea, bool ACenter) {
    // Example: a 2000x1000 picture in a 400x400 area becomes 400x200 at the area's top left, or is
    // moved down to the area's middle when centred.
    QRect fitted(AArea.topLeft(), APicture.scaled(AArea.size(), Qt::KeepAspectRatio));
    if (ACenter)
        fitted.moveCenter(AArea.center());
    return fitted;
}

// The scanner list SANE lacks: the row chosen, or -1 when cancelled.
int ChooseScanner(QWidget* AParent, const QList<TVqScannerInfo>& AScanners, int ACurrent) {
    TKdvThemeForm dialog(AParent);
    dialog.setObjectName(QStringLiteral("frmSelectScanner"));
    dialog.setWindowTitle(QStringLiteral("Select Scanner"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lbScanners"));
    for (const TVqScannerInfo& scanner : AScanners)
        list->addItem(
            QStringLiteral("%1 %2 (%3)").arg(scanner.Vendor, scanner.Model, scanner.Name));
    // With nothing chosen yet (-1) the first scanner is preselected.
    list->setCurrentRow(std::max(ACurrent, 0));
    QDialogButtonBox* buttons = NewOkCancelButtons(&dialog);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(420, 240);
    // The row is read after exec, while the list still lives as the dialog's child.
    return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

} // namespace

// Shows the picture, whole in the view (Best Fit) or at its own size with scroll bars, in the
// middle (Center) or at the top left.
class TVqPictureBox : public QWidget {
public:
    explicit TVqPictureBox(QWidget* AParent) : QWidget(AParent) {}

    void SetPicture(const QImage& APicture) {
        FPicture = APicture;
        relayout();
    }
    void SetCenter(bool AValue) {
        FCenter = AValue;
        update();
    }
    void SetBestFit(bool AValue) {
        FBestFit = AValue;
        relayout();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (FPicture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Best Fit scales the picture within the box; otherwise it keeps its own size, placed at
        // the box's top left unless centred.
        QRect target = FBestFit ? FittedRect(FPicture.size(), rect(), FCenter)
                                : QRect(QPoint(0, 0), FPicture.size());
        // relayout keeps the box at least the picture's size here, so centring moves the picture
        // only when the view is larger than it.
        if (!FBestFit && FCenter)
            target.moveCenter(rect().center());
        painter.drawImage(target, FPicture);
    }

private:
    // At its own size the picture holds the box open, so that the view scrolls over it.
    void relayout() {
        // Best Fit needs no minimum, since the picture shrinks with the box.
        setMinimumSize(FBestFit || FPicture.isNull() ? QSize(0, 0) : FPicture.size());
        update();
    }

    QImage FPicture;
    bool FCenter = true;
    bool FBestFit = true;
};

TfrmScanImage::TfrmScanImage(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmScanImage"));
    // Each button is parented to the window, which deletes it.
    const auto button = [this](const char* AName, const QString& AText) {
        auto* result = new QPushButton(AText, this);
        result->setObjectName(QLatin1String(AName));
        // Enter must not save or close: every button is pressed on purpose.
        result->setAutoDefault(false);
        return result;
    };
    btnScanningOptions = button("btnScanningOptions", QStringLiteral("Scanning Options..."));
    btnCopyToClipboard = button("btnCopyToClipboard", QStringLiteral("Copy to Clipboard"));
    btnClearImage = button("btnClearImage", QStringLiteral("Clear Image"));
    btnSaveImage = button("btnSaveImage", QStringLiteral("&Save Image"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));

    pmScanningOptions = new QMenu(this);
    pmScanningOptions->setObjectName(QStringLiteral("pmScanningOptions"));
    const auto item = [this](QMenu* AMenu, const char* AName, const QString& AText) {
        QAction* action = AMenu->addAction(AText);
        action->setObjectName(QLatin1String(AName));
        // Also on the window, so that the shortcuts work with the menu closed.
        addAction(action);
        return action;
    };
    miSelectScanner = item(pmScanningOptions, "miSelectScanner", QStringLiteral("Select Scanner"));
    miScanImage = item(pmScanningOptions, "miScanImage", QStringLiteral("Scan Image"));
    miScanImage->setShortcut(Qt::Key_F5);
    QMenu* printMenu = pmScanningOptions->addMenu(QStringLiteral("Print Image"));
    printMenu->setObjectName(QStringLiteral("miPrintImage"));
    miPrintPortrait = item(printMenu, "miPrintPortrait", QStringLiteral("Portrait"));
    miPrintPortrait->setShortcut(QKeySequence::Print);
    miPrintLandscape = item(printMenu, "miPrintLandscape", QStringLiteral("Landscape"));
    pmScanningOptions->addSeparator();
    miCenter = item(pmScanningOptions, "miCenter", QStringLiteral("Center"));
    miBestFit = item(pmScanningOptions, "miBestFit", QStringLiteral("Best Fit"));
    // Both options start checked, as TVqPictureBox's own flags do, and their toggled signals are
    // connected only later, so the box and the menu agree from the start.
    for (QAction* option : {miCenter, miBestFit}) {
        option->setCheckable(true);
        option->setChecked(true);
    }
    btnScanningOptions->setMenu(pmScanningOptions);

    // A box applies its value only when the user picks one (textActivated); refilling it in
    // loadSettings does not write back to the device.
    const auto setting = [this](const char* AName, TVqScanSetting ASetting) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(AName));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(box, &QComboBox::textActivated, this,
                [this, box, ASetting] { applySetting(ASetting, box); });
        return box;
    };
    cbResolution = setting("cbResolution", TVqScanSetting::Resolution);
    cbMode = setting("cbMode", TVqScanSetting::Mode);
    cbSource = setting("cbSource", TVqScanSetting::Source);
    pbScan = new QProgressBar(this);
    pbScan->setObjectName(QStringLiteral("pbScan"));
    pbScan->hide();

    auto* view = new QScrollArea(this);
    view->setObjectName(QStringLiteral("sbScannedImage"));
    view->setWidgetResizable(true);
    // With widgetResizable the box fills the view, and the minimum size relayout sets makes the
    // view scroll over a large picture.
    imgScannedImage = new TVqPictureBox(view);
    imgScannedImage->setObjectName(QStringLiteral("imgScannedImage"));
    view->setWidget(imgScannedImage);

    auto* tools = new QHBoxLayout;
    for (QPushButton* b :
         {btnScanningOptions, btnCopyToClipboard, btnClearImage, btnSaveImage, btnCancel})
        tools->addWidget(b);
    tools->addStretch();
    auto* settings = new QHBoxLayout;
    const auto labelled = [this, settings](const QString& AText, QComboBox* ABox) {
        auto* label = new QLabel(AText, this);
        label->setBuddy(ABox);
        settings->addWidget(label);
        settings->addWidget(ABox);
    };
    labelled(QStringLiteral("&Resolution (dpi):"), cbResolution);
    labelled(QStringLiteral("&Mode:"), cbMode);
    labelled(QStringLiteral("S&ource:"), cbSource);
    settings->addWidget(pbScan, 1);
    settings->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(settings);
    layout->addWidget(view, 1);

    connect(miSelectScanner, &QAction::triggered, this, &TfrmScanImage::SelectScanner);
    connect(miScanImage, &QAction::triggered, this, &TfrmScanImage::ScanImage);
    connect(miPrintPortrait, &QAction::triggered, this,
            [this] { PrintImage(QPageLayout::Portrait); });
    connect(miPrintLandscape, &QAction::triggered, this,
            [this] { PrintImage(QPageLayout::Landscape); });
    connect(miCenter, &QAction::toggled, this,
            [this](bool AOn) { imgScannedImage->SetCenter(AOn); });
    connect(miBestFit, &QAction::toggled, this,
            [this](bool AOn) { imgScannedImage->SetBestFit(AOn); });
    connect(btnCopyToClipboard, &QPushButton::clicked, this, &TfrmScanImage::CopyToClipboard);
    connect(btnClearImage, &QPushButton::clicked, this, &TfrmScanImage::ClearImage);
    // Save only accepts; ShowScanImage takes the picture through JPEGImage once exec returns.
    connect(btnSaveImage, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject, so during a scan it cancels the scan instead of
    // closing.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmScanImage::reject);

    // With no scanner found the window still opens, without a device, and a later scan lists the
    // scanners again.
    FScanners = FSane.Scanners();
    useScanner(FScanners.isEmpty() ? -1 : 0);
    resize(800, 600);
}

// Declared here, where the device's type is complete.
TfrmScanImage::~TfrmScanImage() = default;

bool TfrmScanImage::Scanning() const {
    return FDevice && FDevice->Scanning();
}

// Empty when there is no picture, which ShowScanImage treats as nothing to save.
QByteArray TfrmScanImage::JPEGImage() const {
    QByteArray jpeg;
    if (FPicture.isNull())
        return jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    FPicture.save(&buffer, "JPG", ScanJpegQuality);
    return jpeg;
}

bool TfrmScanImage::scannersAvailable() {
    // A scanner plugged in after the window opened is found on the next attempt.
    if (FScanners.isEmpty() && FSane.Initialised()) {
        FScanners = FSane.Scanners();
        if (!FScanners.isEmpty())
            useScanner(0);
    }
    if (FScanners.isEmpty())
        Prompts().error(NotInstalled);
    return !FScanners.isEmpty();
}

const TVqScannerInfo* TfrmScanImage::currentScanner() const {
    // Null for -1 (nothing chosen, or the chooser cancelled) and for an index past a shorter list.
    return FSelectedSource >= 0 && FSelectedSource < FScanners.size() ? &FScanners[FSelectedSource]
                                                                      : nullptr;
}

void TfrmScanImage::useScanner(int AIndex) {
    // The old device is destroyed before the index changes, which also ends its connections to the
    // window.
    FDevice.reset();
    FSelectedSource = AIndex;
    // Opened now to offer its settings; a failure is told when the user scans.
    openDevice();
    loadSettings();
    updateCaption();
    updateActions();
}

bool TfrmScanImage::openDevice() {
    const TVqScannerInfo* scanner = currentScanner();
    if (!scanner)
        return false;
    FDevice = TVqSaneDevice::Open(scanner->Name);
    if (!FDevice)
        return false;
    // Connected for each device opened, since each Open makes a new object.
    connect(FDevice.get(), &TVqSaneDevice::Progress, pbScan, &QProgressBar::setValue);
    connect(FDevice.get(), &TVqSaneDevice::Scanned, this, &TfrmScanImage::setPicture);
    // updateActions runs first, so the controls show the device's state before the modal error
    // prompt.
    connect(FDevice.get(), &TVqSaneDevice::Failed, this, [this](const QString& AMessage) {
        updateActions();
        Prompts().error(AMessage);
    });
    return true;
}

void TfrmScanImage::SelectScanner() {
    if (Scanning())
        return;
    // Listed afresh: scanners come and go while the window is open.
    const QList<TVqScannerInfo> scanners = FSane.Scanners();
    if (scanners.isEmpty()) {
        Prompts().error(NotInstalled);
        return;
    }
    FScanners = scanners;
    // A cancelled chooser gives -1, leaving no scanner selected and no device open.
    useScanner(ChooseScanner(this, FScanners, FSelectedSource));
}

void TfrmScanImage::ScanImage() {
    if (Scanning() || !scannersAvailable())
        return;
    // After a cancelled choice there is nothing to scan with.
    if (FSelectedSource < 0) {
        SelectScanner();
        if (FSelectedSource < 0)
            return;
    }
    // The device may have failed to open when the scanner was chosen; it is tried again here, and
    // its settings are loaded only when it opens.
    if (!FDevice) {
        if (!openDevice()) {
            Prompts().error(QStringLiteral("The source \"%1\" could not be loaded")
                                .arg(currentScanner()->Model));
            return;
        }
        loadSettings();
    }
    // The picture or error arrives later through the signals connected in openDevice;
    // updateActions now disables the controls and shows the progress bar while the device reports
    // scanning.
    FDevice->Start();
    updateActions();
}

void TfrmScanImage::reject() {
    // Escape or Cancel during a scan only cancels it; the window stays open.
    if (Scanning()) {
        FDevice->Cancel();
        updateActions();
        return;
    }
    TKdvThemeForm::reject();
}

void TfrmScanImage::PrintImage(QPageLayout::Orientation AOrientation) {
    if (FPicture.isNull()) {
        Prompts().information(QStringLiteral("No image to print"));
        return;
    }
    QPrinter printer;
    printer.setPageOrientation(AOrientation);
    QPrintDialog dialog(&printer, this);
    // PrintOn sets AOrientation again, so the menu item chosen decides the page's orientation.
    if (dialog.exec() == QDialog::Accepted && !PrintOn(printer, AOrientation))
        Prompts().error(QStringLiteral("The image could not be printed."));
}

bool TfrmScanImage::PrintOn(QPrinter& APrinter, QPageLayout::Orientation AOrientation) const {
    if (FPicture.isNull())
        return false;
    APrinter.setPageOrientation(AOrientation);
    APrinter.setDocName(QStringLiteral("Scanned Image"));
    QPainter painter;
    if (!painter.begin(&APrinter))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is scaled to the page's viewport, centred, with its proportions kept.
    painter.drawImage(FittedRect(FPicture.size(), painter.viewport(), true), FPicture);
    return painter.end();
}

void TfrmScanImage::CopyToClipboard() {
    if (!FPicture.isNull())
        QGuiApplication::clipboard()->setImage(FPicture);
}

void TfrmScanImage::ClearImage() {
    // An empty image: nothing is shown, and Copy, Clear and Save are disabled.
    setPicture({});
}

void TfrmScanImage::setPicture(const QImage& AImage) {
    FPicture = AImage;
    imgScannedImage->SetPicture(AImage);
    updateActions();
}

void TfrmScanImage::loadSettings() {
    // Each box is refilled from the device with its signals blocked; without a device the boxes
    // stay empty, and updateActions disables them.
    for (const auto& [setting, box] : {std::pair{TVqScanSetting::Resolution, cbResolution},
                                       {TVqScanSetting::Mode, cbMode},
                                       {TVqScanSetting::Source, cbSource}}) {
        const QSignalBlocker blocker(box);
        box->clear();
        if (!FDevice)
            continue;
        box->addItems(FDevice->Choices(setting));
        // A value missing from the choices leaves the first choice shown.
        box->setCurrentText(FDevice->Value(setting));
    }
}

void TfrmScanImage::applySetting(TVqScanSetting ASetting, QComboBox* ABox) {
    // Without a device the choice is not kept: loadSettings empties the boxes.
    if (FDevice)
        FDevice->SetValue(ASetting, ABox->currentText());
    // One setting may change what the others offer (a mode its resolutions); a refused value
    // goes back to the device's.
    loadSettings();
}

void TfrmScanImage::updateCaption() {
    const TVqScannerInfo* scanner = currentScanner();
    const QString none = QStringLiteral("NONE");
    // Example: without a scanner the title reads "Scan Image - [ Selected Scanner: NONE - Model:
    // NONE ]".
    setWindowTitle(QStringLiteral("Scan Image - [ Selected Scanner: %1 - Model: %2 ]")
                       .arg(scanner ? scanner->Vendor : none, scanner ? scanner->Model : none));
}

void TfrmScanImage::updateActions() {
    const bool scanning = Scanning();
    const bool shown = !FPicture.isNull();
    // Copy, Clear and Save need a picture and no scan under way; the menu items need only no scan,
    // since PrintImage itself reports a missing picture.
    for (QPushButton* b : {btnCopyToClipboard, btnClearImage, btnSaveImage})
        b->setEnabled(shown && !scanning);
    for (QAction* a : {miSelectScanner, miScanImage, miPrintPortrait, miPrintLandscape})
        a->setEnabled(!scanning);
    for (QComboBox* box : {cbResolution, cbMode, cbSource})
        box->setEnabled(!scanning && box->count() > 0);
    pbScan->setVisible(scanning);
}

TVqWindowResult ShowScanImage(QWidget* AParent, const QString& AFolder) {
    TfrmScanImage window(AParent);
    // Cancel, or a window closed without saving, gives an empty result.
    if (window.exec() != QDialog::Accepted)
        return {};
    const QByteArray jpeg = window.JPEGImage();
    if (jpeg.isEmpty())
        return {};
    // QTemporaryFile replaces the XXXXXX with a unique suffix, so one scan never overwrites
    // another in the folder.
    QTemporaryFile file(QDir(AFolder).filePath(QStringLiteral("ScannedImage-XXXXXX.jpg")));
    // The caller takes the file over and removes it.
    file.setAutoRemove(false);
    // A file that cannot be created or fully written is thrown as EVqError, not returned.
    if (!file.open() || file.write(jpeg) != jpeg.size())
        throw EVqError(QStringLiteral("Cannot save the scanned picture in \"%1\": %2")
                           .arg(AFolder, file.errorString()));
    return {file.fileName(), {}};
}
