#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "ShortcutClashes.h"
#include "TestCameras.h"
#include "UserInput.h"
#include "fmVideoFormat.h"
#include "fmVideoFrameCapture.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Capture settings kept in memory, counting how often they are saved.
struct TMemorySettings : TVqVideoSettingsStorage {
    int Saves = 0;
    void Load() override {}
    void Save() override { ++Saves; }
};

const QString Malfunction = QStringLiteral("Camera is malfunctioning or is not connected.");
const QString NothingToSave = QStringLiteral("There is no video image to save.");

bool Grey(QRgb APixel) {
    return qRed(APixel) > 150 && qGreen(APixel) > 150 && qBlue(APixel) > 150;
}

bool Blue(QRgb APixel) {
    return qBlue(APixel) > 150 && qRed(APixel) < 60 && qGreen(APixel) < 60;
}

// The frozen picture, and the JPEG handed out decodes to the same size.
QImage Frozen(TfrmVideoFrameCapture& AWindow) {
    QTest::qWait(200);
    AWindow.actFreeze->trigger();
    EXPECT_TRUE(AWindow.actFreeze->isChecked());
    EXPECT_TRUE(AWindow.actSave->isEnabled());
    const QImage jpeg = QImage::fromData(AWindow.JPEGImage(), "JPEG");
    EXPECT_EQ(jpeg.size(), AWindow.Picture().size());
    return AWindow.Picture();
}

// The camera shows SMPTE bars at 320x240: along the top, grey on the left and blue on the
// right, which shows how a frame was turned.
class VideoCapture : public ::testing::Test {
protected:
    VideoCapture() { AddTestCamera(QStringLiteral("Desk Camera"), RawTestCamera); }
    ~VideoCapture() override { RemoveAllTestCameras(); }

    TScriptedPrompts FPrompts;
};

