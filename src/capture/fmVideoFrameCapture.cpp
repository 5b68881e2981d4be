#include "fmVideoFrameCapture.h"

#include "VqPrompts.h"
#include "VqTempFolder.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// About 25 pictures a second: smooth enough for aiming a camera at an item.
constexpr int FrameInterval = 40;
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
        QRect target(QPoint(), FImage.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, FImage);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        Prompts().information(QStringLiteral("%1x%2").arg(FImage.width()).arg(FImage.height()));
    }

private:
    QImage FImage;
};

TfrmVideoFrameCapture::TfrmVideoFrameCapture(QWidget* AParent, const TVqVideoSource& ASource)
    : TKdvThemeForm(AParent), FSource(ASource) {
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
    actRotateRight = NewAction(QStringLiteral("Rotate &Right"), "actRotateRight", this);
    actRotateRight->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actRotateLeft = NewAction(QStringLiteral("Rotate &Left"), "actRotateLeft", this);
    actRotateLeft->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    tmrFrames = new QTimer(this);
    tmrFrames->setObjectName(QStringLiteral("tmrFrames"));
    tmrFrames->setInterval(FrameInterval);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbrVideo"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({actFreeze, actLive, actSave, actCancel});
    tools->addSeparator();
    tools->addActions({actRotateLeft, actRotateRight});
    pnlVideo = new TVqVideoView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(pnlVideo, 1);
    resize(680, 560);

    connect(actFreeze, &QAction::triggered, this, &TfrmVideoFrameCapture::FreezeClick);
    connect(actLive, &QAction::triggered, this, &TfrmVideoFrameCapture::LiveClick);
    connect(actSave, &QAction::triggered, this, &TfrmVideoFrameCapture::SaveClick);
    connect(actCancel, &QAction::triggered, this, &QDialog::reject);
    connect(actRotateRight, &QAction::triggered, this, [this] { Rotate(1); });
    connect(actRotateLeft, &QAction::triggered, this, [this] { Rotate(-1); });
    connect(tmrFrames, &QTimer::timeout, this, &TfrmVideoFrameCapture::FrameTick);
}

QByteArray TfrmVideoFrameCapture::JPEGImage() const {
    QByteArray jpeg;
    if (FPicture.isNull())
        return jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    FPicture.save(&buffer, "JPEG");
    return jpeg;
}

void TfrmVideoFrameCapture::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    if (!AEvent->spontaneous())
        StartVideo();
}

void TfrmVideoFrameCapture::hideEvent(QHideEvent* AEvent) {
    tmrFrames->stop();
    FVideo.Stop();
    TKdvThemeForm::hideEvent(AEvent);
}

bool TfrmVideoFrameCapture::StartVideo() {
    actLive->setChecked(true);
    actFreeze->setEnabled(true);
    FPicture = QImage();
    if (FVideo.Start(FSource))
        pnlVideo->SetImage(Turned(FVideo.Frame()));
    if (!CheckCamera())
        return false;
    tmrFrames->start();
    return true;
}

bool TfrmVideoFrameCapture::CheckCamera() {
    if (FVideo.Working())
        return true;
    tmrFrames->stop();
    actFreeze->setEnabled(false);
    Prompts().error(QString::fromLatin1(Malfunction));
    return false;
}

void TfrmVideoFrameCapture::FreezeClick() {
    // The newest frame is the one frozen.
    FVideo.Poll();
    if (!CheckCamera()) {
        actLive->setChecked(true);
        return;
    }
    tmrFrames->stop();
    actFreeze->setChecked(true);
    FPicture = Turned(FVideo.Frame());
    actSave->setEnabled(true);
    FVideo.Pause();
    pnlVideo->SetImage(FPicture);
}

void TfrmVideoFrameCapture::LiveClick() {
    actLive->setChecked(true);
    actSave->setEnabled(false);
    FPicture = QImage();
    FVideo.Resume();
    if (CheckCamera())
        tmrFrames->start();
}

void TfrmVideoFrameCapture::SaveClick() {
    if (!FPicture.isNull()) {
        accept();
        return;
    }
    Prompts().information(QString::fromLatin1(NothingToSave));
    reject();
}

void TfrmVideoFrameCapture::SetRotationAngle(int AValue) {
    FRotationAngle = AValue % 90 == 0 ? (AValue % 360 + 360) % 360 : 0;
}

void TfrmVideoFrameCapture::Rotate(int AQuarterTurns) {
    FRotationAngle = (FRotationAngle + 90 * AQuarterTurns + 360) % 360;
    // A turned picture is taken afresh: the video goes live again.
    LiveClick();
}

void TfrmVideoFrameCapture::FrameTick() {
    if (FVideo.Poll())
        pnlVideo->SetImage(Turned(FVideo.Frame()));
    else if (!FVideo.Working())
        CheckCamera();
}

QImage TfrmVideoFrameCapture::Turned(const QImage& AFrame) const {
    return FRotationAngle == 0 ? AFrame : AFrame.transformed(QTransform().rotate(FRotationAngle));
}

TVqWindowResult ShowVideoFrameCapture(QWidget* AParent, const QString& AFolder,
                                      TVqVideoSettingsStorage& ASettings) {
    TfrmVideoFrameCapture window(AParent);
    window.SetRotationAngle(ASettings.RotationAngle);
    const bool accepted = window.exec() == QDialog::Accepted;
    // The camera keeps the turn it was left with, taken or not.
    if (window.RotationAngle() != ASettings.RotationAngle) {
        ASettings.RotationAngle = window.RotationAngle();
        ASettings.Save();
    }
    if (!accepted)
        return {};
    const QString folder = AFolder.isEmpty() ? PrivateTempFolder() : AFolder;
    QFile file(QDir(folder).filePath(QStringLiteral("CameraImage.jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(window.JPEGImage()) < 0) {
        Prompts().error(file.errorString());
        return {};
    }
    return {file.fileName(), {}};
}

TVqWindowResult ShowVideoFrameCapture(QWidget* AParent, const QString& AFolder) {
    TVqVideoSettingsSharedIni settings;
    settings.Load();
    return ShowVideoFrameCapture(AParent, AFolder, settings);
}
