#pragma once

#include "KdvThemeForm.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class TVqIPCameraSettings;

// Reports the entry of the device list that was chosen, by its position.
using TVqVideoDeviceChangedEvent = std::function<void(int AIndex)>;

// "Video Capture Configuration": chooses the camera (an attached device or one of the agency's
// network cameras) and, for attached devices, the video input, size and subtype; adds, edits and
// deletes the agency's network cameras, written back only when the window closes with OK.
class TfrmVideoCaptureConfig : public TKdvThemeForm {
    Q_OBJECT
public:
    // ACameras must outlive the window.
    explicit TfrmVideoCaptureConfig(TVqIPCameraSettings& ACameras, QWidget* AParent = nullptr);

    static inline const QString AddIPCameraEntry = QStringLiteral("<Add IP Camera>");

    // The entries of the device list, "<Add IP Camera>" last.
    QStringList VideoDevices() const;
    // The position of the chosen device in the device list; -1 when it is not listed.
    int VideoDevice() const;
    // The chosen device: an attached device's or a network camera's name.
    const QString& DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString& AValue);
    QStringList VideoInputs() const;
    void SetVideoInputs(const QStringList& AValue);
    int VideoInput() const;
    void SetVideoInput(int AValue);
    QStringList VideoSizes() const;
    void SetVideoSizes(const QStringList& AValue);
    int VideoSize() const;
    void SetVideoSize(int AValue);
    QStringList VideoSubtypes() const;
    void SetVideoSubtypes(const QStringList& AValue);
    int VideoSubtype() const;
    void SetVideoSubtype(int AValue);
    TVqIPCameraSettings& IPCameras() { return FCameras; }
    // Whether the chosen device is a network camera.
    bool IsIpCamera() const;
    // The attached devices, one per line. A network camera named like one of them is reported
    // and hidden.
    void SetVideoDevicesText(const QString& AValue);
    void SetOnVideoDeviceChanged(TVqVideoDeviceChangedEvent AEvent) {
        FOnVideoDeviceChanged = std::move(AEvent);
    }

    QComboBox* cbxVideoDevice;
    QWidget* pnlIPCamera;
    QLineEdit* edtIPCameraURL;
    QLineEdit* edtIPCameraUserName;
    QLineEdit* edtIPCameraPassword;
    QPushButton* btnDeleteIPCamera;
    QWidget* pnlVideoDevice;
    QComboBox* cbxVideoInput;
    QComboBox* cbxVideoSize;
    QComboBox* cbxVideoSubtype;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QTimer* tmrDeviceChanged;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void DeviceSelected();
    void AddIPCamera();
    void DeleteIPCameraClick();
    // Fills the device list again, selecting the chosen device's entry.
    void RebuildList();
    // Selects the entry at AIndex without reporting it as a choice.
    void SelectEntry(int AIndex);
    int EntryOf(const QString& AName) const;
    // Shows the panel of the chosen device, the network camera's values in the boxes.
    void ShowPanel();
    // Keeps what was typed for the network camera in the boxes with it; false, after saying
    // why, when it cannot be kept.
    bool StoreBoxes();

    TVqIPCameraSettings& FCameras;
    QString FDevicesText;
    QString FDeviceName;
    // The chosen device when the window was shown, chosen again on Cancel.
    QString FShownDeviceName;
    // The network camera whose values the boxes hold; empty when none.
    QString FBoxCamera;
    int FSelected = -1;
    TVqVideoDeviceChangedEvent FOnVideoDeviceChanged;
};
