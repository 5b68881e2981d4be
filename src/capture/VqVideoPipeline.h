#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>

typedef struct _GstElement GstElement;

// Where the video comes from: an attached camera when Url is empty, else a network camera.
struct TVqVideoSource {
    QString Url;
    QString UserName;
    QString Password;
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
    // within the time-out or the pipeline fails.
    bool Start(const TVqVideoSource& ASource);
    void Stop();
    void Pause();
    void Resume();

    // Takes the newest frame delivered and any error reported; true when the frame is new.
    bool Poll();
    // Started, without error, and a frame delivered within the time-out.
    bool Working() const;
    const QImage& Frame() const { return FFrame; }
    const QString& ErrorText() const { return FError; }

private:
    bool Fail(const QString& AText);
    // Builds the pipeline for ASource, its frames ending in the sink named "frames".
    bool Build(const TVqVideoSource& ASource);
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
