#include "VqVideoPipeline.h"

#include "VqGStreamer.h"

#include <QDeadlineTimer>
#include <QUrl>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace {
// How long Start waits for the sink at a time between looks at the bus.
constexpr GstClockTime FrameWait = 50 * GST_MSECOND;

// Frames end as QImage::Format_RGB32, whose bytes in memory depend on the machine.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* FrameFormat = "BGRx";
#else
constexpr const char* FrameFormat = "xRGB";
#endif

// Only the newest frame matters: older ones are dropped rather than queued behind it.
QString FrameTail() {
    return QStringLiteral("videoconvert name=convert ! video/x-raw,format=%1 ! "
                          "appsink name=frames max-buffers=1 drop=true sync=false")
        .arg(QLatin1String(FrameFormat));
}

// The element of the first camera GStreamer's device monitor finds, or nothing.
GstElement* FirstCameraElement() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    GstElement* element =
        devices ? gst_device_create_element(GST_DEVICE(devices->data), nullptr) : nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return element;
}
} // namespace

TVqVideoPipeline::~TVqVideoPipeline() {
    Release();
}

bool TVqVideoPipeline::UrlSupported(const QString& AUrl) {
    const QUrl url(AUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("rtsp"));
}

bool TVqVideoPipeline::Start(const TVqVideoSource& ASource) {
    Stop();
    const QString error = GStreamerInitError();
    if (!error.isEmpty())
        return Fail(error);
    if (!Build(ASource))
        return false;
    if (gst_element_set_state(FPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE &&
        !TakeError()) {
        Release();
        return Fail(QStringLiteral("The camera could not be opened."));
    }
    // Opening is synchronous: the caller learns at once whether the camera works.
    const QDeadlineTimer deadline(TimeoutMs);
    while (FPipeline && !deadline.hasExpired()) {
        if (TakeError())
            return false;
        if (TakeFrame(FrameWait))
            return true;
    }
    Release();
    return Fail(QStringLiteral("The camera delivered no picture."));
}

bool TVqVideoPipeline::Build(const TVqVideoSource& ASource) {
    const QString scheme = QUrl(ASource.Url.trimmed()).scheme().toLower();
    const bool network = !ASource.Url.isEmpty();
    if (network && !UrlSupported(ASource.Url))
        return Fail(QStringLiteral("%1 is no http, https or rtsp address.").arg(ASource.Url));
    const QString source = qEnvironmentVariable("PAWN_VIDEO_SOURCE");
    GstElement* camera = network || !source.isEmpty() ? nullptr : FirstCameraElement();
    QString description;
    if (scheme == QLatin1String("rtsp"))
        description = QStringLiteral("rtspsrc name=net latency=0 ! decodebin ! ");
    else if (network)
        // Network cameras send MJPEG as a multipart stream of JPEG pictures.
        description = QStringLiteral(
            "souphttpsrc name=net is-live=true timeout=2 ! multipartdemux ! jpegdec ! ");
    else if (!camera)
        description =
            (source.isEmpty() ? QStringLiteral("v4l2src") : source) + QStringLiteral(" ! ");
    description += FrameTail();

    QString text;
    FPipeline = GStreamerPipeline(description, text);
    if (!FPipeline) {
        if (camera)
            gst_object_unref(camera);
        Release();
        return Fail(text);
    }
    if (camera) {
        GstElement* convert = gst_bin_get_by_name(GST_BIN(FPipeline), "convert");
        gst_bin_add(GST_BIN(FPipeline), camera);
        const bool linked = gst_element_link(camera, convert);
        gst_object_unref(convert);
        if (!linked) {
            Release();
            return Fail(QStringLiteral("The camera's video cannot be shown."));
        }
    }
    if (network) {
        GstElement* net = gst_bin_get_by_name(GST_BIN(FPipeline), "net");
        g_object_set(net, "location", ASource.Url.trimmed().toUtf8().constData(), nullptr);
        if (!ASource.UserName.isEmpty())
            g_object_set(net, "user-id", ASource.UserName.toUtf8().constData(), "user-pw",
                         ASource.Password.toUtf8().constData(), nullptr);
        gst_object_unref(net);
    }
    FSink = gst_bin_get_by_name(GST_BIN(FPipeline), "frames");
    FError.clear();
    FPaused = false;
    FSinceFrame.start();
    return true;
}

void TVqVideoPipeline::Stop() {
    Release();
}

void TVqVideoPipeline::Pause() {
    if (FPipeline && !FPaused) {
        gst_element_set_state(FPipeline, GST_STATE_PAUSED);
        FPaused = true;
    }
}

void TVqVideoPipeline::Resume() {
    if (FPipeline && FPaused) {
        gst_element_set_state(FPipeline, GST_STATE_PLAYING);
        FPaused = false;
        // A camera gets the whole time-out again to deliver after a pause.
        FSinceFrame.restart();
    }
}

bool TVqVideoPipeline::Poll() {
    if (!FPipeline || TakeError())
        return false;
    return TakeFrame(0);
}

bool TVqVideoPipeline::Working() const {
    return FPipeline && (FPaused || FSinceFrame.elapsed() < TimeoutMs);
}

bool TVqVideoPipeline::Fail(const QString& AText) {
    FError = AText;
    return false;
}

bool TVqVideoPipeline::TakeFrame(qint64 AWaitNs) {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(FSink), AWaitNs);
    if (!sample)
        return false;
    GstVideoInfo info;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const bool mapped = gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
                        gst_buffer_map(buffer, &map, GST_MAP_READ);
    if (mapped) {
        // The buffer goes back to GStreamer: the image keeps a copy.
        FFrame = QImage(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                        GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32)
                     .copy();
        gst_buffer_unmap(buffer, &map);
        FSinceFrame.restart();
    }
    gst_sample_unref(sample);
    return mapped;
}

bool TVqVideoPipeline::TakeError() {
    GstBus* bus = gst_element_get_bus(FPipeline);
    GstMessage* message =
        gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    gst_object_unref(bus);
    if (!message)
        return false;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        FError = GStreamerErrorText(message);
    } else {
        FError = QStringLiteral("The video ended.");
    }
    gst_message_unref(message);
    Release();
    return true;
}

void TVqVideoPipeline::Release() {
    if (FSink) {
        gst_object_unref(FSink);
        FSink = nullptr;
    }
    if (FPipeline) {
        gst_element_set_state(FPipeline, GST_STATE_NULL);
        gst_object_unref(FPipeline);
        FPipeline = nullptr;
    }
    FPaused = false;
}
