/*
 * Keeps the agency's network cameras in FCameras, read from CfgIPCamera with their passwords
 * opened by the site key. The configuration window edits that list in memory through the IsAdded,
 * IsDeleted and IsUpdated marks. CommitChanges writes the marks in one transaction and reads the
 * list again, while UpdateRotationAngle writes at once. The agency key and the site key are each
 * found once and cached. Names clashing with attached devices go into FIgnored and are skipped on
 * later reads.
 */
#include "VqIPCameraSettings.h"

#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqSignedInUser.h"
#include "VqUniqueID.h"

#include "VelqoraCfg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace {
const QString ConflictMessage = QStringLiteral(
    "A name conflict has been found between a camera connected to the computer and an IP Camera "
    "named [%1]. Please rename the IP Camera to make it available for use.");

// sodium_init runs only once; a failed start is remembered, so every later call raises again.
void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw EVqError(QStringLiteral("The encryption library could not be started."));
}

bool SameName(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Writes a fresh key to AKeyFile, readable by its owner only. The file appears whole or not at
// all: it is written under another name and linked into place, so two workstations making the
// key at once end up sharing the one linked first.
void MakeKeyFile(const QString& AKeyFile) {
    // Only the base64 text with a trailing newline is kept; the raw key bytes are wiped as soon as
    // they are encoded.
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    const QByteArray text = key.toBase64() + '\n';
    sodium_memzero(key.data(), size_t(key.size()));
    const QByteArray path = QFile::encodeName(AKeyFile);
    const QByteArray pending =
        path + ".new." + QByteArray::number(QCoreApplication::applicationPid());
    const int fd = ::open(pending.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A short write or a failed fsync counts as failure; fsync puts the key on disk before it is
    // linked under its final name.
    const bool written =
        fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) &&
        ::fsync(fd) == 0;
    // errno is saved before close can change it, so the message names the failed open, write or
    // fsync.
    const int saved = errno;
    if (fd >= 0)
        ::close(fd);
    // EEXIST means another process linked its key first; that counts as success, and SiteKey then
    // reads that file.
    const bool linked =
        written && (::link(pending.constData(), path.constData()) == 0 || errno == EEXIST);
    const int linkError = errno;
    ::unlink(pending.constData());
    if (!linked)
        throw EVqError(
            QStringLiteral("The site's key for camera passwords cannot be written to "
                           "%1: %2")
                .arg(AKeyFile, QString::fromLocal8Bit(strerror(written ? linkError : saved))));
}
} // namespace

// Reading in the constructor means that a failing query, or a missing or damaged key while a
// stored password is opened, throws out of it.
TVqIPCameraSettings::TVqIPCameraSettings(TVqSQLDatabase& ACfg, IVqSignedInUser& AUser,
                                         const QString& AKeyFile)
    : FCfg(ACfg), FUser(AUser), FKeyFile(AKeyFile) {
    GetCameras();
}

QString TVqIPCameraSettings::DefaultKeyFile() {
    const QString configFile = TVelqoraIni().VelqoraIni();
    return configFile.isEmpty()
               ? QString()
               : QFileInfo(configFile).absoluteDir().filePath(QStringLiteral("IPCamera.key"));
}

// The signed-in user's primary agency is tried first, then the row marked [Primary] = 1. An empty
// result is not cached, so both queries run again on the next call.
QString TVqIPCameraSettings::AgencyKeyOnce() {
    if (FAgencyKey.isEmpty()) {
        FAgencyKey = QueryScalar(FCfg,
                                 QStringLiteral("SELECT TOP 1 UniqueKey FROM CfgAgncy WHERE "
                                                "Org_Abbrev = :AgencyAbbrev"),
                                 {FUser.GetUserPrimaryAgency(FUserName)})
                         .toString();
        if (FAgencyKey.isEmpty())
            FAgencyKey =
                QueryScalar(FCfg, QStringLiteral(
                                      "SELECT TOP 1 UniqueKey FROM CfgAgncy WHERE [Primary] = 1"))
                    .toString();
    }
    return FAgencyKey;
}

