#include "CameraSite.h"
#include "QtPrinters.h"
#include "ShortcutClashes.h"
#include "fmVideoCaptureConfig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QString Add = QStringLiteral("<Add IP Camera>");

// The configuration window over the clerk's cameras, shown as the capture window shows it: the
// attached devices handed over first.
class VideoCaptureConfig : public TCameraSite {
protected:
    // After the cameras are in the table.
    void SetUp() override {
        TCameraSite::SetUp();
        FCameras = std::make_unique<TVqIPCameraSettings>(Site.Db(), Clerk, KeyFile());
        FWindow = std::make_unique<TfrmVideoCaptureConfig>(*FCameras);
    }

    void Open(const QString& ADevices) {
        Window().SetVideoDevicesText(ADevices);
        Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }

    // Moves through the device list with a key, as a clerk would, and waits for the panels to
    // follow.
    void Key(Qt::Key AKey, int ATimes = 1) {
        for (int i = 0; i < ATimes; ++i)
            QTest::keyClick(Window().cbxVideoDevice, AKey);
        QTest::qWait(150);
    }

    void Type(QLineEdit* ABox, const QString& AText) {
        ABox->selectAll();
        QTest::keyClicks(ABox, AText);
    }

    bool CameraPanelShown() {
        return Window().pnlIPCamera->isVisibleTo(&Window()) &&
               !Window().pnlVideoDevice->isVisibleTo(&Window());
    }

    std::unique_ptr<TVqIPCameraSettings> FCameras;
    std::unique_ptr<TfrmVideoCaptureConfig> FWindow;
    TVqIPCameraSettings& Cameras() { return *FCameras; }
    TfrmVideoCaptureConfig& Window() { return *FWindow; }
};

TEST_F(VideoCaptureConfig, ListsDevicesWithCamerasAndTheChosenOnesPanel) {
    QList<int> reported;
    Window().SetOnVideoDeviceChanged([&](int AIndex) {
        reported.append(AIndex);
        // The capture window fills the lists of the device chosen.
        Window().SetVideoInputs({});
        Window().SetVideoSizes({"320x240", "640x480"});
        Window().SetVideoSubtypes({"YUY2", "MJPG"});
        Window().SetVideoSize(1);
    });
    // An attached device named like a camera hides the camera, reported once.
    Open("USB Camera\r\nLOBBY\r\n");
    Open("USB Camera\r\nLOBBY\r\n");
    EXPECT_EQ(Scripted.Texts(),
              QStringList{"A name conflict has been found between a camera connected to the "
                          "computer and an IP Camera named [Lobby]. Please rename the IP Camera to "
                          "make it available for use."});
    EXPECT_EQ(Window().VideoDevices(), QStringList({"Door", "Garage", "LOBBY", "USB Camera", Add}));

    // Nothing chosen before: the first entry, a camera, with its values.
    EXPECT_EQ(Window().DeviceName(), "Door");
    EXPECT_EQ(Window().VideoDevice(), 0);
    EXPECT_TRUE(Window().IsIpCamera());
    EXPECT_TRUE(CameraPanelShown());
    EXPECT_EQ(Window().edtIPCameraURL->text(), "rtsp://cam/Door");
    EXPECT_EQ(Window().edtIPCameraPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Window().edtIPCameraURL->maxLength(), 100);
    EXPECT_EQ(Window().edtIPCameraUserName->maxLength(), 25);
    EXPECT_EQ(Window().edtIPCameraPassword->maxLength(), 15);
    const int cameraHeight = Window().height();

    // Down to the attached device: its lists, each usable only when it has entries.
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_Down, 3);
    EXPECT_EQ(reported, QList<int>{3});
    EXPECT_EQ(Window().DeviceName(), "USB Camera");
    EXPECT_FALSE(Window().IsIpCamera());
    EXPECT_FALSE(CameraPanelShown());
    EXPECT_FALSE(Window().cbxVideoInput->isEnabled());
    EXPECT_TRUE(Window().cbxVideoSize->isEnabled());
    EXPECT_EQ(Window().VideoSize(), 1);
    EXPECT_EQ(Window().VideoSubtypes(), QStringList({"YUY2", "MJPG"}));
    // The window's height follows the panel.
    EXPECT_EQ(Window().height(), Window().sizeHint().height());
    EXPECT_NE(Window().height(), cameraHeight);

    // The device leaves: the entry before it is taken, as it was the last one.
    Window().SetVideoDevicesText("LOBBY\n");
    EXPECT_EQ(Window().cbxVideoDevice->currentText(), "LOBBY");
    // The device named like the camera leaves too: the camera is listed again once freed.
    Cameras().RemoveIgnoredCamera("LOBBY");
    Cameras().GetCameras();
    Window().SetVideoDevicesText("");
    EXPECT_EQ(Window().VideoDevices(), QStringList({"Door", "Garage", "Lobby", Add}));

    // An agency without cameras or devices: one empty line before the add entry.
    Site.Db().ExecSQL("DELETE FROM CfgIPCamera");
    Cameras().GetCameras();
    Window().SetVideoDevicesText("");
    EXPECT_EQ(Window().VideoDevices(), QStringList({"", Add}));
}