TEST_F(VideoCapture, FreezesTurnsAndGoesLiveAgain) {
    TfrmVideoFrameCapture window;
    window.SetRotationAngle(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QImage picture = Frozen(window);
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_TRUE(Grey(picture.pixel(20, 20)));
    EXPECT_TRUE(Blue(picture.pixel(300, 20)));

    // A quarter turn to the right brings the video back live, its top edge now on the right.
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(window.RotationAngle(), 90);
    EXPECT_TRUE(window.actLive->isChecked());
    EXPECT_FALSE(window.actSave->isEnabled());
    EXPECT_TRUE(window.Picture().isNull());
    picture = Frozen(window);
    ASSERT_EQ(picture.size(), QSize(240, 320));
    EXPECT_TRUE(Grey(picture.pixel(219, 20)));
    EXPECT_TRUE(Blue(picture.pixel(219, 300)));

    // Two to the left: the top edge on the left, read from the bottom.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window.RotationAngle(), 270);
    picture = Frozen(window);
    ASSERT_EQ(picture.size(), QSize(240, 320));
    EXPECT_TRUE(Grey(picture.pixel(20, 299)));
    EXPECT_TRUE(Blue(picture.pixel(20, 19)));

    // Live again: new frames reach the view.
    window.actLive->trigger();
    EXPECT_TRUE(window.actLive->isChecked());
    EXPECT_TRUE(window.Picture().isNull());
    EXPECT_TRUE(window.JPEGImage().isEmpty());
    EXPECT_TRUE(FPrompts.Texts().isEmpty()) << FPrompts.Texts().join('\n').toStdString();
}

TEST_F(VideoCapture, SavesTheFrozenFrameAsJpegFileOrNothingOnCancel) {
    QTemporaryDir folder;
    TModalDriver driver;
    driver
        .Then([](QWidget* AWindow) {
            auto* window = static_cast<TfrmVideoFrameCapture*>(AWindow);
            window->actRotateRight->trigger();
            Frozen(*window);
            window->actSave->trigger();
        })
        .Then([](QWidget* AWindow) { QTest::keyClick(AWindow, Qt::Key_Escape); })
        .Then([](QWidget* AWindow) {
            auto* window = static_cast<TfrmVideoFrameCapture*>(AWindow);
            // The camera kept the turn it was left with.
            EXPECT_EQ(window->RotationAngle(), 90);
            Frozen(*window);
            window->actCancel->trigger();
        });
    TMemorySettings settings;
    settings.RotationAngle = 0;
    const TVqWindowResult saved = ShowVideoFrameCapture(nullptr, folder.path(), settings);
    EXPECT_EQ(QFileInfo(saved.File).absolutePath(), folder.path());
    EXPECT_EQ(QImage(saved.File, "JPEG").size(), QSize(240, 320));
    EXPECT_EQ(settings.RotationAngle, 90);
    EXPECT_EQ(settings.VideoDeviceName, "Desk Camera");
    EXPECT_EQ(settings.Saves, 1);
    EXPECT_TRUE(ShowVideoFrameCapture(nullptr, folder.path(), settings).File.isEmpty());
    EXPECT_TRUE(ShowVideoFrameCapture(nullptr, folder.path(), settings).File.isEmpty());
    // The choices are kept each time the window closes, taken or not.
    EXPECT_EQ(settings.Saves, 3);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(FPrompts.Texts().isEmpty()) << FPrompts.Texts().join('\n').toStdString();
}

TEST_F(VideoCapture, CameraWithoutPicturesIsReportedAndNothingSaved) {
    // The only camera fails at once, or never delivers a frame.
    for (const TTestCamera& camera : {BrokenTestCamera, SilentTestCamera}) {
        SCOPED_TRACE(camera.Bin);
        RemoveAllTestCameras();
        AddTestCamera(QStringLiteral("Failing Camera"), camera);
        FPrompts.Clear();
        TModalDriver driver;
        driver.Then([](QWidget* AWindow) {
            auto* window = static_cast<TfrmVideoFrameCapture*>(AWindow);
            EXPECT_FALSE(window->actFreeze->isEnabled());
            window->actFreeze->trigger();
            EXPECT_TRUE(window->Picture().isNull());
            window->actSave->trigger();
        });
        QElapsedTimer clock;
        clock.start();
        TMemorySettings settings;
        EXPECT_TRUE(ShowVideoFrameCapture(nullptr, {}, settings).File.isEmpty());
        EXPECT_LT(clock.elapsed(), TVqVideoPipeline::TimeoutMs + 1500);
        EXPECT_EQ(FPrompts.Texts(), QStringList({Malfunction, NothingToSave}));
    }
}

// Two cameras; the saved one is chosen by name with its size and subtype, the menu's commands
// work from the keyboard, and a camera that leaves gives way to the one still attached.
TEST_F(VideoCapture, SavedCameraAndFormatAreChosenAndFollowTheDevices) {
    AddTestCamera(QStringLiteral("Door Camera"), JpegTestCamera);
    TMemorySettings settings;
    settings.RotationAngle = 0;
    settings.VideoDeviceName = QStringLiteral("Door Camera");
    settings.VideoSizeName = QStringLiteral("640x480");
    settings.VideoSubtypeName = QStringLiteral("MJPG");
    TfrmVideoFrameCapture window;
    window.SetSettingsStorage(&settings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.VideoDeviceName(), "Door Camera");
    EXPECT_EQ(Frozen(window).size(), QSize(640, 480));
    // Frozen: the configuration commands wait for the live video.
    EXPECT_FALSE(window.mnuConfig->isEnabled());
    EXPECT_FALSE(window.actVideoFormat->isEnabled());
    window.actLive->trigger();
    EXPECT_TRUE(window.mnuConfig->isEnabled());
    // No configuration window without the agency's cameras; no picture settings on this camera.
    EXPECT_FALSE(window.actVideoConfig->isEnabled());
    EXPECT_FALSE(window.actVideoDisplay->isVisible());

    window.actVideoCardInfo->trigger();
    EXPECT_EQ(FPrompts.Texts(), QStringList{"Door Camera"});
    FPrompts.Clear();
    QTest::mouseDClick(window.findChild<QWidget*>("pnlVideo"), Qt::LeftButton);
    EXPECT_EQ(FPrompts.Texts(), QStringList{"640x480"});
    FPrompts.Clear();

    // Video Format: a smaller size, chosen from the keyboard.
    TModalDriver driver;
    driver.Then([](QWidget* AWindow) {
        auto* size = TModalDriver::Find<QComboBox>(AWindow, "cbxSize");
        ASSERT_EQ(size->currentText(), "640x480");
        size->setFocus();
        QTest::keyClick(size, Qt::Key_Up);
        QTest::keyClick(AWindow, Qt::Key_Return);
    });
    window.actVideoFormat->trigger();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(window.VideoSizeName(), "320x240");
    EXPECT_EQ(Frozen(window).size(), QSize(320, 240));
    window.actLive->trigger();

    // The camera leaves: the video goes on from the desk camera, with its picture settings.
    RemoveTestCamera(QStringLiteral("Door Camera"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.actVideoDisplay->isVisible(); }, 3000));
    EXPECT_TRUE(window.actLive->isChecked());
    // The size chosen wins over the subtype this camera does not offer.
    EXPECT_EQ(Frozen(window).size(), QSize(320, 240));
    window.actLive->trigger();
    window.actVideoCardInfo->trigger();
    EXPECT_EQ(FPrompts.Texts(), QStringList{"Desk Camera"});
    window.hide();
    // The camera chosen is kept although it is away for now.
    EXPECT_EQ(settings.VideoDeviceName, "Door Camera");
    EXPECT_EQ(settings.VideoSizeName, "320x240");
    EXPECT_EQ(settings.VideoSubtypeName, "MJPG");
}

