#include "TestCameras.h"
#include "VqVideoDevices.h"
#include "VqVideoPipeline.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Added by each VideoDevices fixture, in this order, so they head the device list as Raw then
// Jpeg.
const QString Raw = QStringLiteral("Raw Camera");
const QString Jpeg = QStringLiteral("Jpeg Camera");

// The cameras attached now, watched as a window watches them.
TVqVideoDevices& Watched(TVqVideoDevices& ADevices) {
    ADevices.Start();
    return ADevices;
}

// Raw bars with controls, then JPEG pictures, attached for each test.
class VideoDevices : public ::testing::Test {
protected:
    VideoDevices() {
        AddTestCamera(Raw, RawTestCamera);
        AddTestCamera(Jpeg, JpegTestCamera);
    }
    ~VideoDevices() override { RemoveAllTestCameras(); }
};

QStringList Names(const QList<TVqVideoDeviceInfo>& ADevices) {
    QStringList names;
    for (const TVqVideoDeviceInfo& device : ADevices)
        names.append(device.Name);
    return names;
}

// "+Name" for an arrival, "-Name" for a removal.
QStringList Described(const QList<TVqVideoDevices::TChange>& AChanges) {
    QStringList changes;
    for (const TVqVideoDevices::TChange& change : AChanges)
        changes.append((change.Added ? QLatin1Char('+') : QLatin1Char('-')) + change.Name);
    return changes;
}

QStringList Described(const QList<TVqVideoControl>& AControls) {
    QStringList controls;
    for (const TVqVideoControl& control : AControls)
        controls.append(QStringLiteral("%1 %2..%3 = %4")
                            .arg(control.Name)
                            .arg(control.Min)
                            .arg(control.Max)
                            .arg(control.Value));
    return controls;
}

// If the control is missing, it records a failure and returns 0 so the test can go on to its other
// checks.
int ValueOf(const TVqVideoPipeline& AVideo, const QString& AName) {
    for (const TVqVideoControl& control : AVideo.Controls())
        if (control.Name == AName)
            return control.Value;
    ADD_FAILURE() << "no control " << AName.toStdString();
    return 0;
}

