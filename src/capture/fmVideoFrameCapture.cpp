/*
 * Runs the capture window. A frame timer polls the video pipeline and paints each new frame,
 * turned by the current angle, into a custom view, while a device timer watches for cameras being
 * attached or removed and refreshes the configuration window. Showing the window starts device
 * watching, loads the saved choices and starts the video; hiding it stops all of these and saves.
 * Freezing pauses the pipeline and keeps the turned frame in FPicture, which Save accepts and
 * ShowVideoFrameCapture writes as a JPEG file. FAttached holds the attached-device choice and
 * FSource what is actually played, so showing a network camera does not lose the attached
 * settings.
 */
#include "fmVideoFrameCapture.h"

#include "VqErrors.h"
#include "VqIPCameraSettings.h"
#include "VqPrompts.h"
#include "VqTempFolder.h"
#include "fmVideoCaptureConfig.h"
#include "fmVideoDisplay.h"
#include "fmVideoFormat.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// About 25 pictures a second: smooth enough for aiming a camera at an item.
constexpr int FrameInterval = 40;
// How often cameras plugged in or out are looked for.
constexpr int DeviceInterval = 500;
const char* const Malfunction = "Camera is malfunctioning or is not connected.";
const char* const NothingToSave = "There is no video image to save.";

QAction* NewAction(const QString& AText, const char* AName, QObject* AParent) {
    auto* action = new QAction(AText, AParent);
    action->setObjectName(QLatin1String(AName));
    return action;
}
} // namespace

// The video, or the frozen frame, stretched proportionally and centred.
class TVqVideoView : public QWidget {
public:
    explicit TVqVideoView(QWidget* AParent) : QWidget(AParent) {
        setObjectName(QStringLiteral("pnlVideo"));
        setMinimumSize(320, 240);
    }
    void SetImage(const QImage& AImage) {
        FImage = AImage;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (FImage.isNull())
            return;
        // The frame is scaled to fit the widget with its proportions kept: a 640x480 frame in an
        // 800x480 view stays 640x480, centred with black bars of 80 pixels on the left and right.
        QRect target(QPoint(), FImage.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, FImage);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        // The double-click handler is optional; without one the event is ignored.
        if (FOnDoubleClick)
            FOnDoubleClick();
    }

public:
    void SetOnDoubleClick(std::function<void()> AEvent) { FOnDoubleClick = std::move(AEvent); }

private:
    QImage FImage;
    std::function<void()> FOnDoubleClick;
};