// Rows are gathered in a local list, so a password that cannot be opened throws and leaves
// FCameras as it was. Names in FIgnored are skipped, letter case ignored.
void TVqIPCameraSettings::GetCameras() {
    FUserName = FUser.UserName();
    QSqlQuery q = FCfg.RunSql(
        QStringLiteral("SELECT CameraName, CameraURL, UserName, [Password], RotationAngle FROM "
                       "CfgIPCamera WHERE AgencyFKey = :AgencyFKey ORDER BY CameraName"),
        {AgencyKeyOnce()});
    QList<TVqIPCameraInfo> cameras;
    while (q.next()) {
        TVqIPCameraInfo camera;
        camera.CameraName = q.value(0).toString();
        if (TokenInDelimString(FIgnored.join(u'\n'), camera.CameraName))
            continue;
        camera.CameraURL = q.value(1).toString();
        camera.UserName = q.value(2).toString();
        camera.Password = Decrypt(q.value(3).toString());
        camera.RotationAngle = q.value(4).toInt();
        cameras.append(camera);
    }
    FCameras = cameras;
}

// Exact, case-sensitive match: the first camera of that name, or -1.
int TVqIPCameraSettings::GetIndexByName(const QString& ACameraName) const {
    for (int i = 0; i < FCameras.size(); ++i)
        if (FCameras[i].CameraName == ACameraName)
            return i;
    return -1;
}

QString TVqIPCameraSettings::GetURL(int AIndex) const {
    return AIndex >= 0 && AIndex < FCameras.size() ? FCameras[AIndex].CameraURL : QString();
}

QString TVqIPCameraSettings::GetUserName(int AIndex) const {
    return AIndex >= 0 && AIndex < FCameras.size() ? FCameras[AIndex].UserName : QString();
}

QString TVqIPCameraSettings::GetPassword(int AIndex) const {
    return AIndex >= 0 && AIndex < FCameras.size() ? FCameras[AIndex].Password : QString();
}

int TVqIPCameraSettings::GetRotationAngle(int AIndex) const {
    return AIndex >= 0 && AIndex < FCameras.size() ? FCameras[AIndex].RotationAngle : 0;
}

QString TVqIPCameraSettings::CameraString() const {
    QString names;
    for (const TVqIPCameraInfo& camera : FCameras)
        if (!camera.IsDeleted)
            names += camera.CameraName + u'\n';
    return names;
}

// Stops at the first clash. That camera leaves FCameras and enters FIgnored before the throw, so
// calling again finds the next clash, if any.
void TVqIPCameraSettings::CheckCameraConflict(const QString& AVideoDevices) {
    for (int i = 0; i < FCameras.size(); ++i) {
        const QString name = FCameras[i].CameraName;
        if (TokenInDelimString(AVideoDevices, name)) {
            FIgnored.append(name);
            FCameras.removeAt(i);
            throw EVqError(ConflictMessage.arg(name));
        }
    }
}

// The camera comes back on the next GetCameras; every matching entry goes, letter case ignored.
void TVqIPCameraSettings::RemoveIgnoredCamera(const QString& ACameraName) {
    FIgnored.removeIf([&](const QString& AName) { return SameName(AName, ACameraName); });
}

TVqIPCameraInfo* TVqIPCameraSettings::Find(const QString& ACameraName) {
    const int index = GetIndexByName(ACameraName);
    return index < 0 ? nullptr : &FCameras[index];
}

// No name check here; a name already in the table is refused only by CommitChanges.
void TVqIPCameraSettings::AddCameraAndMark(const QString& ACameraName) {
    TVqIPCameraInfo camera;
    camera.CameraName = ACameraName;
    camera.IsAdded = true;
    FCameras.append(camera);
}

// An unsaved camera has no row, so it is just dropped; a stored one stays listed with IsDeleted
// until CommitChanges.
void TVqIPCameraSettings::DeleteCameraAndMark(const QString& ACameraName) {
    const int index = GetIndexByName(ACameraName);
    if (index < 0)
        return;
    if (FCameras[index].IsAdded)
        FCameras.removeAt(index);
    else
        FCameras[index].IsDeleted = true;
}

