#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

typedef struct _GstElement GstElement;

// An attached camera as GStreamer's device monitor reports it. Every member starts empty, so an
// entry is written naming only what it sets.
struct TVqVideoDeviceInfo {
    // The display name the device monitor gives.
    QString Name{};
    // The video inputs of a V4L2 device; empty for others.
    QStringList Inputs{};
    // "640x480" texts, distinct, smallest area first.
    QStringList Sizes{};
    // Distinct, in the order the device lists them: a raw format ("YUY2", "NV12"), "MJPG" for
    // JPEG pictures, or a compressed type ("H264").
    QStringList Subtypes{};
    // What opening the device needs: its caps as text, and its device node (empty when none).
    QString Caps{};
    QString Path{};
};

// The position of the device named exactly AName in ADevices; -1 when it is not there.
int VideoDeviceIndex(const QList<TVqVideoDeviceInfo>& ADevices, const QString& AName);

// The attached cameras, by name, kept up to date as cameras arrive and leave. Everything runs on
// the caller's thread: arrivals and removals wait on the device monitor's bus until Poll.
class TVqVideoDevices {
public:
    struct TChange {
        bool Added = false;
        QString Name;
    };

    TVqVideoDevices();
    ~TVqVideoDevices();
    TVqVideoDevices(const TVqVideoDevices&) = delete;
    TVqVideoDevices& operator=(const TVqVideoDevices&) = delete;

    // Starts watching the attached cameras and lists them at once; ErrorText says why the list
    // stays empty when GStreamer does not run.
    void Start();
    void Stop();
    // In the device monitor's order.
    const QList<TVqVideoDeviceInfo>& Devices() const { return FDevices; }
    QStringList Names() const;
    int IndexOf(const QString& AName) const { return VideoDeviceIndex(FDevices, AName); }
    // The arrivals and removals since the last call, in the order they happened, with the
    // device list brought up to date.
    QList<TChange> Poll();
    const QString& ErrorText() const { return FError; }

    // A fresh source element for the watched camera at AIndex of Devices, owned by the caller;
    // nullptr outside the list. Cameras are opened only from what is watched: probing again
    // while a monitor watches may upset the device providers' watching.
    GstElement* CreateElement(int AIndex) const;

    // The caps that ask ADevice for ASize ("640x480") in ASubtype, as text; when the device does
    // not offer that size in that subtype the size wins and the subtype is left free. Empty
    // (nothing asked) when neither is given or the device offers neither.
    static QString FormatCaps(const TVqVideoDeviceInfo& ADevice, const QString& ASize,
                              const QString& ASubtype);
    // Switches the V4L2 device at APath to its video input named AInput, before it streams;
    // false when it has no such input.
    static bool SelectInput(const QString& APath, const QString& AInput);

private:
    struct TMonitor;

    std::unique_ptr<TMonitor> FMonitor;
    QList<TVqVideoDeviceInfo> FDevices;
    QString FError;
};