TfrmVideoFrameCapture::TfrmVideoFrameCapture(QWidget* AParent, TVqIPCameraSettings* ACameras)
    : TKdvThemeForm(AParent), FCameras(ACameras) {
    setObjectName(QStringLiteral("frmVideoFrameCapture"));
    setWindowTitle(QStringLiteral("Capture Picture From Video"));

    actFreeze = NewAction(QStringLiteral("&Freeze Video Image"), "actFreeze", this);
    actLive = NewAction(QStringLiteral("&Live Video Image"), "actLive", this);
    // Exactly one of the two is shown pressed: the video is either frozen or live.
    auto* mode = new QActionGroup(this);
    for (QAction* action : {actFreeze, actLive}) {
        action->setCheckable(true);
        mode->addAction(action);
    }
    actLive->setChecked(true);
    actSave = NewAction(QStringLiteral("&Save Video Image"), "actSave", this);
    actCancel = NewAction(QStringLiteral("&Cancel Video Image"), "actCancel", this);
    // Tool buttons show no underlined letter: their keys are given here. Cancel is Esc, as Alt+C
    // opens the Config menu.
    actFreeze->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    actLive->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    actSave->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    actRotateRight = NewAction(QStringLiteral("Rotate &Right"), "actRotateRight", this);
    actRotateRight->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actRotateLeft = NewAction(QStringLiteral("Rotate &Left"), "actRotateLeft", this);
    actRotateLeft->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    actVideoConfig = NewAction(QStringLiteral("&Video Configuration..."), "actVideoConfig", this);
    actVideoConfig->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    actVideoFormat = NewAction(QStringLiteral("Video Format..."), "actVideoFormat", this);
    actVideoDisplay = NewAction(QStringLiteral("Video Display..."), "actVideoDisplay", this);
    actVideoCardInfo =
        NewAction(QStringLiteral("Display Video Card Information..."), "actVideoCardInfo", this);
    tmrFrames = new QTimer(this);
    tmrFrames->setObjectName(QStringLiteral("tmrFrames"));
    tmrFrames->setInterval(FrameInterval);
    tmrDevices = new QTimer(this);
    tmrDevices->setObjectName(QStringLiteral("tmrDevices"));
    tmrDevices->setInterval(DeviceInterval);

    auto* menus = new QMenuBar(this);
    mnuConfig = menus->addMenu(QStringLiteral("&Config"));
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    mnuConfig->addActions({actVideoConfig, actVideoFormat, actVideoDisplay, actVideoCardInfo});
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbrVideo"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({actFreeze, actLive, actSave, actCancel});
    tools->addSeparator();
    tools->addActions({actRotateLeft, actRotateRight});
    pnlVideo = new TVqVideoView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(tools);
    layout->addWidget(pnlVideo, 1);
    resize(820, 620);
    // The menu's commands keep their keys while the menu is closed.
    addActions(mnuConfig->actions());

    // Without network cameras no configuration window is made, so every later use of frmConfig is
    // guarded by a test of it or of FCameras.
    if (FCameras) {
        frmConfig = new TfrmVideoCaptureConfig(*FCameras, this);
        frmConfig->SetOnVideoDeviceChanged(
            [this](int AIndex) { FillLists(frmConfig->VideoDevices().value(AIndex)); });
    }
    // EnableConfig applies the same test again each time the video starts or a frame is frozen.
    actVideoConfig->setEnabled(frmConfig != nullptr);

    connect(actFreeze, &QAction::triggered, this, &TfrmVideoFrameCapture::FreezeClick);
    connect(actLive, &QAction::triggered, this, &TfrmVideoFrameCapture::LiveClick);
    connect(actSave, &QAction::triggered, this, &TfrmVideoFrameCapture::SaveClick);
    connect(actCancel, &QAction::triggered, this, &QDialog::reject);
    connect(actRotateRight, &QAction::triggered, this, [this] { Rotate(1); });
    connect(actRotateLeft, &QAction::triggered, this, [this] { Rotate(-1); });
    connect(actVideoConfig, &QAction::triggered, this, &TfrmVideoFrameCapture::VideoConfigClick);
    connect(actVideoFormat, &QAction::triggered, this, &TfrmVideoFrameCapture::VideoFormatClick);
    connect(actVideoDisplay, &QAction::triggered, this, [this] {
        // Each move of a slider shows at once in the live video behind the window.
        ShowVideoDisplay(this, FVideo);
    });
    connect(actVideoCardInfo, &QAction::triggered, this,
            &TfrmVideoFrameCapture::VideoCardInfoClick);
    connect(tmrFrames, &QTimer::timeout, this, &TfrmVideoFrameCapture::FrameTick);
    connect(tmrDevices, &QTimer::timeout, this, &TfrmVideoFrameCapture::DevicesTick);
    pnlVideo->SetOnDoubleClick([this] {
        // The size reported is the pipeline's current frame size, for example 640x480, not the
        // size of the view.
        Prompts().information(QStringLiteral("%1x%2").arg(FVideo.Width()).arg(FVideo.Height()));
    });
}

TfrmVideoFrameCapture::~TfrmVideoFrameCapture() = default;

QByteArray TfrmVideoFrameCapture::JPEGImage() const {
    QByteArray jpeg;
    if (FPicture.isNull())
        return jpeg;
    // A QBuffer over the array lets QImage::save encode straight into the bytes that are returned.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    FPicture.save(&buffer, "JPEG");
    return jpeg;
}

void TfrmVideoFrameCapture::SetRotationAngle(int AValue) {
    // For example, 360 and -90 both become 90, not 0 and 270.
    FRotationAngle = AValue == 0 || AValue == 180 || AValue == 270 ? AValue : 90;
}

void TfrmVideoFrameCapture::LoadSettings() {
    const QStringList attached = FDevices.Names();
    // value(0) gives an empty name when no camera is attached.
    QString name = attached.value(0);
    int angle = FRotationAngle;
    if (FStorage) {
        FStorage->Load();
        const QString saved = FStorage->VideoDeviceName;
        // A saved device that is not attached gives way to the first one; a network camera is
        // taken by its name.
        if (attached.contains(saved) || (FCameras && FCameras->GetIndexByName(saved) >= 0))
            name = saved;
        FAttached.Input = FStorage->VideoInputName;
        FAttached.Size = FStorage->VideoSizeName;
        FAttached.Subtype = FStorage->VideoSubtypeName;
        angle = FStorage->RotationAngle;
    }
    FDeviceName = name;
    // FAttached keeps an attached device even when a network camera is chosen: with devices A and
    // B attached and a network camera saved, FDeviceName takes the camera and FAttached.DeviceName
    // falls back to A.
    FAttached.DeviceName = attached.contains(name) ? name : attached.value(0);
    if (frmConfig) {
        // The name is handed to the configuration window before the device list, which may hide a
        // network camera named like an attached device, so the name and its kind are read back
        // from the window afterwards.
        frmConfig->SetDeviceName(FDeviceName);
        HandDevices();
        FDeviceName = frmConfig->DeviceName();
        FIpCamera = frmConfig->IsIpCamera();
    }
    SetRotationAngle(angle);
    // FSource starts as the attached choice and is replaced only when a network camera turns out
    // to be chosen.
    FSource = FAttached;
    if (FIpCamera)
        SetupIPCamera();
}

