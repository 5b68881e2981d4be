/*
 * Drives one GStreamer pipeline at a time, which either appends sound input to an existing wave
 * file or plays a wave file back. Each start first calls Stop, puts the new pipeline in FPipeline,
 * sets FMode and FFile, and then calls Started, which waits for the state change and releases
 * everything on failure. Poll reads end-of-stream and error messages from the bus. End is reached
 * from Stop, from the destructor or after an error; it drains a recording, releases the pipeline
 * and brings the wave header's sizes up to date.
 */
#include "VqAudioPipeline.h"

#include "VqGStreamer.h"
#include "VqWaveFile.h"

#include <QUrl>
#include <gst/gst.h>

namespace {
// Long enough for a device to open or a file to be read for the first time.
constexpr GstClockTime StateTimeout = 5 * GST_SECOND;

// The elements that the recording description and playbin depend on; Unavailable checks for them
// in this order, before any extra ones.
const QStringList& UsedElements() {
    static const QStringList Elements = {"autoaudiosrc", "audioconvert", "audioresample",
                                         "capsfilter",   "filesink",     "playbin",
                                         "wavparse",     "autoaudiosink"};
    return Elements;
}

// Forces the converted stream into the file's own layout so that the appended samples match the
// header, e.g. 16-bit stereo at 44100 Hz gives
// format=S16LE,layout=interleaved,rate=44100,channels=2.
QString RawCaps(const TVqWaveFormat& AFormat) {
    // Wave files keep 8-bit samples unsigned and wider ones signed, all little-endian.
    const QString sample = AFormat.BitsPerSample == 8
                               ? QStringLiteral("U8")
                               : QStringLiteral("S%1LE").arg(AFormat.BitsPerSample);
    return QStringLiteral("audio/x-raw,format=%1,layout=interleaved,rate=%2,channels=%3")
        .arg(sample)
        .arg(AFormat.SampleRate)
        .arg(AFormat.Channels);
}

} // namespace

TVqAudioPipeline::~TVqAudioPipeline() {
    Stop();
}

// The init error is reported first; after it, the first element missing in list order. Each
// factory that is found is released again right away.
QString TVqAudioPipeline::Unavailable(const QStringList& AExtraElements) {
    const QString error = GStreamerInitError();
    if (!error.isEmpty())
        return error;
    for (const QString& name : UsedElements() + AExtraElements) {
        GstElementFactory* factory = gst_element_factory_find(name.toUtf8().constData());
        if (!factory)
            return QStringLiteral("The GStreamer element %1 is not installed.").arg(name);
        gst_object_unref(factory);
    }
    return {};
}

QString TVqAudioPipeline::SourceDescription() {
    const QString source = qEnvironmentVariable("PAWN_AUDIO_SOURCE");
    return source.isEmpty() ? QStringLiteral("autoaudiosrc") : source;
}

// The file's format and length are read before anything is built, so a file that cannot be read as
// wave fails with no pipeline.
bool TVqAudioPipeline::StartRecording(const QString& AWaveFile) {
    Stop();
    const QString error = GStreamerInitError();
    if (!error.isEmpty())
        return Fail(error);
    const std::optional<TVqWaveInfo> info = ReadWaveInfo(AWaveFile);
    if (!info)
        return Fail(QStringLiteral("%1 is not a wave file.").arg(AWaveFile));
    // The samples go straight behind those already in the file: its "data" chunk is the last.
    const QString description =
        QStringLiteral("%1 ! audioconvert ! audioresample ! %2 ! filesink name=file append=true")
            .arg(SourceDescription(), RawCaps(info->Format));
    QString text;
    FPipeline = GStreamerPipeline(description, text);
    if (!FPipeline) {
        Release();
        return Fail(text);
    }
    // Setting the location on the element keeps the path out of the launch syntax; the reference
    // returned by gst_bin_get_by_name is released just after.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(FPipeline), "file");
    g_object_set(sink, "location", AWaveFile.toUtf8().constData(), nullptr);
    gst_object_unref(sink);
    FMode = TMode::Recording;
    FFile = AWaveFile;
    // E.g. a file already holding 12 s gives 12000, and PositionMs then reports 12000 plus the
    // time recorded by this pipeline.
    FRecordedBeforeMs = info->DurationMs();
    gst_element_set_state(FPipeline, GST_STATE_PLAYING);
    return Started();
}

