#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IVqSignedInUser;
class TVqSQLDatabase;

// One network camera of the agency and what the configuration window has done to it since the
// cameras were read.
struct TVqIPCameraInfo {
    QString CameraName;
    QString CameraURL;
    QString UserName;
    QString Password; // in clear text only here; stored encrypted
    int RotationAngle = 0;
    bool IsAdded = false;
    bool IsDeleted = false;
    bool IsUpdated = false;
};

// The network cameras of the signed-in user's agency (table CfgIPCamera), edited in memory by
// the configuration window and written back by CommitChanges. Cameras named like an attached
// device are ignored for as long as this object lives, or until the device leaves. Passwords are
// sealed with the site's key, kept in a file outside the database so that a copy of the
// database does not give them away.
class TVqIPCameraSettings {
public:
    // Reads the cameras at once; ACfg and AUser must outlive the object. AKeyFile holds the
    // site's key, made there (readable by its owner only) when it does not exist yet.
    TVqIPCameraSettings(TVqSQLDatabase& ACfg, IVqSignedInUser& AUser, const QString& AKeyFile);

    static inline const QString CameraExistsMessage =
        QStringLiteral("A camera with that name already exists. Please enter a different name.");
    static inline const QString BadURLMessage =
        QStringLiteral("The IP camera URL must begin with http://, https:// or rtsp://.");
    // The key file beside the workstation's configuration file; every workstation of a site
    // needs the same one.
    static QString DefaultKeyFile();

    // Reads the agency's cameras again, dropping every mark; the agency key is found once.
    void GetCameras();

    int GetIndexByName(const QString& ACameraName) const;
    // By position; empty text or 0 outside the list.
    QString GetURL(int AIndex) const;
    QString GetUserName(int AIndex) const;
    QString GetPassword(int AIndex) const;
    int GetRotationAngle(int AIndex) const;
    int CameraCount() const { return int(FCameras.size()); }
    // The names of the cameras not marked deleted, each followed by a line break.
    QString CameraString() const;
    const QList<TVqIPCameraInfo>& CameraSettings() const { return FCameras; }
    QString UserName() const { return FUserName; }
    QString AgencyKey() const { return FAgencyKey; }

    // The first camera named like one of the lines of AVideoDevices (letter case ignored) is
    // ignored from now on and reported by raising EVqError.
    void CheckCameraConflict(const QString& AVideoDevices);
    void RemoveIgnoredCamera(const QString& ACameraName);

    void AddCameraAndMark(const QString& ACameraName);
    // A camera added since the last reading is dropped, any other marked deleted.
    void DeleteCameraAndMark(const QString& ACameraName);
    // Raises EVqError with BadURLMessage, changing nothing, for a URL that is neither empty nor
    // http, https or rtsp.
    void UpdateCameraInfo(const QString& ACameraName, const QString& AURL, const QString& AUserName,
                          const QString& APassword);
    static bool IsAllowedURL(const QString& AURL);

    // Deletes, inserts and updates the marked cameras in one transaction. A new name that
    // another workstation has taken meanwhile raises EVqError with CameraExistsMessage and
    // nothing is written; so does any failure (with its own message).
    void CommitChanges();
    // Writes a changed angle of an existing camera at once, for every workstation of the agency.
    void UpdateRotationAngle(const QString& ACameraName, int ANewAngle);

    // Whether AValue is one of the lines of ALines, letter case ignored.
    static bool TokenInDelimString(const QString& ALines, const QString& AValue);

private:
    QString AgencyKeyOnce();
    // The site's key. AMake: made when there is none, for sealing; reading a password without
    // the key raises an error instead, since a new key could not open it.
    const QByteArray& SiteKey(bool AMake);
    QString Encrypt(const QString& APassword);
    QString Decrypt(const QString& AStored);
    TVqIPCameraInfo* Find(const QString& ACameraName);

    TVqSQLDatabase& FCfg;
    IVqSignedInUser& FUser;
    QString FKeyFile;
    QString FUserName;
    QString FAgencyKey;
    QByteArray FSiteKey;
    QList<TVqIPCameraInfo> FCameras;
    QStringList FIgnored;
};