// A clerk freezes, goes live, freezes again and saves without the mouse.
TEST_F(VideoCapture, APictureIsTakenWithTheKeyboardAlone) {
    TMemorySettings settings;
    settings.RotationAngle = 0;
    TModalDriver driver;
    driver.Then([](QWidget* AWindow) {
        auto* window = static_cast<TfrmVideoFrameCapture*>(AWindow);
        QTest::qWait(200);
        UserInput::Press(window, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(window->actFreeze->isChecked());
        UserInput::Press(window, Qt::Key_L, Qt::AltModifier);
        EXPECT_TRUE(window->Picture().isNull());
        QTest::qWait(100);
        UserInput::Press(window, Qt::Key_F, Qt::AltModifier);
        UserInput::Press(window, Qt::Key_S, Qt::AltModifier);
        // Keys that did nothing leave the window open: close it so the test fails, not hangs.
        if (window->isVisible())
            window->reject();
    });
    QTemporaryDir folder;
    EXPECT_EQ(QImage(ShowVideoFrameCapture(nullptr, folder.path(), settings).File, "JPEG").size(),
              QSize(320, 240));
    EXPECT_EQ(driver.Pending(), 0);
}

TEST_F(VideoCapture, KeysAreBoundOnce) {
    TfrmVideoFrameCapture window;
    EXPECT_EQ(ShortcutClashes::Clashes(&window), QStringList());
}

TEST_F(VideoCapture, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    TfrmVideoFrameCapture window;
    window.SetRotationAngle(0);
    UserInput::Activate(&window);
    QTest::qWait(300);
    EXPECT_TRUE(window.grab().save(folder + "/camera-capture.png"));
}

TEST_F(VideoCapture, AnyTurnButAQuarterTurnReadsAsNinetyDegrees) {
    TfrmVideoFrameCapture window;
    const struct {
        int Set;
        int Read;
    } cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {45, 90}, {-90, 90}, {360, 90}};
    for (const auto& c : cases) {
        window.SetRotationAngle(c.Set);
        EXPECT_EQ(window.RotationAngle(), c.Read) << c.Set;
    }
}

TEST(VideoUrl, OnlyHttpHttpsAndRtspAddressesAreShown) {
    for (const char* url : {"http://cam.example/video.mjpg", "HTTPS://10.0.0.5:8443/mjpeg",
                            "rtsp://user@10.0.0.6:554/stream1"})
        EXPECT_TRUE(TVqVideoPipeline::UrlSupported(QLatin1String(url))) << url;
    for (const char* url : {"ftp://cam.example/video", "file:///dev/video0", "cam.example/video",
                            "http:///video", ""})
        EXPECT_FALSE(TVqVideoPipeline::UrlSupported(QLatin1String(url))) << url;
}
} // namespace