// Takes frames until ADone holds for the newest, for as long as the camera may take to deliver.
bool FrameUntil(TVqVideoPipeline& AVideo, const std::function<bool(const QImage&)>& ADone) {
    // Frame is checked only when Poll returns true. The first try happens even if the deadline has
    // already passed, and tries are 20 ms apart.
    const QDeadlineTimer deadline(TVqVideoPipeline::TimeoutMs);
    do {
        if (AVideo.Poll() && ADone(AVideo.Frame()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!deadline.hasExpired());
    return false;
}

// The mean grey of a grid of points across AFrame.
double Lightness(const QImage& AFrame) {
    double sum = 0;
    int count = 0;
    // Ten steps each way, starting half a step in. For 640x480 that gives y = 24, 72 … 456 and x =
    // 32, 96 … 608, so 100 points.
    for (int y = AFrame.height() / 20; y < AFrame.height(); y += AFrame.height() / 10)
        for (int x = AFrame.width() / 20; x < AFrame.width(); x += AFrame.width() / 10, ++count)
            sum += qGray(AFrame.pixel(x, y));
    // An empty frame samples no points and yields 0.
    return count ? sum / count : 0;
}

TEST_F(VideoDevices, CamerasAreListedWithTheirSizesAndSubtypes) {
    AddTestCamera(QStringLiteral("Range Camera"), QStringLiteral("videotestsrc is-live=true"),
                  QStringLiteral("video/x-raw,format=NV12,width=[100,700],height=[100,500]; "
                                 "video/x-raw,format={GRAY8,NV12},width=1920,height=1080"));
    AddTestCamera(QStringLiteral("H264 Camera"), QStringLiteral("videotestsrc is-live=true"),
                  QStringLiteral("video/x-h264,width=1280,height=720"));
    struct TExpected {
        QString Name;
        QStringList Sizes;
        QStringList Subtypes;
    };
    // The range camera keeps the common sizes inside 100–700 by 100–500 (160x120, 320x240,
    // 640x480) plus its fixed 1920x1080. Its subtypes follow the order of its caps.
    const TExpected expected[] = {
        // Listed largest first, in YUY2 then I420.
        {Raw, {"320x240", "640x480"}, {"YUY2", "I420"}},
        {Jpeg, {"320x240", "640x480"}, {"MJPG"}},
        // A range offers the common sizes that fall in it.
        {"Range Camera", {"160x120", "320x240", "640x480", "1920x1080"}, {"NV12", "GRAY8"}},
        {"H264 Camera", {"1280x720"}, {"H264"}},
    };
    TVqVideoDevices cameras;
    const QList<TVqVideoDeviceInfo> devices = Watched(cameras).Devices();
    // Cameras really attached to this computer come after the test cameras.
    ASSERT_GE(devices.size(), 4);
    // Only the first four are checked, since real devices may follow.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].Name.toStdString());
        EXPECT_EQ(devices[i].Name, expected[i].Name);
        EXPECT_EQ(devices[i].Sizes, expected[i].Sizes);
        EXPECT_EQ(devices[i].Subtypes, expected[i].Subtypes);
        EXPECT_TRUE(devices[i].Inputs.isEmpty());
    }
}

TEST_F(VideoDevices, ArrivalsAndRemovalsAreSeenThroughPoll) {
    TVqVideoDevices devices;
    devices.Start();
    EXPECT_TRUE(devices.ErrorText().isEmpty());
    EXPECT_EQ(devices.Names().mid(0, 2), QStringList({Raw, Jpeg}));
    // The cameras listed at the start do not arrive again.
    EXPECT_TRUE(devices.Poll().isEmpty());

    // An arrival is appended after the cameras already known, so it takes index 2.
    AddTestCamera(QStringLiteral("Late Camera"), JpegTestCamera);
    EXPECT_EQ(Described(devices.Poll()), QStringList("+Late Camera"));
    const int late = devices.IndexOf(QStringLiteral("Late Camera"));
    ASSERT_EQ(late, 2);
    EXPECT_EQ(devices.Devices()[late].Sizes, QStringList({"320x240", "640x480"}));
    EXPECT_TRUE(devices.Poll().isEmpty());

    RemoveTestCamera(Raw);
    RemoveTestCamera(QStringLiteral("Late Camera"));
    // Both removals come back from a single Poll, in the order they happened, and the remaining
    // camera moves down to index 0.
    EXPECT_EQ(Described(devices.Poll()), QStringList({"-" + Raw, "-Late Camera"}));
    EXPECT_EQ(devices.IndexOf(Raw), -1);
    EXPECT_EQ(devices.IndexOf(Jpeg), 0);
    EXPECT_EQ(Names(devices.Devices()), devices.Names());

    // While stopped, the list is empty and arrivals are not reported, even by a later Poll.
    devices.Stop();
    EXPECT_TRUE(devices.Devices().isEmpty());
    AddTestCamera(QStringLiteral("Unwatched Camera"), RawTestCamera);
    EXPECT_TRUE(devices.Poll().isEmpty());
    // Watching again lists what is attached now.
    devices.Start();
    EXPECT_EQ(devices.Names().mid(0, 2), QStringList({Jpeg, "Unwatched Camera"}));
}

TEST_F(VideoDevices, NoElementIsMadeForACameraNotAttached) {
    TVqVideoDevices cameras;
    Watched(cameras);
    // An unknown name gives index -1; the next call tries one past the last device. Both must
    // yield no element.
    EXPECT_EQ(cameras.CreateElement(cameras.IndexOf(QStringLiteral("No Such Camera"))), nullptr);
    EXPECT_EQ(cameras.CreateElement(int(cameras.Devices().size())), nullptr);
    RemoveTestCamera(Jpeg);
    cameras.Poll();
    // Once Poll has seen the removal, the name maps to -1 again.
    EXPECT_EQ(cameras.CreateElement(cameras.IndexOf(Jpeg)), nullptr);
}

TEST_F(VideoDevices, TheCameraOpensAtTheSizeAndSubtypeAsked) {
    // Each size in one subtype only: which size arrives shows which subtype was taken.
    const QString mixed = QStringLiteral("Mixed Camera");
    // YUY2 exists only at 320x240 and I420 only at 640x480, so the delivered size shows which
    // subtype was opened.
    AddTestCamera(mixed, QStringLiteral("videotestsrc is-live=true"),
                  QStringLiteral("video/x-raw,format=YUY2,width=320,height=240; "
                                 "video/x-raw,format=I420,width=640,height=480"));
    struct TCase {
        QString Camera;
        QString Size;
        QString Subtype;
        QSize Delivered;
    };
    // An empty size lets the subtype pick the size. An empty subtype lets the size pick. When the
    // size is not offered in the asked subtype, the size is kept and the subtype is dropped.
    const TCase cases[] = {
        {Raw, "320x240", "YUY2", {320, 240}},
        {Raw, "640x480", "I420", {640, 480}},
        {Raw, "640x480", "", {640, 480}},
        // JPEG pictures are decoded.
        {Jpeg, "640x480", "MJPG", {640, 480}},
        {Jpeg, "320x240", "MJPG", {320, 240}},
        {mixed, "", "I420", {640, 480}},
        {mixed, "", "YUY2", {320, 240}},
        // A size not offered in the subtype asked wins over it.
        {mixed, "640x480", "YUY2", {640, 480}},
        {Jpeg, "640x480", "YUY2", {640, 480}},
        {Raw, "640x480", "MJPG", {640, 480}},
    };
    TVqVideoDevices cameras;
    Watched(cameras);
    for (const TCase& test : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(test.Camera, test.Size, test.Subtype).toStdString());
        TVqVideoPipeline video;
        ASSERT_TRUE(video.Start(
            {.DeviceName = test.Camera, .Size = test.Size, .Subtype = test.Subtype}, cameras))
            << video.ErrorText().toStdString();
        // The first frame is already available once Start returns true.
        EXPECT_EQ(video.Frame().size(), test.Delivered);
        EXPECT_EQ(QSize(video.Width(), video.Height()), test.Delivered);
    }
}

