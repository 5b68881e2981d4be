#include "CameraSite.h"
#include "MjpegCamera.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "TestCameras.h"
#include "UserInput.h"
#include "VqVideoSettings.h"
#include "fmVideoCaptureConfig.h"
#include "fmVideoFrameCapture.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>

namespace {
const QString Malfunction = QStringLiteral("Camera is malfunctioning or is not connected.");

// Capture settings kept in memory.
struct TMemorySettings : TVqVideoSettingsStorage {
    void Load() override {}
    void Save() override {}
};

// The clerk's cameras beside an attached desk camera (SMPTE bars through a colour balance).
class IPCameraCapture : public TCameraSite {
protected:
    void SetUp() override {
        TCameraSite::SetUp();
        AddTestCamera(QStringLiteral("Desk Camera"), RawTestCamera);
    }
    void TearDown() override { RemoveAllTestCameras(); }

    // Points the camera AName at AUrl with the test camera's credentials, sealed as the
    // configuration window stores them.
    void PointCamera(const QString& AName, const QString& AUrl) {
        TVqIPCameraSettings cameras(Site.Db(), Clerk, KeyFile());
        cameras.UpdateCameraInfo(AName, AUrl, QStringLiteral("officer"), QStringLiteral("s3cret"));
        cameras.CommitChanges();
    }

    int StoredAngle(const QString& AName) {
        return Scalar("SELECT RotationAngle FROM CfgIPCamera WHERE CameraName = :n", {AName})
            .toInt();
    }

    // The frozen picture; empty when the camera gives none.
    static QImage Frozen(TfrmVideoFrameCapture& AWindow) {
        QTest::qWait(200);
        AWindow.actFreeze->trigger();
        return AWindow.Picture();
    }
};

// A network camera is shown with its user name and password, turned as the agency keeps it; its
// turn is every workstation's at once, while an attached camera's stays with this workstation.
TEST_F(IPCameraCapture, NetworkCameraTurnIsTheAgencysAndAnAttachedOnesTheWorkstations) {
    TMjpegCamera camera;
    PointCamera("Lobby", camera.Url());
    Site.Db().ExecSQL("UPDATE CfgIPCamera SET RotationAngle = 180 WHERE CameraName = 'Lobby'");
    {
        TVqVideoSettingsSharedIni saved;
        saved.Load();
        saved.VideoDeviceName = "Lobby";
        saved.RotationAngle = 0;
        saved.Save();
    }
    TVqVideoSettingsSharedIni settings;
    TVqIPCameraSettings cameras(Site.Db(), Clerk, KeyFile());
    TfrmVideoFrameCapture window(nullptr, &cameras);
    window.SetSettingsStorage(&settings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.RotationAngle(), 180);
    const QImage picture = Frozen(window);
    EXPECT_TRUE(camera.Authorized());
    ASSERT_EQ(picture.size(), QSize(160, 120));
    EXPECT_EQ(qBlue(picture.pixel(80, 60)), 255);
    window.actLive->trigger();
    EXPECT_FALSE(window.actVideoFormat->isEnabled());
    EXPECT_FALSE(window.actVideoDisplay->isVisible());
    window.actVideoCardInfo->trigger();
    EXPECT_EQ(Scripted.Texts(), QStringList{"IP Camera: Lobby"});

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(window.RotationAngle(), 270);
    EXPECT_EQ(StoredAngle("Lobby"), 270);

    // Ctrl+V: the desk camera, chosen from the keyboard, turned as this workstation keeps it.
    TModalDriver driver;
    driver.Then([](QWidget* AConfig) {
        auto* devices = TModalDriver::Find<QComboBox>(AConfig, "cbxVideoDevice");
        ASSERT_EQ(devices->currentText(), "Lobby");
        devices->setFocus();
        QTest::keyClick(devices, Qt::Key_Home);
        QTest::qWait(150);
        EXPECT_EQ(TModalDriver::Find<QComboBox>(AConfig, "cbxVideoSize")->currentText(), "640x480");
        QTest::keyClick(devices, Qt::Key_Return);
    });
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(window.VideoDeviceName(), "Desk Camera");
    EXPECT_EQ(window.RotationAngle(), 0);
    EXPECT_TRUE(window.actVideoFormat->isEnabled());
    EXPECT_TRUE(window.actVideoDisplay->isVisible());
    EXPECT_EQ(Frozen(window).size(), QSize(640, 480));
    window.actLive->trigger();
    // Off screen nothing gives the window back when the configuration window closes.
    UserInput::Activate(&window);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(StoredAngle("Lobby"), 270);
    window.hide();

    TVqVideoSettingsSharedIni kept;
    kept.Load();
    EXPECT_EQ(kept.RotationAngle, 90);
    EXPECT_EQ(kept.VideoDeviceName, "Desk Camera");
    EXPECT_EQ(kept.VideoSizeName, "640x480");
    EXPECT_EQ(Scripted.Texts(), QStringList{"IP Camera: Lobby"});
}

TEST_F(IPCameraCapture, UnreachableOrUnsupportedAddressIsReportedWithinTheTimeOut) {
    // Accepts connections but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    // The last could only have been stored around the program.
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:%1/video").arg(silent.serverPort()),
        QStringLiteral("http://127.0.0.1:%1/video").arg(closedPort),
        QStringLiteral("rtsp://127.0.0.1:%1/stream").arg(closedPort),
        QStringLiteral("ftp://127.0.0.1/video"),
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        Site.Db().ExecSQL("UPDATE CfgIPCamera SET CameraURL = :u WHERE CameraName = 'Door'", {url});
        Scripted.Clear();
        TMemorySettings settings;
        settings.VideoDeviceName = QStringLiteral("Door");
        TVqIPCameraSettings cameras(Site.Db(), Clerk, KeyFile());
        QElapsedTimer clock;
        clock.start();
        TfrmVideoFrameCapture window(nullptr, &cameras);
        window.SetSettingsStorage(&settings);
        window.show();
        EXPECT_LT(clock.elapsed(), TVqVideoPipeline::TimeoutMs + 1000);
        EXPECT_EQ(Scripted.Texts(), QStringList(Malfunction));
        EXPECT_FALSE(window.actFreeze->isEnabled());
        EXPECT_TRUE(Frozen(window).isNull());
    }
}

// An attached camera named like a network camera hides the network camera, said once; when the
// attached camera leaves, the network camera is offered again.
TEST_F(IPCameraCapture, ANetworkCameraNamedLikeAnAttachedOneWaitsUntilItLeaves) {
    AddTestCamera(QStringLiteral("GARAGE"), JpegTestCamera);
    TMemorySettings settings;
    TVqIPCameraSettings cameras(Site.Db(), Clerk, KeyFile());
    TfrmVideoFrameCapture window(nullptr, &cameras);
    window.SetSettingsStorage(&settings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(Scripted.Texts(),
              QStringList{"A name conflict has been found between a camera connected to the "
                          "computer and an IP Camera named [Garage]. Please rename the IP Camera "
                          "to make it available for use."});
    const QString add = TfrmVideoCaptureConfig::AddIPCameraEntry;
    EXPECT_EQ(window.frmConfig->VideoDevices(),
              QStringList({"Desk Camera", "Door", "GARAGE", "Lobby", add}));
    RemoveTestCamera(QStringLiteral("GARAGE"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.frmConfig->VideoDevices().contains(QStringLiteral("Garage")); }, 3000));
    EXPECT_EQ(window.frmConfig->VideoDevices(),
              QStringList({"Desk Camera", "Door", "Garage", "Lobby", add}));
    EXPECT_EQ(Scripted.Texts().size(), 1);
}
} // namespace