void TfrmVideoFrameCapture::SaveSettings() {
    try {
        // A network camera's turn is written even without a storage, and the storage's angle is
        // left as the attached device's, which VideoConfigClick brings back on a switch to an
        // attached device.
        if (FIpCamera)
            FCameras->UpdateRotationAngle(FDeviceName, FRotationAngle);
        if (!FStorage)
            return;
        if (!FIpCamera)
            FStorage->RotationAngle = FRotationAngle;
        FStorage->VideoDeviceName = FDeviceName;
        FStorage->VideoInputName = FAttached.Input;
        FStorage->VideoSizeName = FAttached.Size;
        FStorage->VideoSubtypeName = FAttached.Subtype;
        FStorage->Save();
    } catch (const EVqError& AError) {
        Prompts().error(AError.Message());
    }
}

void TfrmVideoFrameCapture::SetupIPCamera() {
    // A name that is not a known network camera leaves FIpCamera and FSource as they were.
    const int index = FCameras ? FCameras->GetIndexByName(FDeviceName) : -1;
    if (index < 0)
        return;
    FIpCamera = true;
    // FSource is cleared first so that no attached-device input, size or subtype carries over to
    // the network stream.
    FSource = TVqVideoSource();
    FSource.Url = FCameras->GetURL(index);
    FSource.UserName = FCameras->GetUserName(index);
    FSource.Password = FCameras->GetPassword(index);
    SetRotationAngle(FCameras->GetRotationAngle(index));
}

void TfrmVideoFrameCapture::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    // Shows from the window system, such as restoring from minimized, are skipped; devices are
    // started before LoadSettings because it reads the attached names from FDevices.
    if (AEvent->spontaneous())
        return;
    FDevices.Start();
    LoadSettings();
    StartVideo();
    tmrDevices->start();
}

void TfrmVideoFrameCapture::hideEvent(QHideEvent* AEvent) {
    if (!AEvent->spontaneous()) {
        // The timers stop first so that no tick polls the pipeline or the devices after they are
        // stopped; saving comes last.
        tmrFrames->stop();
        tmrDevices->stop();
        FVideo.Stop();
        FDevices.Stop();
        SaveSettings();
    }
    TKdvThemeForm::hideEvent(AEvent);
}

bool TfrmVideoFrameCapture::StartVideo() {
    // The window returns to live mode and drops any frozen frame before the camera is tried, so
    // even a failed start leaves the controls in their live state.
    actLive->setChecked(true);
    actFreeze->setEnabled(true);
    EnableConfig(true);
    FPicture = QImage();
    if (FVideo.Start(FSource, FDevices))
        pnlVideo->SetImage(Turned(FVideo.Frame()));
    // Picture settings are offered where the camera has them.
    actVideoDisplay->setVisible(!FIpCamera && !FVideo.Controls().isEmpty());
    // A camera that does not work stops here, with the error shown and the frame timer left
    // stopped.
    if (!CheckCamera())
        return false;
    tmrFrames->start();
    return true;
}

bool TfrmVideoFrameCapture::CheckCamera() {
    if (FVideo.Working())
        return true;
    // Freezing stays disabled until StartVideo enables it again.
    tmrFrames->stop();
    actFreeze->setEnabled(false);
    Prompts().error(QString::fromLatin1(Malfunction));
    return false;
}

void TfrmVideoFrameCapture::EnableConfig(bool AEnabled) {
    // While a frame is frozen the whole Config menu is disabled; Video Format is offered only for
    // attached devices, and Video Configuration only when the configuration window exists.
    mnuConfig->setEnabled(AEnabled);
    actVideoConfig->setEnabled(AEnabled && frmConfig);
    actVideoFormat->setEnabled(AEnabled && !FIpCamera);
    actVideoDisplay->setEnabled(AEnabled);
    actVideoCardInfo->setEnabled(AEnabled);
}

