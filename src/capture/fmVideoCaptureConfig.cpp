/*
 * A configuration dialog for choosing a video device. The device list is the system devices' lines
 * (FDevicesText) merged with the IP cameras from FCameras, sorted, with the add-camera entry
 * always last. Each selection change restarts a short single-shot timer whose timeout calls
 * DeviceSelected. DeviceSelected first stores edits in the camera boxes and keeps the old
 * selection if they are refused. It then either asks for a new camera or shows the panel that
 * fits: camera boxes, or the input, size and subtype lists the caller fills through setters.
 * Camera changes are only marked in FCameras until OK commits them; Cancel reads the cameras again
 * and restores the device shown when the dialog opened.
 */
#include "fmVideoCaptureConfig.h"

#include "VqErrors.h"
#include "VqIPCameraSettings.h"
#include "VqPrompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// How long the panels wait for the selection to settle: arrowing through the list shows only
// the entry the user stops at.
constexpr int FollowDelay = 50;

// Removes carriage returns so CRLF and LF text split alike, and drops empty lines. For example,
// "A\r\n\r\nB" gives ["A", "B"].
QStringList Lines(const QString& AText) {
    return QString(AText).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

// Each list starts disabled, and FillCombo enables it once it has items.
QComboBox* NewCombo(const char* AName, QWidget* AParent) {
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QLatin1String(AName));
    combo->setEnabled(false);
    return combo;
}

QLineEdit* NewBox(const char* AName, int AMaxLength, QWidget* AParent) {
    auto* box = new QLineEdit(AParent);
    box->setObjectName(QLatin1String(AName));
    box->setMaxLength(AMaxLength);
    return box;
}

// Signals are blocked, so refilling emits no index change. The current index is not restored, so
// the caller sets it after filling.
void FillCombo(QComboBox* ACombo, const QStringList& AItems) {
    const QSignalBlocker blocker(ACombo);
    ACombo->clear();
    ACombo->addItems(AItems);
    ACombo->setEnabled(!AItems.isEmpty());
}

QStringList Items(const QComboBox* ACombo) {
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items.append(ACombo->itemText(i));
    return items;
}
} // namespace

// FCameras is the caller's settings object, edited in place, so it must outlive the dialog.
TfrmVideoCaptureConfig::TfrmVideoCaptureConfig(TVqIPCameraSettings& ACameras, QWidget* AParent)
    : TKdvThemeForm(AParent), FCameras(ACameras) {
    setObjectName(QStringLiteral("frmVideoCaptureConfig"));
    setWindowTitle(QStringLiteral("Video Capture Configuration"));

    cbxVideoDevice = new QComboBox(this);
    cbxVideoDevice->setObjectName(QStringLiteral("cbxVideoDevice"));
    cbxVideoDevice->setMinimumContentsLength(30);
    auto* deviceLabel = new QLabel(QStringLiteral("Video &Device:"), this);
    deviceLabel->setBuddy(cbxVideoDevice);

    pnlIPCamera = new QWidget(this);
    pnlIPCamera->setObjectName(QStringLiteral("pnlIPCamera"));
    edtIPCameraURL = NewBox("edtIPCameraURL", 100, pnlIPCamera);
    edtIPCameraUserName = NewBox("edtIPCameraUserName", 25, pnlIPCamera);
    edtIPCameraPassword = NewBox("edtIPCameraPassword", 15, pnlIPCamera);
    edtIPCameraPassword->setEchoMode(QLineEdit::Password);
    btnDeleteIPCamera = new QPushButton(QStringLiteral("Delete IP Camera"), pnlIPCamera);
    btnDeleteIPCamera->setObjectName(QStringLiteral("btnDeleteIPCamera"));
    auto* cameraLayout = new QFormLayout(pnlIPCamera);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    cameraLayout->addRow(QStringLiteral("IP Camera URL:"), edtIPCameraURL);
    cameraLayout->addRow(QStringLiteral("User Name (optional):"), edtIPCameraUserName);
    cameraLayout->addRow(QStringLiteral("Password (optional):"), edtIPCameraPassword);
    cameraLayout->addRow(QString(), btnDeleteIPCamera);

    pnlVideoDevice = new QWidget(this);
    pnlVideoDevice->setObjectName(QStringLiteral("pnlVideoDevice"));
    cbxVideoInput = NewCombo("cbxVideoInput", pnlVideoDevice);
    cbxVideoSize = NewCombo("cbxVideoSize", pnlVideoDevice);
    cbxVideoSubtype = NewCombo("cbxVideoSubtype", pnlVideoDevice);
    auto* deviceLayout = new QFormLayout(pnlVideoDevice);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    deviceLayout->addRow(QStringLiteral("Video &Input"), cbxVideoInput);
    deviceLayout->addRow(QStringLiteral("Video &Size"), cbxVideoSize);
    deviceLayout->addRow(QStringLiteral("Video Sub&type"), cbxVideoSubtype);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Single-shot, and restarted by every selection change, so only the entry still selected 50 ms
    // after the last change reaches DeviceSelected.
    tmrDeviceChanged = new QTimer(this);
    tmrDeviceChanged->setObjectName(QStringLiteral("tmrDeviceChanged"));
    tmrDeviceChanged->setSingleShot(true);
    tmrDeviceChanged->setInterval(FollowDelay);

    auto* top = new QHBoxLayout;
    top->addWidget(deviceLabel);
    top->addWidget(cbxVideoDevice, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pnlIPCamera);
    layout->addWidget(pnlVideoDevice);
    layout->addLayout(buttons);
    // The window's height follows the panel shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pnlIPCamera->hide();

    // qOverload picks the argument-free start(), dropping the index, and each call restarts any
    // pending wait.
    connect(cbxVideoDevice, &QComboBox::currentIndexChanged, tmrDeviceChanged,
            qOverload<>(&QTimer::start));
    connect(tmrDeviceChanged, &QTimer::timeout, this, &TfrmVideoCaptureConfig::DeviceSelected);
    connect(btnDeleteIPCamera, &QPushButton::clicked, this,
            &TfrmVideoCaptureConfig::DeleteIPCameraClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmVideoCaptureConfig::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmVideoCaptureConfig::reject);
    RebuildList();
}

