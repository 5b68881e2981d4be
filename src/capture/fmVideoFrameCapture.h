#pragma once

#include "KdvThemeForm.h"
#include "VqVideoDevices.h"
#include "VqVideoPipeline.h"
#include "VqVideoSettings.h"
#include "VqWindowFactories.h"

class QAction;
class QMenu;
class QTimer;
class TVqIPCameraSettings;
class TVqVideoView;
class TfrmVideoCaptureConfig;

// "Capture Picture From Video": shows live video from an attached camera or one of the agency's
// network cameras, turns it in quarter turns, freezes a frame and hands the frozen frame, turned,
// to the caller as a JPEG picture. The camera chosen and its turn are kept in the settings
// storage (attached cameras, per workstation) or with the network camera (for every workstation
// of the agency).
class TfrmVideoFrameCapture : public TKdvThemeForm {
    Q_OBJECT
public:
    // ACameras, when given, are the agency's network cameras offered besides the attached ones
    // (not owned); without them the configuration window is not offered.
    explicit TfrmVideoFrameCapture(QWidget* AParent = nullptr,
                                   TVqIPCameraSettings* ACameras = nullptr);
    ~TfrmVideoFrameCapture() override;

    // Where the choices are loaded from when the window is shown and saved to when it is hidden
    // (not owned); without one the first attached camera is shown and nothing is kept.
    TVqVideoSettingsStorage* SettingsStorage() const { return FStorage; }
    void SetSettingsStorage(TVqVideoSettingsStorage* AValue) { FStorage = AValue; }
    // The turn applied to the video in degrees: 0, 90, 180 or 270.
    int RotationAngle() const { return FRotationAngle; }
    // Sets the turn; anything but 0, 180 and 270 counts as 90.
    void SetRotationAngle(int AValue);
    // The chosen camera: an attached device's or a network camera's name.
    const QString& VideoDeviceName() const { return FDeviceName; }
    const QString& VideoInputName() const { return FAttached.Input; }
    const QString& VideoSizeName() const { return FAttached.Size; }
    const QString& VideoSubtypeName() const { return FAttached.Subtype; }
    // The frozen frame as shown, or a null image.
    const QImage& Picture() const { return FPicture; }
    // The frozen frame as a JPEG picture; empty when there is none.
    QByteArray JPEGImage() const;

    // Chooses the camera, its input, size, subtype and turn as the storage has them.
    void LoadSettings();
    // Keeps the turn with the network camera or in the storage, and the choices in the storage.
    void SaveSettings();
    // Shows the chosen network camera from now on, turned as it is kept.
    void SetupIPCamera();

    QAction* actFreeze;
    QAction* actLive;
    QAction* actSave;
    QAction* actCancel;
    QAction* actRotateRight;
    QAction* actRotateLeft;
    QMenu* mnuConfig;
    QAction* actVideoConfig;
    QAction* actVideoFormat;
    QAction* actVideoDisplay;
    QAction* actVideoCardInfo;
    TVqVideoView* pnlVideo;
    QTimer* tmrFrames;
    QTimer* tmrDevices;
    // The configuration window, made with this one; nullptr without network cameras.
    TfrmVideoCaptureConfig* frmConfig = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void FreezeClick();
    void LiveClick();
    void SaveClick();
    void Rotate(int AQuarterTurns);
    void VideoConfigClick();
    void VideoFormatClick();
    void VideoCardInfoClick();
    void FrameTick();
    void DevicesTick();
    // Starts the video; false, after saying so, when the camera does not work.
    bool StartVideo();
    bool CheckCamera();
    // Hands the attached devices to the configuration window.
    void HandDevices();
    // Fills the configuration window's input, size and subtype lists for the device named
    // AName, positioned on the current choices when it is the device in use.
    void FillLists(const QString& AName);
    // The attached device in use: the chosen one, or the first when that is not attached.
    TVqVideoDeviceInfo AttachedDevice() const;
    void EnableConfig(bool AEnabled);
    QImage Turned(const QImage& AFrame) const;

    TVqIPCameraSettings* FCameras;
    TVqVideoSettingsStorage* FStorage = nullptr;
    TVqVideoDevices FDevices;
    QString FDeviceName;
    bool FIpCamera = false;
    // The attached device with its input, size and subtype, kept while a network camera is shown.
    TVqVideoSource FAttached;
    // What is shown: FAttached, or the network camera.
    TVqVideoSource FSource;
    TVqVideoPipeline FVideo;
    int FRotationAngle = 90;
    QImage FPicture;
};

// Shows the capture window modally over AParent with ASettings, offering ACameras (may be
// nullptr) besides the attached cameras, and saves the frozen frame as a JPEG file into AFolder
// (the run's private temporary folder when empty); the file, or an empty file when cancelled.
TVqWindowResult ShowVideoFrameCapture(QWidget* AParent, const QString& AFolder,
                                      TVqVideoSettingsStorage& ASettings,
                                      TVqIPCameraSettings* ACameras = nullptr);