// Starts without test cameras.
class VideoDeviceChoice : public ::testing::Test {
protected:
    // Also clears test cameras left by other fixtures, so only the cameras each test adds are
    // present.
    VideoDeviceChoice() { RemoveAllTestCameras(); }
    ~VideoDeviceChoice() override { RemoveAllTestCameras(); }
};

TEST_F(VideoDeviceChoice, TheNamedCameraOpensElseTheFirst) {
    AddTestCamera(QStringLiteral("Blue Camera"),
                  QStringLiteral("videotestsrc is-live=true pattern=blue"),
                  QStringLiteral("video/x-raw"));
    AddTestCamera(QStringLiteral("Red Camera"),
                  QStringLiteral("videotestsrc is-live=true pattern=red"),
                  QStringLiteral("video/x-raw"));
    // Blue Camera was added first, so an empty or unknown name falls back to it.
    const std::pair<const char*, QRgb> cases[] = {
        {"Red Camera", qRgb(255, 0, 0)},
        {"Blue Camera", qRgb(0, 0, 255)},
        {"", qRgb(0, 0, 255)},
        {"No Such Camera", qRgb(0, 0, 255)},
    };
    TVqVideoDevices cameras;
    Watched(cameras);
    for (const auto& [name, colour] : cases) {
        SCOPED_TRACE(name);
        TVqVideoPipeline video;
        ASSERT_TRUE(video.Start({.DeviceName = QString::fromUtf8(name)}, cameras))
            << video.ErrorText().toStdString();
        const QRgb centre = video.Frame().pixel(video.Width() / 2, video.Height() / 2);
        // Only red and blue are compared, each within 40 of the pattern colour, which allows for
        // colour conversion.
        EXPECT_LT(std::abs(qRed(centre) - qRed(colour)), 40);
        EXPECT_LT(std::abs(qBlue(centre) - qBlue(colour)), 40);
    }
}

TEST_F(VideoDeviceChoice, NoCameraAttachedIsAnError) {
    TVqVideoDevices cameras;
    // Only test cameras can be removed here, so a real device makes the "none attached" case
    // unreachable.
    if (!Watched(cameras).Devices().isEmpty())
        GTEST_SKIP() << "a camera is attached to this computer";
    TVqVideoPipeline video;
    EXPECT_FALSE(video.Start({}, cameras));
    EXPECT_FALSE(video.ErrorText().isEmpty());
    EXPECT_FALSE(video.Working());
}

TEST_F(VideoDevices, ColourBalanceControlsAreListedAndChangeThePicture) {
    // What the colour balance itself says of its channels.
    const QList<TVqVideoControl> channels = ColourBalanceChannels("videobalance");
    ASSERT_FALSE(channels.isEmpty());

    TVqVideoDevices cameras;
    Watched(cameras);
    TVqVideoPipeline video;
    ASSERT_TRUE(video.Start({.DeviceName = Raw}, cameras)) << video.ErrorText().toStdString();
    // The raw test camera's picture passes through a GStreamer videobalance. Its controls
    // therefore match that element's channels exactly: name, range and current value.
    EXPECT_EQ(Described(video.Controls()), Described(channels));

    const auto brightness =
        std::find_if(channels.begin(), channels.end(), [](const auto& AChannel) {
            return AChannel.Name.contains(QLatin1String("brightness"), Qt::CaseInsensitive);
        });
    ASSERT_NE(brightness, channels.end());
    const double before = Lightness(video.Frame());
    video.SetControl(brightness->Name, brightness->Max);
    EXPECT_EQ(ValueOf(video, brightness->Name), brightness->Max);
    // Maximum brightness must raise the mean grey by more than 60. The test waits up to the
    // pipeline timeout for a frame that shows the change.
    EXPECT_TRUE(
        FrameUntil(video, [&](const QImage& AFrame) { return Lightness(AFrame) > before + 60; }))
        << before << " -> " << Lightness(video.Frame());

    TVqVideoPipeline jpeg;
    ASSERT_TRUE(jpeg.Start({.DeviceName = Jpeg}, cameras)) << jpeg.ErrorText().toStdString();
    // The JPEG camera's chain offers no colour balance, so no controls are listed.
    EXPECT_TRUE(jpeg.Controls().isEmpty());
}
} // namespace