bool TVqAudioPipeline::StartPlaying(const QString& AWaveFile, qint64 AFromMs) {
    Stop();
    const QString error = GStreamerInitError();
    if (!error.isEmpty())
        return Fail(error);
    FPipeline = gst_element_factory_make("playbin", "player");
    if (!FPipeline)
        return Fail(QStringLiteral("The GStreamer element playbin is not installed."));
    // playbin is created with a floating reference; sinking it makes the single unref in Release
    // the last one.
    gst_object_ref_sink(FPipeline);
    const QByteArray uri = QUrl::fromLocalFile(AWaveFile).toEncoded();
    g_object_set(FPipeline, "uri", uri.constData(), nullptr);
    FMode = TMode::Playing;
    FFile = AWaveFile;
    // Seeking needs the file opened and its first samples read: pause first.
    gst_element_set_state(FPipeline, GST_STATE_PAUSED);
    if (!Started())
        return false;
    if (AFromMs > 0)
        Seek(AFromMs);
    gst_element_set_state(FPipeline, GST_STATE_PLAYING);
    return true;
}

void TVqAudioPipeline::Pause() {
    if (Playing())
        gst_element_set_state(FPipeline, GST_STATE_PAUSED);
}

void TVqAudioPipeline::Resume() {
    if (Playing())
        gst_element_set_state(FPipeline, GST_STATE_PLAYING);
}

// The time is in nanoseconds, so 1500 ms becomes 1500 * GST_MSECOND. FLUSH drops queued data so
// that output jumps at once, and ACCURATE lands on the exact position.
void TVqAudioPipeline::Seek(qint64 AMs) {
    if (!Playing())
        return;
    gst_element_seek_simple(FPipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            AMs * GST_MSECOND);
    // The position is read right after a seek: wait for it to be done.
    gst_element_get_state(FPipeline, nullptr, nullptr, StateTimeout);
}

void TVqAudioPipeline::Stop() {
    End(true);
}

void TVqAudioPipeline::End(bool ADrain) {
    if (FMode == TMode::Idle)
        return;
    const bool recording = Recording();
    if (recording && ADrain) {
        // The end of stream lets every sample on its way reach the file before it is closed.
        gst_element_send_event(FPipeline, gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(FPipeline);
        // Waits at most StateTimeout for the end of stream or an error; if neither comes, the
        // pipeline is torn down anyway.
        if (GstMessage* message = gst_bus_timed_pop_filtered(
                bus, StateTimeout, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
            gst_message_unref(message);
        gst_object_unref(bus);
    }
    Release();
    // Recording() was read before Release reset FMode. The header is rewritten only once the
    // pipeline is in NULL state and the sink has closed the file; a failure goes to FError only.
    if (recording && !FixWaveSizes(FFile))
        FError = QStringLiteral("The header of %1 could not be written.").arg(FFile);
}

// A failed query or a negative position counts as 0. With no pipeline, FMode is Idle, so the
// result is 0.
qint64 TVqAudioPipeline::PositionMs() const {
    gint64 position = 0;
    if (FPipeline && !gst_element_query_position(FPipeline, GST_FORMAT_TIME, &position))
        position = 0;
    const qint64 played = qMax<qint64>(position, 0) / GST_MSECOND;
    return Recording() ? FRecordedBeforeMs + played : played;
}

// Takes at most one end-of-stream or error message per call, without blocking. End of stream
// leaves the pipeline in place; an error releases it without draining.
TVqAudioPipeline::TEvent TVqAudioPipeline::Poll() {
    if (!FPipeline)
        return TEvent::None;
    GstBus* bus = gst_element_get_bus(FPipeline);
    GstMessage* message =
        gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    if (!message)
        return TEvent::None;
    const bool error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    if (error)
        FError = GStreamerErrorText(message);
    gst_message_unref(message);
    if (!error)
        return TEvent::EndOfStream;
    // After an error nothing more flows: keep what reached the file.
    End(false);
    return TEvent::Error;
}

bool TVqAudioPipeline::Fail(const QString& AText) {
    FError = AText;
    return false;
}

// Any result other than failure counts as started, including a change still pending after the
// timeout. On failure the text comes from the first error on the bus, or a generic one, and the
// pipeline is released.
bool TVqAudioPipeline::Started() {
    if (gst_element_get_state(FPipeline, nullptr, nullptr, StateTimeout) !=
        GST_STATE_CHANGE_FAILURE)
        return true;
    GstBus* bus = gst_element_get_bus(FPipeline);
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    const QString text = message ? GStreamerErrorText(message)
                                 : QStringLiteral("The sound device could not be opened.");
    if (message)
        gst_message_unref(message);
    Release();
    return Fail(text);
}

// Going to NULL state first stops the streaming threads and closes devices and files before the
// last reference is dropped.
void TVqAudioPipeline::Release() {
    if (FPipeline) {
        gst_element_set_state(FPipeline, GST_STATE_NULL);
        gst_object_unref(FPipeline);
        FPipeline = nullptr;
    }
    FMode = TMode::Idle;
}
