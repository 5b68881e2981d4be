#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QString>

typedef struct _GstElement GstElement;
class TVqVideoDevices;

// Where the video comes from: an attached camera when Url is empty, else a network camera. Every
// member starts empty, so a source is written naming only what it sets ({.Url = ...}).
struct TVqVideoSource {
    QString Url{};
    QString UserName{};
    QString Password{};
    // The attached camera by name (the first one when empty or not attached), its video input,
    // and the size ("640x480") and subtype asked of it; empty ones leave the choice to the
    // camera.
    QString DeviceName{};
    QString Input{};
    QString Size{};
    QString Subtype{};
};

// A picture setting of the camera, such as brightness, in the camera's own units.
struct TVqVideoControl {
    QString Name;
    int Min = 0;
    int Max = 0;
    int Value = 0;
};

// Live video through GStreamer, its frames taken as images. GStreamer's threads reach the caller
// only through the pipeline's bus and its frame sink, both read on the caller's thread.
class TVqVideoPipeline {
public:
    // How long a camera may take to deliver a frame before it counts as not working.
    static constexpr int TimeoutMs = 2000;

    TVqVideoPipeline() = default;
    ~TVqVideoPipeline();
    TVqVideoPipeline(const TVqVideoPipeline&) = delete;
    TVqVideoPipeline& operator=(const TVqVideoPipeline&) = delete;

    // Whether AUrl names a network camera that can be shown: http and https (MJPEG) or rtsp.
    static bool UrlSupported(const QString& AUrl);
    // Opens ASource and waits for its first frame; false (with ErrorText) when none arrives
    // within the time-out or the pipeline fails. An attached camera is one of ACameras, which
    // must be watching.
    bool Start(const TVqVideoSource& ASource, const TVqVideoDevices& ACameras);
    void Stop();
    void Pause();
    void Resume();

    // Takes the newest frame delivered and any error reported; true when the frame is new.
    bool Poll();
    // Started, without error, and a frame delivered within the time-out.
    bool Working() const;
    const QImage& Frame() const { return FFrame; }
    const QString& ErrorText() const { return FError; }
    // The size of the video as delivered.
    int Width() const { return FFrame.width(); }
    int Height() const { return FFrame.height(); }

    // The picture settings of the running video; empty when the camera has none.
    QList<TVqVideoControl> Controls() const;
    // Sets the control named AName, within its range, at once.
    void SetControl(const QString& AName, int AValue);

private:
    bool Fail(const QString& AText);
    // Builds the pipeline for ASource, its frames ending in the sink named "frames".
    bool Build(const TVqVideoSource& ASource, const TVqVideoDevices& ACameras);
    bool TakeFrame(qint64 AWaitNs);
    bool TakeError();
    void Release();

    GstElement* FPipeline = nullptr;
    GstElement* FSink = nullptr;
    QImage FFrame;
    QString FError;
    bool FPaused = false;
    // Since the last frame, or since the video was resumed.
    QElapsedTimer FSinceFrame;
};
