/*
 * Reads and writes the capture window's video choices in the site's shared settings, each under an
 * entry named after the value and this workstation. Load and Save both reach the settings through
 * MastCfg, which uses the run's master configuration module when there is one and otherwise makes
 * one owned by this object. Every value read has a fallback, so a workstation that never saved
 * gets the defaults below.
 */
#include "VqVideoSettings.h"

#include "VqSystemInfo.h"
#include "dmMastCfg.h"

namespace {
const QString RotationAngleKey = QStringLiteral("RotationAngle");
const QString VideoDeviceNameKey = QStringLiteral("VideoDeviceName");
const QString VideoInputKey = QStringLiteral("VideoInput");
const QString VideoSizeKey = QStringLiteral("VideoSize");
const QString VideoSubtypeKey = QStringLiteral("VideoSubtype");
const QString DefaultVideoSize = QStringLiteral("640x480");
// Used when this workstation never saved a rotation; it matches the default of RotationAngle in
// the base class.
constexpr int DefaultRotationAngle = 90;
} // namespace

TVqVideoSettingsSharedIni::TVqVideoSettingsSharedIni() = default;
TVqVideoSettingsSharedIni::~TVqVideoSettingsSharedIni() = default;

// Example: for key VideoSize on a computer named FRONT1 the entry is "VideoSize (FRONT1)"; an
// empty computer name gives "VideoSize (unknown)", which every computer reporting no name then
// shares.
QString TVqVideoSettingsSharedIni::EntryName(const QString& AKey) {
    QString computer = ComputerName();
    if (computer.isEmpty())
        computer = QStringLiteral("unknown");
    return QStringLiteral("%1 (%2)").arg(AKey, computer);
}

TdtmMastCfg& TVqVideoSettingsSharedIni::MastCfg() {
    // The run's module is asked for on each call, so one made here is used only while the run has
    // none, and is then kept for later calls.
    if (TdtmMastCfg* module = dtmMastCfg())
        return *module;
    if (!FOwnMastCfg)
        FOwnMastCfg = std::make_unique<TdtmMastCfg>();
    return *FOwnMastCfg;
}

void TVqVideoSettingsSharedIni::Load() {
    TdtmMastCfg& module = MastCfg();
    RotationAngle =
        module.SharedIniReadInteger(Section, EntryName(RotationAngleKey), DefaultRotationAngle);
    VideoDeviceName = module.SharedIniReadString(Section, EntryName(VideoDeviceNameKey), QString());
    VideoInputName = module.SharedIniReadString(Section, EntryName(VideoInputKey), QString());
    VideoSizeName = module.SharedIniReadString(Section, EntryName(VideoSizeKey), DefaultVideoSize);
    VideoSubtypeName = module.SharedIniReadString(Section, EntryName(VideoSubtypeKey), QString());
}

void TVqVideoSettingsSharedIni::Save() {
    TdtmMastCfg& module = MastCfg();
    // The rotation is written through the string writer, and Load reads it back as an integer.
    module.SharedIniWriteString(Section, EntryName(RotationAngleKey),
                                QString::number(RotationAngle));
    module.SharedIniWriteString(Section, EntryName(VideoDeviceNameKey), VideoDeviceName);
    module.SharedIniWriteString(Section, EntryName(VideoInputKey), VideoInputName);
    module.SharedIniWriteString(Section, EntryName(VideoSizeKey), VideoSizeName);
    module.SharedIniWriteString(Section, EntryName(VideoSubtypeKey), VideoSubtypeName);
}
