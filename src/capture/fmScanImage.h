#pragma once

#include "KdvThemeForm.h"
#include "VqSaneDevice.h"
#include "VqWindowFactories.h"

#include <QImage>
#include <QPageLayout>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class TVqPictureBox;

// "Scan Image": scans one page from a scanner SANE knows, shows it, prints it, copies it to the
// clipboard and hands it to the caller. The first scanner found is in use until the user chooses
// another; the device's own settings (resolution, colour mode, source) are chosen here, as
// SANE shows no dialog of its own.
class TfrmScanImage : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmScanImage(QWidget* AParent = nullptr);
    ~TfrmScanImage() override;

    // The shown picture (null when none).
    const QImage& Picture() const { return FPicture; }
    // The shown picture as a JPEG file's bytes, empty when none is shown.
    QByteArray JPEGImage() const;
    bool Scanning() const;

    // Lets the user choose the scanner from those SANE finds now.
    void SelectScanner();
    // Scans a page into the window; returns at once, the picture follows.
    void ScanImage();
    // Prints the picture after the print dialog ("No image to print" without one).
    void PrintImage(QPageLayout::Orientation AOrientation);
    // Prints the picture on APrinter, scaled to the page and centred; false when there is
    // nothing to print or the printer cannot start.
    bool PrintOn(QPrinter& APrinter, QPageLayout::Orientation AOrientation) const;
    void CopyToClipboard();
    void ClearImage();
    // While a page is being scanned, Cancel stops the scan; otherwise it closes the window.
    void reject() override;

    QPushButton* btnScanningOptions;
    QPushButton* btnCopyToClipboard;
    QPushButton* btnClearImage;
    QPushButton* btnSaveImage;
    QPushButton* btnCancel;
    QMenu* pmScanningOptions;
    QAction* miSelectScanner;
    QAction* miScanImage;
    QAction* miPrintPortrait;
    QAction* miPrintLandscape;
    QAction* miCenter;
    QAction* miBestFit;
    QComboBox* cbResolution;
    QComboBox* cbMode;
    QComboBox* cbSource;
    QProgressBar* pbScan;
    TVqPictureBox* imgScannedImage;

private:
    // Whether SANE works and finds a scanner; says "TWAIN is not installed." when not.
    bool scannersAvailable();
    const TVqScannerInfo* currentScanner() const;
    void useScanner(int AIndex);
    bool openDevice();
    void setPicture(const QImage& AImage);
    void loadSettings();
    void applySetting(TVqScanSetting ASetting, QComboBox* ABox);
    void updateCaption();
    void updateActions();

    TVqSane FSane;
    QList<TVqScannerInfo> FScanners;
    int FSelectedSource = 0; // into FScanners; -1 after the user cancelled the choice
    std::unique_ptr<TVqSaneDevice> FDevice;
    QImage FPicture;
};

// The quality of the JPEG picture handed to the caller.
constexpr int ScanJpegQuality = 90;

// Shows the window modally over AParent (the factory the attachments frame opens it through):
// the picture saved as a JPEG file in AFolder, or an empty result when the user cancelled.
TVqWindowResult ShowScanImage(QWidget* AParent, const QString& AFolder);