QStringList TfrmVideoCaptureConfig::VideoDevices() const {
    return Items(cbxVideoDevice);
}

// Gives -1 when the device name is not among the entries. The add-camera entry never matches.
int TfrmVideoCaptureConfig::VideoDevice() const {
    return EntryOf(FDeviceName);
}

void TfrmVideoCaptureConfig::SetDeviceName(const QString& AValue) {
    FDeviceName = AValue;
    SelectEntry(EntryOf(FDeviceName));
    ShowPanel();
}

QStringList TfrmVideoCaptureConfig::VideoInputs() const {
    return Items(cbxVideoInput);
}

void TfrmVideoCaptureConfig::SetVideoInputs(const QStringList& AValue) {
    FillCombo(cbxVideoInput, AValue);
}

int TfrmVideoCaptureConfig::VideoInput() const {
    return cbxVideoInput->currentIndex();
}

void TfrmVideoCaptureConfig::SetVideoInput(int AValue) {
    cbxVideoInput->setCurrentIndex(AValue);
}

QStringList TfrmVideoCaptureConfig::VideoSizes() const {
    return Items(cbxVideoSize);
}

void TfrmVideoCaptureConfig::SetVideoSizes(const QStringList& AValue) {
    FillCombo(cbxVideoSize, AValue);
}

int TfrmVideoCaptureConfig::VideoSize() const {
    return cbxVideoSize->currentIndex();
}

void TfrmVideoCaptureConfig::SetVideoSize(int AValue) {
    cbxVideoSize->setCurrentIndex(AValue);
}

QStringList TfrmVideoCaptureConfig::VideoSubtypes() const {
    return Items(cbxVideoSubtype);
}

void TfrmVideoCaptureConfig::SetVideoSubtypes(const QStringList& AValue) {
    FillCombo(cbxVideoSubtype, AValue);
}

int TfrmVideoCaptureConfig::VideoSubtype() const {
    return cbxVideoSubtype->currentIndex();
}

void TfrmVideoCaptureConfig::SetVideoSubtype(int AValue) {
    cbxVideoSubtype->setCurrentIndex(AValue);
}

// A name that is also in the system device list counts as a device, not a camera, and a camera
// marked deleted counts as neither.
bool TfrmVideoCaptureConfig::IsIpCamera() const {
    const int index = FCameras.GetIndexByName(FDeviceName);
    return index >= 0 && !FCameras.CameraSettings()[index].IsDeleted &&
           !TVqIPCameraSettings::TokenInDelimString(FDevicesText, FDeviceName);
}

