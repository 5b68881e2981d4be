#include "VqVideoPipeline.h"

#include "VqGStreamer.h"
#include "VqVideoDevices.h"

#include <QDeadlineTimer>
#include <QUrl>
#include <algorithm>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>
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
    return QStringLiteral("videoconvert ! video/x-raw,format=%1 ! "
                          "appsink name=frames max-buffers=1 drop=true sync=false")
        .arg(QLatin1String(FrameFormat));
}

// Puts the camera ADevice, whose element ACamera is (taken over), in front of APipeline's
// element "format", on the input and with the size and subtype ASource asks for.
bool AddCamera(GstElement* APipeline, const TVqVideoDeviceInfo& ADevice, GstElement* ACamera,
               const TVqVideoSource& ASource) {
    // The input is chosen before the camera streams: a V4L2 device cannot switch while it does.
    if (!ASource.Input.isEmpty() && ADevice.Inputs.contains(ASource.Input))
        TVqVideoDevices::SelectInput(ADevice.Path, ASource.Input);
    GstElement* camera = ACamera;
    if (!camera)
        return false;
    GstElement* format = gst_bin_get_by_name(GST_BIN(APipeline), "format");
    const QString caps = TVqVideoDevices::FormatCaps(ADevice, ASource.Size, ASource.Subtype);
    if (!caps.isEmpty()) {
        GstCaps* asked = gst_caps_from_string(caps.toUtf8().constData());
        g_object_set(format, "caps", asked, nullptr);
        gst_caps_unref(asked);
    }
    gst_bin_add(GST_BIN(APipeline), camera);
    const bool linked = gst_element_link(camera, format);
    gst_object_unref(format);
    gst_object_unref(camera);
    return linked;
}

// Calls AVisit with each channel of the colour balance in APipeline, if there is one.
template <class TVisit> void ForEachChannel(GstElement* APipeline, TVisit AVisit) {
    GstElement* element =
        APipeline ? gst_bin_get_by_interface(GST_BIN(APipeline), GST_TYPE_COLOR_BALANCE) : nullptr;
    if (!element)
        return;
    GstColorBalance* balance = GST_COLOR_BALANCE(element);
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next)
        AVisit(balance, GST_COLOR_BALANCE_CHANNEL(item->data));
    gst_object_unref(element);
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

bool TVqVideoPipeline::Start(const TVqVideoSource& ASource, const TVqVideoDevices& ACameras) {
    Stop();
    const QString error = GStreamerInitError();
    if (!error.isEmpty())
        return Fail(error);
    if (!Build(ASource, ACameras))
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

bool TVqVideoPipeline::Build(const TVqVideoSource& ASource, const TVqVideoDevices& ACameras) {
    const QString scheme = QUrl(ASource.Url.trimmed()).scheme().toLower();
    const bool network = !ASource.Url.isEmpty();
    if (network && !UrlSupported(ASource.Url))
        return Fail(QStringLiteral("%1 is no http, https or rtsp address.").arg(ASource.Url));
    const QList<TVqVideoDeviceInfo> cameras =
        network ? QList<TVqVideoDeviceInfo>() : ACameras.Devices();
    QString description;
    if (scheme == QLatin1String("rtsp"))
        description = QStringLiteral("rtspsrc name=net latency=0 ! decodebin ! ");
    else if (network)
        // Network cameras send MJPEG as a multipart stream of JPEG pictures.
        description = QStringLiteral(
            "souphttpsrc name=net is-live=true timeout=2 ! multipartdemux ! jpegdec ! ");
    else if (cameras.isEmpty())
        // With no camera attached, V4L2's own error says what is missing.
        description = QStringLiteral("v4l2src ! ");
    else
        // Compressed video (MJPG, H264) is decoded; raw video passes through.
        description = QStringLiteral("capsfilter name=format ! decodebin ! ");
    description += FrameTail();

    QString text;
    FPipeline = GStreamerPipeline(description, text);
    if (!FPipeline) {
        Release();
        return Fail(text);
    }
    if (!cameras.isEmpty()) {
        const int index = std::max(0, VideoDeviceIndex(cameras, ASource.DeviceName));
        if (!AddCamera(FPipeline, cameras[index], ACameras.CreateElement(index), ASource)) {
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

QList<TVqVideoControl> TVqVideoPipeline::Controls() const {
    QList<TVqVideoControl> controls;
    ForEachChannel(FPipeline, [&](GstColorBalance* ABalance, GstColorBalanceChannel* AChannel) {
        controls.append({QString::fromUtf8(AChannel->label), AChannel->min_value,
                         AChannel->max_value, gst_color_balance_get_value(ABalance, AChannel)});
    });
    return controls;
}

void TVqVideoPipeline::SetControl(const QString& AName, int AValue) {
    ForEachChannel(FPipeline, [&](GstColorBalance* ABalance, GstColorBalanceChannel* AChannel) {
        if (QString::fromUtf8(AChannel->label) == AName)
            gst_color_balance_set_value(
                ABalance, AChannel, std::clamp(AValue, AChannel->min_value, AChannel->max_value));
    });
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
