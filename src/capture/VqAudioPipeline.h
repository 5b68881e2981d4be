#pragma once

#include <QString>
#include <QStringList>

typedef struct _GstElement GstElement;

// Records into and plays back a wave file through GStreamer. GStreamer works in threads of its
// own; they reach the caller only through the pipeline's bus, which Poll reads on the caller's
// thread, so no callback ever runs outside it.
class TVqAudioPipeline {
public:
    enum class TEvent { None, EndOfStream, Error };

    TVqAudioPipeline() = default;
    ~TVqAudioPipeline();
    TVqAudioPipeline(const TVqAudioPipeline&) = delete;
    TVqAudioPipeline& operator=(const TVqAudioPipeline&) = delete;

    // Why recording and playback cannot work here (GStreamer does not start, or one of the
    // elements they use, or of AExtraElements, is not installed); empty when they can.
    static QString Unavailable(const QStringList& AExtraElements = {});
    // What is recorded from: the GStreamer pipeline fragment in PAWN_AUDIO_SOURCE (for example
    // "audiotestsrc is-live=true") when set, else the default sound input.
    static QString SourceDescription();

    // Appends what the source delivers to the samples of the wave file AWaveFile, whose "data"
    // chunk must be its last, in the file's own format; Stop brings the header up to date.
    bool StartRecording(const QString& AWaveFile);
    // Plays AWaveFile from AFromMs on.
    bool StartPlaying(const QString& AWaveFile, qint64 AFromMs);
    void Pause();
    void Resume();
    void Seek(qint64 AMs);
    // Ends recording (the file's header then counts all its samples) or playback.
    void Stop();

    bool Recording() const { return FMode == TMode::Recording; }
    bool Playing() const { return FMode == TMode::Playing; }
    // While playing, the position played; while recording, the length recorded so far.
    qint64 PositionMs() const;
    // The next end of the clip or error reported by GStreamer; an error ends recording or playback.
    TEvent Poll();
    // What went wrong in the last failed start or reported error.
    const QString& ErrorText() const { return FError; }

private:
    enum class TMode { Idle, Recording, Playing };

    // Ends recording or playback; ADrain lets the samples under way reach the file first.
    void End(bool ADrain);
    bool Fail(const QString& AText);
    bool Started();
    void Release();

    TMode FMode = TMode::Idle;
    GstElement* FPipeline = nullptr;
    QString FFile;
    qint64 FRecordedBeforeMs = 0;
    QString FError;
};