void TfrmVideoCaptureConfig::SetVideoDevicesText(const QString& AValue) {
    FDevicesText = AValue;
    // Each conflicting camera is reported once: it is hidden from then on.
    for (bool conflict = true; conflict;) {
        try {
            FCameras.CheckCameraConflict(AValue);
            conflict = false;
        } catch (const EVqError& AError) {
            Prompts().error(AError.Message());
        }
    }
    // Read before RebuildList, whose SelectEntry overwrites FSelected.
    const int previous = FSelected;
    RebuildList();
    // With no device chosen yet, the first entry is taken, provided there is an entry besides the
    // add-camera one.
    if (FDeviceName.isEmpty() && cbxVideoDevice->count() > 1)
        FDeviceName = cbxVideoDevice->itemText(0);
    int entry = EntryOf(FDeviceName);
    if (entry < 0) {
        const int last = cbxVideoDevice->count() - 1;
        // If the chosen name disappeared, the index moves back from the end of the list. For
        // example, with four entries (last = 3) and previous = 3, entry 2 is chosen, the last real
        // entry; a previous index of 1 gives entry 0.
        entry = previous >= last ? std::max(previous - 1, 0) : 0;
    }
    SelectEntry(entry);
    ShowPanel();
}

void TfrmVideoCaptureConfig::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    // Only a show requested by the program, not one sent by the window system, records the device
    // to restore on Cancel.
    if (!AEvent->spontaneous())
        FShownDeviceName = FDeviceName;
}

void TfrmVideoCaptureConfig::DeviceSelected() {
    const int position = cbxVideoDevice->currentIndex();
    // Refused camera edits put the selection back on the camera they belong to, so the user can
    // correct them.
    if (!StoreBoxes()) {
        SelectEntry(FSelected);
        return;
    }
    FSelected = position;
    // The callback receives the raw position, which may be the add-camera entry.
    if (FOnVideoDeviceChanged)
        FOnVideoDeviceChanged(position);
    const QString entry = cbxVideoDevice->itemText(position);
    if (entry == AddIPCameraEntry) {
        AddIPCamera();
        return;
    }
    FDeviceName = entry;
    ShowPanel();
}

// Asks repeatedly until the name is unused. Names are compared without case against every entry,
// so "door" is refused when "Door" exists. An empty or cancelled answer returns to the previous
// device. The new camera is only marked until OK, and focus goes to the URL box for the next step.
void TfrmVideoCaptureConfig::AddIPCamera() {
    QString name;
    for (;;) {
        const std::optional<QString> answer =
            Prompts().inputText(QStringLiteral("Enter Camera Name"),
                                QStringLiteral("Enter a name for the new IP camera"), {}, 25);
        name = answer ? answer->trimmed() : QString();
        // Nothing to add: back to the device chosen before.
        if (name.isEmpty()) {
            SelectEntry(EntryOf(FDeviceName));
            ShowPanel();
            return;
        }
        const QStringList entries = VideoDevices();
        if (std::none_of(entries.begin(), entries.end(), [&](const QString& AEntry) {
                return AEntry.compare(name, Qt::CaseInsensitive) == 0;
            }))
            break;
        Prompts().information(TVqIPCameraSettings::CameraExistsMessage);
    }
    FCameras.AddCameraAndMark(name);
    FDeviceName = name;
    RebuildList();
    ShowPanel();
    edtIPCameraURL->setFocus();
}

void TfrmVideoCaptureConfig::DeleteIPCameraClick() {
    if (FBoxCamera.isEmpty() ||
        Prompts().confirm(QStringLiteral("Are you sure you want to remove this camera from the "
                                         "list?")) != TVqAnswer::Yes)
        return;
    // Read before the list shrinks. For example, deleting the camera at position 2 of four entries
    // leaves three (last = 2), so position 1 is selected instead of the add-camera entry.
    const int position = cbxVideoDevice->currentIndex();
    FCameras.DeleteCameraAndMark(FBoxCamera);
    // Cleared before the list is rebuilt, so DeviceSelected finds no boxes to store for the
    // deleted camera, and ShowPanel loads the boxes afresh.
    FBoxCamera.clear();
    RebuildList();
    const int last = cbxVideoDevice->count() - 1;
    SelectEntry(position >= last ? std::max(position - 1, 0) : position);
    // The entry now selected is the chosen device.
    DeviceSelected();
}