TEST_F(VideoCaptureConfig, CamerasAddedEditedAndDeletedAreWrittenOnOkOnly) {
    Open("USB Camera\n");
    const QStringList before = Rows();
    Window().cbxVideoDevice->setFocus();

    // A name in the list, in other letters, is refused and asked again.
    Scripted.Answer(QStringLiteral("garage"));
    Scripted.Answer(QStringLiteral("Yard"));
    Key(Qt::Key_End);
    EXPECT_EQ(Scripted.Texts(), QStringList({"Enter a name for the new IP camera",
                                             TVqIPCameraSettings::CameraExistsMessage,
                                             "Enter a name for the new IP camera"}));
    EXPECT_EQ(Scripted.Shown().first().Title, "Enter Camera Name");
    EXPECT_EQ(Window().DeviceName(), "Yard");
    EXPECT_EQ(Window().cbxVideoDevice->currentText(), "Yard");
    EXPECT_TRUE(CameraPanelShown());
    EXPECT_TRUE(Window().edtIPCameraURL->text().isEmpty());
    EXPECT_TRUE(Window().edtIPCameraURL->hasFocus());
    Type(Window().edtIPCameraURL, "http://yard/video");
    Type(Window().edtIPCameraUserName, "cam");
    Type(Window().edtIPCameraPassword, "secret");

    // Another camera edited; what was typed for the first stays with it.
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_Home);
    EXPECT_EQ(Window().edtIPCameraURL->text(), "rtsp://cam/Door");
    Type(Window().edtIPCameraURL, "rtsp://door/2");

    // Deleting asks; No keeps the camera, Yes takes it out and selects what took its place.
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_Down);
    ASSERT_EQ(Window().DeviceName(), "Garage");
    Scripted.Clear();
    Scripted.Answer(TVqAnswer::No);
    Window().btnDeleteIPCamera->click();
    EXPECT_EQ(Window().DeviceName(), "Garage");
    Scripted.Answer(TVqAnswer::Yes);
    Window().btnDeleteIPCamera->click();
    EXPECT_EQ(Scripted.Texts(),
              QStringList(2, "Are you sure you want to remove this camera from the list?"));
    EXPECT_EQ(Window().VideoDevices(), QStringList({"Door", "Lobby", "USB Camera", "Yard", Add}));
    EXPECT_EQ(Window().DeviceName(), "Lobby");

    // Added and deleted again before OK: never written.
    Scripted.Answer(QStringLiteral("Temp"));
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_End);
    ASSERT_EQ(Window().DeviceName(), "Temp");
    Scripted.Answer(TVqAnswer::Yes);
    Window().btnDeleteIPCamera->click();
    // A cancelled name goes back to the device chosen before.
    Scripted.Answer(QVariant());
    Key(Qt::Key_End);
    EXPECT_NE(Window().cbxVideoDevice->currentText(), Add);
    Window().cbxVideoDevice->setCurrentIndex(Window().VideoDevices().indexOf("Yard"));
    QTest::qWait(150);
    EXPECT_EQ(Rows(), before);

    QTest::keyClick(Window().cbxVideoDevice, Qt::Key_Return);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Window().DeviceName(), "Yard");
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
    EXPECT_EQ(rows[0], "Door|rtsp://door/2|||" + Vpd);
    EXPECT_TRUE(rows[1].startsWith("Harbor|"));
    EXPECT_EQ(rows[2], "Lobby|rtsp://cam/Lobby|||" + Vpd);
    EXPECT_TRUE(rows[3].startsWith("Yard|http://yard/video|cam|"));
    EXPECT_FALSE(rows[3].contains("secret"));
    TVqIPCameraSettings reader(Site.Db(), Clerk, KeyFile());
    EXPECT_EQ(reader.GetPassword(reader.GetIndexByName("Yard")), "secret");
}