// An empty URL is allowed. Otherwise StrictMode must accept the text, a host is required (so
// http:/path is refused), and only http, https or rtsp pass, in any letter case.
bool TVqIPCameraSettings::IsAllowedURL(const QString& AURL) {
    if (AURL.isEmpty())
        return true;
    const QUrl url(AURL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == u"http" || scheme == u"https" || scheme == u"rtsp");
}

// The URL is checked before the name is looked up, so a bad URL raises even for an unknown camera;
// an unknown camera with a good URL changes nothing.
void TVqIPCameraSettings::UpdateCameraInfo(const QString& ACameraName, const QString& AURL,
                                           const QString& AUserName, const QString& APassword) {
    if (!IsAllowedURL(AURL))
        throw EVqError(BadURLMessage);
    TVqIPCameraInfo* camera = Find(ACameraName);
    if (!camera)
        return;
    camera->CameraURL = AURL;
    camera->UserName = AUserName;
    camera->Password = APassword;
    camera->IsUpdated = true;
}

void TVqIPCameraSettings::CommitChanges() {
    const QString agency = AgencyKeyOnce();
    // A key that cannot be had fails the commit before anything is written.
    SiteKey(true);
    TVqTransaction transaction(FCfg);
    // The agency's row is the lock of its camera list: workstations committing at once take
    // turns, so the name check below sees what the other one added.
    FCfg.ExecSQL(QStringLiteral("UPDATE CfgAgncy SET Org_Abbrev = Org_Abbrev WHERE UniqueKey = "
                                ":AgencyFKey"),
                 {agency});
    // Deletions first, so a camera deleted and added again under its name does not collide
    // with itself.
    for (const TVqIPCameraInfo& camera : FCameras)
        if (camera.IsDeleted)
            FCfg.ExecSQL(QStringLiteral("DELETE FROM CfgIPCamera WHERE CameraName = :CameraName "
                                        "AND AgencyFKey = :AgencyFKey"),
                         {camera.CameraName, agency});
    // The count ignores letter case, so Lobby is refused when LOBBY exists; the throw leaves the
    // transaction uncommitted.
    for (const TVqIPCameraInfo& camera : FCameras) {
        if (!camera.IsAdded)
            continue;
        // Another workstation may have taken the name since the cameras were read.
        if (QueryScalar(FCfg,
                        QStringLiteral("SELECT COUNT(*) FROM CfgIPCamera WHERE "
                                       "UPPER(CameraName) = UPPER(:CameraName) AND AgencyFKey = "
                                       ":AgencyFKey"),
                        {camera.CameraName, agency})
                .toInt() > 0)
            throw EVqError(CameraExistsMessage);
        // Each sealing draws a fresh random nonce, so the same password stored twice gives
        // different text.
        FCfg.ExecSQL(QStringLiteral("INSERT INTO CfgIPCamera ([CameraName], [CameraURL], "
                                    "[UserName], [Password], [AgencyFKey], [UniqueKey]) VALUES "
                                    "(:CameraName, :URL, :UserName, :Password, :AgencyFKey, "
                                    ":GetUniqueID)"),
                     {camera.CameraName, camera.CameraURL, camera.UserName,
                      Encrypt(camera.Password), agency, NewUniqueKey()});
    }
    // A camera both added and updated was already inserted with its current values, so this
    // rewrites the same data.
    for (const TVqIPCameraInfo& camera : FCameras)
        if (camera.IsUpdated && !camera.IsDeleted)
            FCfg.ExecSQL(QStringLiteral("UPDATE CfgIPCamera SET [CameraURL] = :URL, UserName = "
                                        ":UserName, [Password] = :Password WHERE CameraName = "
                                        ":CameraName AND AgencyFKey = :AgencyFKey"),
                         {camera.CameraURL, camera.UserName, Encrypt(camera.Password),
                          camera.CameraName, agency});
    transaction.Commit();
    // The marks are spent: read the cameras as they now stand.
    GetCameras();
}