void TfrmVideoFrameCapture::FreezeClick() {
    // The newest frame is the one frozen.
    FVideo.Poll();
    // By the time triggered fires, the action group has already moved the check to Freeze, so a
    // failed camera presses Live again.
    if (!CheckCamera()) {
        actLive->setChecked(true);
        return;
    }
    tmrFrames->stop();
    actFreeze->setChecked(true);
    EnableConfig(false);
    FPicture = Turned(FVideo.Frame());
    actSave->setEnabled(true);
    // The pipeline is paused, not stopped, so that LiveClick can resume the same stream.
    FVideo.Pause();
    pnlVideo->SetImage(FPicture);
}

void TfrmVideoFrameCapture::LiveClick() {
    actLive->setChecked(true);
    // Save is disabled while live; SaveClick still handles a null picture for when the action runs
    // without a frozen frame.
    actSave->setEnabled(false);
    EnableConfig(true);
    FPicture = QImage();
    FVideo.Resume();
    // A camera that failed while paused is reported, and the frame timer stays stopped.
    if (CheckCamera())
        tmrFrames->start();
}

void TfrmVideoFrameCapture::SaveClick() {
    if (!FPicture.isNull()) {
        accept();
        return;
    }
    // Without a frozen frame the user is told, and the window closes as cancelled.
    Prompts().information(QString::fromLatin1(NothingToSave));
    reject();
}

void TfrmVideoFrameCapture::Rotate(int AQuarterTurns) {
    // Adding 360 keeps the sum positive before the modulo: from 0, a left turn gives (0 - 90 +
    // 360) % 360 = 270; from 270, a right turn gives (270 + 90 + 360) % 360 = 0.
    FRotationAngle = (FRotationAngle + 90 * AQuarterTurns + 360) % 360;
    // A network camera's turn is every workstation's at once; an attached one's is saved with
    // this workstation's choices.
    if (FIpCamera) {
        try {
            FCameras->UpdateRotationAngle(FDeviceName, FRotationAngle);
        } catch (const EVqError& AError) {
            Prompts().error(AError.Message());
        }
    } else if (FStorage) {
        // The storage copy reaches disk only when SaveSettings runs as the window hides.
        FStorage->RotationAngle = FRotationAngle;
    }
    // A turned picture is taken afresh: the video goes live again.
    LiveClick();
}

void TfrmVideoFrameCapture::VideoConfigClick() {
    if (!frmConfig)
        return;
    // The lists are filled for the current device first, and the video stays stopped for the whole
    // time the configuration window is open.
    FillLists(FDeviceName);
    tmrFrames->stop();
    FVideo.Stop();
    if (frmConfig->exec() == QDialog::Accepted) {
        FDeviceName = frmConfig->DeviceName();
        // An empty Name means the chosen name matched no attached device; it is then taken as a
        // network camera if the window says so.
        const TVqVideoDeviceInfo device = FDevices.Devices().value(FDevices.IndexOf(FDeviceName));
        if (!device.Name.isEmpty()) {
            FIpCamera = false;
            FAttached.DeviceName = device.Name;
            FAttached.Input = device.Inputs.value(frmConfig->VideoInput());
            FAttached.Size = device.Sizes.value(frmConfig->VideoSize());
            FAttached.Subtype = device.Subtypes.value(frmConfig->VideoSubtype());
            FSource = FAttached;
            // Returning to an attached device brings back the turn kept in the storage, in place
            // of the network camera's turn.
            if (FStorage)
                SetRotationAngle(FStorage->RotationAngle);
        } else if (frmConfig->IsIpCamera()) {
            SetupIPCamera();
        }
    }
    // The video runs again however the window was closed.
    StartVideo();
}

void TfrmVideoFrameCapture::VideoFormatClick() {
    // The sizes and subtypes offered are those of the attached device in use, or of the first
    // attached one when the chosen one is not found; the chosen texts are written straight into
    // FAttached.
    const TVqVideoDeviceInfo device = AttachedDevice();
    if (ShowVideoFormat(this, device, FAttached.Size, FAttached.Subtype)) {
        // FSource follows only on OK; while a network camera is shown, EnableConfig keeps this
        // action disabled.
        FSource = FAttached;
        StartVideo();
    }
}

void TfrmVideoFrameCapture::VideoCardInfoClick() {
    // A network camera is named with a prefix, and an attached one by the device's name, which is
    // empty when nothing is attached.
    Prompts().information(FIpCamera ? QStringLiteral("IP Camera: ") + FDeviceName
                                    : AttachedDevice().Name);
}

void TfrmVideoFrameCapture::FrameTick() {
    // Poll tells whether a new frame arrived; between frames nothing is repainted, and only a
    // pipeline that stopped working raises the error.
    if (FVideo.Poll())
        pnlVideo->SetImage(Turned(FVideo.Frame()));
    else if (!FVideo.Working())
        CheckCamera();
}

