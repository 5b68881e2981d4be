#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;
class QTimer;

// A scanner SANE knows of.
struct TVqScannerInfo {
    QString Name; // what opens it
    QString Vendor;
    QString Model;
};

// SANE for the life of the object: sane_init when created, sane_exit when destroyed. Devices
// opened meanwhile must be closed before it goes.
class TVqSane {
public:
    TVqSane();
    ~TVqSane();
    TVqSane(const TVqSane&) = delete;
    TVqSane& operator=(const TVqSane&) = delete;

    // Whether sane_init succeeded (a broken or missing installation fails here).
    bool Initialised() const { return FInitialised; }
    // The scanners SANE finds now, local and on the network; empty when it cannot list them.
    QList<TVqScannerInfo> Scanners() const;

private:
    bool FInitialised = false;
};

// The settings a user chooses before a scan, as far as the device offers them.
enum class TVqScanSetting { Resolution, Mode, Source };

// How a scanner delivers its picture, as SANE describes a frame.
struct TVqFrameLayout {
    bool Color = false; // three samples a pixel (red, green, blue), else one (gray)
    int Depth = 8;      // bits a sample: 1 (line art, 1 is black), 8 or 16 (machine byte order)
    int PixelsPerLine = 0;
    int BytesPerLine = 0;
};

// The picture in AData, as many whole lines as it holds (a hand scanner does not tell the height
// beforehand). Null for a layout this program cannot read (colour line art).
QImage FrameImage(const TVqFrameLayout& ALayout, const QByteArray& AData);

// An open scanner: its settings, and scanning one page at a time without blocking the caller.
// Data is read when SANE's select descriptor says it is there; a backend without one is read in
// small steps from the event loop.
class TVqSaneDevice : public QObject {
    Q_OBJECT
public:
    // The device of that name, or nullptr when SANE cannot open it.
    static std::unique_ptr<TVqSaneDevice> Open(const QString& AName);
    ~TVqSaneDevice() override;

    // The values the device offers for ASetting, empty when it cannot be chosen; resolutions in
    // dots per inch.
    QStringList Choices(TVqScanSetting ASetting) const;
    QString Value(TVqScanSetting ASetting) const;
    // False when the device refuses AValue.
    bool SetValue(TVqScanSetting ASetting, const QString& AValue);

    // Starts a page: Scanned or Failed follows (Failed at once when it cannot start). Only the
    // first page is read: a feeder is stopped after it.
    void Start();
    // Stops a running scan; neither Scanned nor Failed follows.
    void Cancel();
    bool Scanning() const { return FScanning; }

signals:
    void Progress(int APercent);
    void Scanned(const QImage& AImage);
    void Failed(const QString& AMessage);

private:
    explicit TVqSaneDevice(void* AHandle);
    int optionIndex(TVqScanSetting ASetting) const;
    void read();
    void finish();
    void stop();
    void fail(const QString& AMessage);

    void* FHandle;
    bool FScanning = false;
    bool FNonBlocking = false;
    TVqFrameLayout FLayout;
    qint64 FExpected = 0; // bytes of the page, 0 when the height is not known
    QByteArray FData;
    QSocketNotifier* FNotifier = nullptr; // per scan: each may bring its own descriptor
    QTimer* FTimer;
};