void TVqIPCameraSettings::UpdateRotationAngle(const QString& ACameraName, int ANewAngle) {
    TVqIPCameraInfo* camera = Find(ACameraName);
    if (!camera || camera->RotationAngle == ANewAngle)
        return;
    camera->RotationAngle = ANewAngle;
    FCfg.ExecSQL(QStringLiteral("UPDATE CfgIPCamera SET RotationAngle = :NewAngle WHERE "
                                "CameraName = :CameraName AND AgencyFKey = :AgencyFKey"),
                 {ANewAngle, ACameraName, AgencyKeyOnce()});
}

// Carriage returns are removed first, so text with CRLF line ends matches too, e.g. Cam A\r\nUSB
// Cam with usb cam gives true.
bool TVqIPCameraSettings::TokenInDelimString(const QString& ALines, const QString& AValue) {
    const QStringList lines = QString(ALines).remove(u'\r').split(u'\n');
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& ALine) { return SameName(ALine, AValue); });
}

// After the first good read, later calls touch neither the file nor libsodium. Whitespace around
// the base64 text is trimmed, and anything that does not decode to exactly
// crypto_secretbox_KEYBYTES bytes is refused and not cached.
const QByteArray& TVqIPCameraSettings::SiteKey(bool AMake) {
    if (!FSiteKey.isEmpty())
        return FSiteKey;
    EnsureSodium();
    if (FKeyFile.isEmpty())
        throw EVqError(QStringLiteral("The site's key for camera passwords has no place: the "
                                      "configuration file was not found."));
    QFile file(FKeyFile);
    if (!file.exists()) {
        if (!AMake)
            throw EVqError(QStringLiteral("The site's key for camera passwords, %1, is missing: "
                                          "copy it from another workstation of the site.")
                               .arg(FKeyFile));
        // If another process creates the file in between, MakeKeyFile keeps that file, and the
        // read below loads whichever key was linked first.
        MakeKeyFile(FKeyFile);
    }
    if (!file.open(QIODevice::ReadOnly))
        throw EVqError(QStringLiteral("The site's key for camera passwords cannot be read from "
                                      "%1: %2")
                           .arg(FKeyFile, file.errorString()));
    FSiteKey = QByteArray::fromBase64(file.readAll().trimmed());
    if (FSiteKey.size() != int(crypto_secretbox_KEYBYTES)) {
        FSiteKey.clear();
        throw EVqError(
            QStringLiteral("The site's key for camera passwords in %1 is damaged.").arg(FKeyFile));
    }
    return FSiteKey;
}

// An empty password stays empty and needs no key. Otherwise the result is the nonce followed by
// MAC and ciphertext: an 8-byte password gives 24 + 16 + 8 = 48 bytes, or 64 base64 characters.
QString TVqIPCameraSettings::Encrypt(const QString& APassword) {
    if (APassword.isEmpty())
        return QString();
    const QByteArray& key = SiteKey(true);
    const QByteArray plain = APassword.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return QString::fromLatin1(sealed.toBase64());
}

// Text too short for a nonce and a MAC is refused before opening; that includes text decoding to
// fewer bytes than a nonce, which makes cipherSize negative. A wrong key or altered bytes fail the
// MAC check and raise.
QString TVqIPCameraSettings::Decrypt(const QString& AStored) {
    if (AStored.isEmpty())
        return QString();
    const QByteArray& key = SiteKey(false);
    const QByteArray sealed = QByteArray::fromBase64(AStored.toLatin1());
    const qsizetype cipherSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    if (cipherSize < qsizetype(crypto_secretbox_MACBYTES))
        throw EVqError(QStringLiteral("A stored camera password is damaged."));
    QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, quint64(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw EVqError(QStringLiteral("A stored camera password cannot be read with the site's "
                                      "key."));
    return QString::fromUtf8(plain);
}