void TfrmVideoFrameCapture::DevicesTick() {
    // Poll returns the devices added or removed since the last tick, so a quiet tick does nothing.
    const QList<TVqVideoDevices::TChange> changes = FDevices.Poll();
    if (changes.isEmpty())
        return;
    if (FCameras) {
        // A network camera hidden for an attached device's name may be chosen again once that
        // device has left.
        for (const TVqVideoDevices::TChange& change : changes)
            if (!change.Added)
                FCameras->RemoveIgnoredCamera(change.Name);
        try {
            // Marks of an open configuration window are not dropped: it reads the cameras itself
            // when it closes.
            if (!frmConfig->isVisible())
                FCameras->GetCameras();
        } catch (const EVqError& AError) {
            Prompts().error(AError.Message());
        }
    }
    // HandDevices returns at once when there is no configuration window.
    HandDevices();
    // A camera that left takes its video with it; the video starts again on what is attached,
    // unless a frozen picture or the open configuration window is waiting.
    if (!FIpCamera && FPicture.isNull() && !(frmConfig && frmConfig->isVisible()))
        StartVideo();
}

void TfrmVideoFrameCapture::HandDevices() {
    if (!frmConfig)
        return;
    const QStringList names = FDevices.Names();
    QString text;
    // The names are joined one per line with a trailing newline: devices A and B give "A\nB\n".
    for (const QString& name : names)
        text += name + u'\n';
    frmConfig->SetVideoDevicesText(text);
    FillLists(frmConfig->DeviceName());
}

void TfrmVideoFrameCapture::FillLists(const QString& AName) {
    if (!frmConfig)
        return;
    // This is the same lookup as in VideoConfigClick: a name that is not an attached device, such
    // as a network camera, gives a device with an empty name and empty lists.
    const TVqVideoDeviceInfo device = FDevices.Devices().value(FDevices.IndexOf(AName));
    // inUse compares against AttachedDevice, so when the chosen device is missing, the first
    // attached device counts as the one in use.
    const bool inUse = !device.Name.isEmpty() && device.Name == AttachedDevice().Name;
    frmConfig->SetVideoInputs(device.Inputs);
    frmConfig->SetVideoSizes(device.Sizes);
    frmConfig->SetVideoSubtypes(device.Subtypes);
    // The choices in use are shown for the device in use; another device starts on its first.
    frmConfig->SetVideoInput(std::max(0, inUse ? int(device.Inputs.indexOf(FAttached.Input)) : 0));
    frmConfig->SetVideoSize(std::max(0, inUse ? int(device.Sizes.indexOf(FAttached.Size)) : 0));
    frmConfig->SetVideoSubtype(
        std::max(0, inUse ? int(device.Subtypes.indexOf(FAttached.Subtype)) : 0));
}

TVqVideoDeviceInfo TfrmVideoFrameCapture::AttachedDevice() const {
    const QList<TVqVideoDeviceInfo>& devices = FDevices.Devices();
    // std::max turns a missing name into the first device, and with no device attached value()
    // gives an empty device.
    return devices.value(std::max(0, FDevices.IndexOf(FAttached.DeviceName)));
}

QImage TfrmVideoFrameCapture::Turned(const QImage& AFrame) const {
    // Qt's y axis points down, so a positive angle turns clockwise on screen: 90 is a right
    // quarter turn, matching Rotate(1), and 0 returns the frame untouched.
    return FRotationAngle == 0 ? AFrame : AFrame.transformed(QTransform().rotate(FRotationAngle));
}

TVqWindowResult ShowVideoFrameCapture(QWidget* AParent, const QString& AFolder,
                                      TVqVideoSettingsStorage& ASettings,
                                      TVqIPCameraSettings* ACameras) {
    TfrmVideoFrameCapture window(AParent, ACameras);
    window.SetSettingsStorage(&ASettings);
    // A cancelled window gives an empty result, and no file is written.
    if (window.exec() != QDialog::Accepted)
        return {};
    const QString folder = AFolder.isEmpty() ? PrivateTempFolder() : AFolder;
    // The file name is fixed and WriteOnly truncates, so each capture into the same folder
    // replaces the previous picture.
    QFile file(QDir(folder).filePath(QStringLiteral("CameraImage.jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(window.JPEGImage()) < 0) {
        // A failed open or write is reported with the file's error text and gives an empty result.
        Prompts().error(file.errorString());
        return {};
    }
    // The path returned is the folder joined with the file name by QDir.
    return {file.fileName(), {}};
}
