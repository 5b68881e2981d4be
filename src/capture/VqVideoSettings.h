#pragma once

#include <QString>
#include <memory>

class TdtmMastCfg;

// The capture window's choices that outlive it: the picture's rotation and the attached device
// with its input, size and subtype, by name.
class TVqVideoSettingsStorage {
public:
    virtual ~TVqVideoSettingsStorage() = default;
    virtual void Load() = 0;
    virtual void Save() = 0;

    int RotationAngle = 90; // degrees
    QString VideoDeviceName;
    QString VideoInputName;
    QString VideoSizeName;
    QString VideoSubtypeName;
};

// Keeps the choices in the site's shared settings, section "VideoCapture", one entry per value
// and workstation, so each computer remembers its own camera. Works through the master
// configuration module of the run, made (and owned) here when there is none yet.
class TVqVideoSettingsSharedIni : public TVqVideoSettingsStorage {
public:
    TVqVideoSettingsSharedIni();
    ~TVqVideoSettingsSharedIni() override;
    // Every value falls back to its default when it was never saved on this workstation.
    void Load() override;
    void Save() override;

    static inline const QString Section = QStringLiteral("VideoCapture");
    // The entry of a value for this workstation: "Key (computer name)".
    static QString EntryName(const QString& AKey);

private:
    TdtmMastCfg& MastCfg();

    std::unique_ptr<TdtmMastCfg> FOwnMastCfg;
};
