#include "JpegPicture.h"
#include "ModalDriver.h"
#include "ScriptedPrompts.h"
#include "fmVideoFrameCapture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Capture settings kept in memory, counting how often they are saved.
struct TMemorySettings : TVqVideoSettingsStorage {
    int Saves = 0;
    void Load() override {}
    void Save() override { ++Saves; }
};

const QString Malfunction = QStringLiteral("Camera is malfunctioning or is not connected.");
const QString NothingToSave = QStringLiteral("There is no video image to save.");

// SMPTE bars: along the top, grey on the left and blue on the right, which shows how a frame
// was turned.
constexpr const char* Bars = "videotestsrc is-live=true pattern=smpte ! "
                             "video/x-raw,width=320,height=240,framerate=25/1";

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

class VideoCapture : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("PAWN_VIDEO_SOURCE"); }

    TScriptedPrompts FPrompts;
};

TEST_F(VideoCapture, FreezesTurnsAndGoesLiveAgain) {
    qputenv("PAWN_VIDEO_SOURCE", Bars);
    TfrmVideoFrameCapture window;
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
    qputenv("PAWN_VIDEO_SOURCE", Bars);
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
    EXPECT_EQ(settings.Saves, 1);
    EXPECT_TRUE(ShowVideoFrameCapture(nullptr, folder.path(), settings).File.isEmpty());
    EXPECT_TRUE(ShowVideoFrameCapture(nullptr, folder.path(), settings).File.isEmpty());
    EXPECT_EQ(settings.Saves, 1);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(FPrompts.Texts().isEmpty()) << FPrompts.Texts().join('\n').toStdString();
}

TEST_F(VideoCapture, CameraWithoutPicturesIsReportedAndNothingSaved) {
    // A source that fails at once, and one that never delivers a frame.
    for (const char* source : {"filesrc location=/nonexistent/video ! jpegdec",
                               "videotestsrc is-live=true ! valve drop=true"}) {
        SCOPED_TRACE(source);
        qputenv("PAWN_VIDEO_SOURCE", source);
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

// A network camera sending MJPEG over HTTP from its own thread, as the window waits for the first
// frame on the test's. It asks for the user name and password first.
class TMjpegCamera {
public:
    TMjpegCamera() : FThread([this] { Serve(); }) { FPort = FPortPromise.get_future().get(); }
    ~TMjpegCamera() {
        FStop = true;
        FThread.join();
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/video").arg(FPort); }
    bool Authorized() const { return FAuthorized; }

private:
    void Serve() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        FPortPromise.set_value(server.serverPort());
        const QByteArray jpeg = JpegPicture({160, 120}, Qt::blue);
        const QByteArray credentials = "Basic " + QByteArray("officer:s3cret").toBase64();
        while (!FStop) {
            if (!server.waitForNewConnection(50))
                continue;
            QTcpSocket* socket = server.nextPendingConnection();
            // The request with the credentials may come over the same connection.
            bool authorized = false;
            while (!FStop && !authorized) {
                QByteArray request;
                while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(1000))
                    request += socket->readAll();
                if (request.isEmpty())
                    break;
                authorized = request.contains("Authorization: " + credentials);
                if (!authorized) {
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                                  "realm=\"camera\"\r\nContent-Length: 0\r\n\r\n");
                    socket->waitForBytesWritten(1000);
                }
            }
            if (!authorized)
                continue;
            FAuthorized = true;
            socket->write("HTTP/1.1 200 OK\r\n"
                          "Content-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n");
            while (!FStop && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                              QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n");
                socket->waitForBytesWritten(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        }
    }

    std::promise<quint16> FPortPromise;
    quint16 FPort = 0;
    std::atomic<bool> FStop = false;
    std::atomic<bool> FAuthorized = false;
    std::thread FThread;
};

TEST_F(VideoCapture, ShowsNetworkCameraWithCredentials) {
    TMjpegCamera camera;
    TfrmVideoFrameCapture window(
        nullptr, {camera.Url(), QStringLiteral("officer"), QStringLiteral("s3cret")});
    window.show();
    const QImage picture = Frozen(window);
    EXPECT_TRUE(camera.Authorized());
    ASSERT_EQ(picture.size(), QSize(160, 120));
    EXPECT_TRUE(Blue(picture.pixel(80, 60)));
    EXPECT_TRUE(FPrompts.Texts().isEmpty()) << FPrompts.Texts().join('\n').toStdString();
}

TEST_F(VideoCapture, UnreachableOrUnsupportedAddressIsReportedWithinTheTimeOut) {
    // Accepts connections but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:%1/video").arg(silent.serverPort()),
        QStringLiteral("http://127.0.0.1:%1/video").arg(closedPort),
        QStringLiteral("rtsp://127.0.0.1:%1/stream").arg(closedPort),
        QStringLiteral("ftp://127.0.0.1/video"),
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        FPrompts.Clear();
        QElapsedTimer clock;
        clock.start();
        TfrmVideoFrameCapture window(nullptr, {url, {}, {}});
        window.show();
        EXPECT_LT(clock.elapsed(), TVqVideoPipeline::TimeoutMs + 1000);
        EXPECT_EQ(FPrompts.Texts(), QStringList(Malfunction));
        EXPECT_FALSE(window.actFreeze->isEnabled());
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