TEST_F(VideoCaptureConfig, CancelDropsEveryChangeAndTheChoice) {
    Open("USB Camera\n");
    Window().SetDeviceName("Lobby");
    Window().hide();
    Window().show();
    const QStringList before = Rows();
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_Home);
    Type(Window().edtIPCameraURL, "rtsp://door/9");
    Scripted.Answer(TVqAnswer::Yes);
    Window().btnDeleteIPCamera->click();
    Scripted.Answer(QStringLiteral("Temp"));
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_End);
    QTest::keyClick(&Window(), Qt::Key_Escape);

    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Window().DeviceName(), "Lobby");
    EXPECT_EQ(Window().VideoDevices(), QStringList({"Door", "Garage", "Lobby", "USB Camera", Add}));
    EXPECT_EQ(Cameras().GetURL(Cameras().GetIndexByName("Door")), "rtsp://cam/Door");
}

TEST_F(VideoCaptureConfig, ABadAddressOrANameTakenMeanwhileKeepsTheWindowOpen) {
    Open("");
    const QStringList before = Rows();
    Type(Window().edtIPCameraURL, "ftp://door/video");
    // Neither another entry nor OK takes it.
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_Down);
    EXPECT_EQ(Window().DeviceName(), "Door");
    EXPECT_EQ(Window().cbxVideoDevice->currentText(), "Door");
    Window().btnOK->click();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Scripted.Texts(), QStringList(2, TVqIPCameraSettings::BadURLMessage));
    Type(Window().edtIPCameraURL, "https://door/video");

    Scripted.Answer(QStringLiteral("Yard"));
    Window().cbxVideoDevice->setFocus();
    Key(Qt::Key_End);
    auto other = Site.Connect();
    other->ExecSQL("INSERT INTO CfgIPCamera (CameraName, AgencyFKey, UniqueKey) VALUES ('YARD', "
                   ":a, :k)",
                   {Vpd, NewUniqueKey()});
    const QStringList taken = Rows();
    Scripted.Clear();
    Window().btnOK->click();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Scripted.Texts(), QStringList{TVqIPCameraSettings::CameraExistsMessage});
    EXPECT_EQ(Rows(), taken);
    EXPECT_NE(Rows(), before);
}

TEST_F(VideoCaptureConfig, KeysAreBoundOnce) {
    EXPECT_EQ(ShortcutClashes::Clashes(&Window()), QStringList());
}

TEST_F(VideoCaptureConfig, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    Open("USB Camera\n");
    Type(Window().edtIPCameraPassword, "s3cret");
    EXPECT_TRUE(Window().grab().save(folder + "/camera-configuration.png"));
}
} // namespace