void TfrmVideoCaptureConfig::RebuildList() {
    QStringList entries = Lines(FDevicesText) + Lines(FCameras.CameraString());
    entries.sort(Qt::CaseInsensitive);
    // With no devices or cameras, an empty first entry keeps the add-camera entry from being the
    // only one.
    if (entries.isEmpty())
        entries.append(QString());
    entries.append(AddIPCameraEntry);
    {
        // The rebuild is done without signals, so it does not start the selection timer.
        const QSignalBlocker blocker(cbxVideoDevice);
        cbxVideoDevice->clear();
        cbxVideoDevice->addItems(entries);
    }
    SelectEntry(EntryOf(FDeviceName));
}

void TfrmVideoCaptureConfig::SelectEntry(int AIndex) {
    const QSignalBlocker blocker(cbxVideoDevice);
    cbxVideoDevice->setCurrentIndex(AIndex);
    // FSelected takes whatever index the combo reports, which is -1 when the name is not found.
    FSelected = cbxVideoDevice->currentIndex();
}

int TfrmVideoCaptureConfig::EntryOf(const QString& AName) const {
    // The last entry is always the add-camera one, so the search stops before it. Matching is
    // exact and case-sensitive.
    for (int i = 0; i < cbxVideoDevice->count() - 1; ++i)
        if (cbxVideoDevice->itemText(i) == AName)
            return i;
    return -1;
}

void TfrmVideoCaptureConfig::ShowPanel() {
    const bool camera = IsIpCamera();
    pnlIPCamera->setVisible(camera);
    pnlVideoDevice->setVisible(!camera);
    if (!camera) {
        // With no camera shown, StoreBoxes has nothing to store.
        FBoxCamera.clear();
        return;
    }
    // The boxes keep what is being typed into them for the camera they show.
    if (FBoxCamera == FDeviceName)
        return;
    // The boxes are loaded from the settings once per camera shown, and FBoxCamera records which
    // camera that was.
    const int index = FCameras.GetIndexByName(FDeviceName);
    edtIPCameraURL->setText(FCameras.GetURL(index));
    edtIPCameraUserName->setText(FCameras.GetUserName(index));
    edtIPCameraPassword->setText(FCameras.GetPassword(index));
    FBoxCamera = FDeviceName;
}

bool TfrmVideoCaptureConfig::StoreBoxes() {
    const int index = FCameras.GetIndexByName(FBoxCamera);
    // No camera's boxes are shown, so there is nothing to store.
    if (index < 0)
        return true;
    // The URL is trimmed before comparing, so spaces around it alone do not count as a change. The
    // user name and password are compared exactly as typed.
    const QString url = edtIPCameraURL->text().trimmed();
    if (url == FCameras.GetURL(index) &&
        edtIPCameraUserName->text() == FCameras.GetUserName(index) &&
        edtIPCameraPassword->text() == FCameras.GetPassword(index))
        return true;
    try {
        FCameras.UpdateCameraInfo(FBoxCamera, url, edtIPCameraUserName->text(),
                                  edtIPCameraPassword->text());
        return true;
    } catch (const EVqError& AError) {
        Prompts().error(AError.Message());
        edtIPCameraURL->setFocus();
        // false keeps the current selection, or keeps the window open when called from OK.
        return false;
    }
}

void TfrmVideoCaptureConfig::accept() {
    // A choice made within the follow-up delay counts.
    if (tmrDeviceChanged->isActive()) {
        tmrDeviceChanged->stop();
        DeviceSelected();
    }
    const QString entry = cbxVideoDevice->currentText();
    // If the add-camera entry is still selected, the device chosen before it is kept.
    if (entry != AddIPCameraEntry)
        FDeviceName = entry;
    if (!StoreBoxes())
        return;
    try {
        // The cameras are read again, their marks spent.
        FCameras.CommitChanges();
    } catch (const EVqError& AError) {
        // Nothing was written: the changes stay to be mended or cancelled.
        Prompts().error(AError.Message());
        return;
    }
    // Cleared so ShowPanel reloads the boxes from the committed settings.
    FBoxCamera.clear();
    RebuildList();
    ShowPanel();
    TKdvThemeForm::accept();
}

void TfrmVideoCaptureConfig::reject() {
    // A pending selection change is dropped, so DeviceSelected does not run after Cancel.
    tmrDeviceChanged->stop();
    FDeviceName = FShownDeviceName;
    FBoxCamera.clear();
    try {
        // The cameras are read again, so the list is rebuilt from the settings as stored rather
        // than from the marked changes.
        FCameras.GetCameras();
    } catch (const EVqError& AError) {
        Prompts().error(AError.Message());
    }
    RebuildList();
    ShowPanel();
    TKdvThemeForm::reject();
}
