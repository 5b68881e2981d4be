/*
 * Finds the workstation configuration file, reads its keys into TVelqoraIni's properties, and lets
 * TVqCustomConfigInfo resolve per-program values on top of them. The static setters fill one
 * process-wide TProcessSettings. The constructor, Loaded and FindConfigFile read it at each load,
 * so a setting applies only to instances loaded after it is made. Loading runs DetectMobile, then
 * FindConfigFile unless the file name is overridden, then ReadSettings, which does nothing while
 * OverrideSettings is on. ConnectionString is the stored base string with the overlay merged in by
 * ApplyConnectionStringOverlay, recomputed at each call.
 */
#include "VelqoraCfg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file of this name beside the program marks a mobile installation; DetectMobile and
// FindConfigFile both test for it, and when present it outranks every other location.
const QString kMobileIniName = QStringLiteral("Zemtrova.ini");
// Relative path tried in turn beside the installation folder, at the root of the program's file
// system, and at each searched mount point.
const QString kConfigFileInFolder = QStringLiteral("Velqora.Cfg/Velqora.ini");
// Looked for anywhere in the program's folder path, ignoring case; the text before it becomes the
// prefix for kConfigFileInFolder.
const QString kInstallationMarker = QStringLiteral("Velqora.App");

// File systems whose roots are searched for the configuration folder: local disks and network
// shares. An allow-list, because the types to skip (optical media, memory cards and USB sticks
// with FAT or NTFS, pseudo and overlay file systems) are open-ended.
const QStringList kSearchedFileSystems = {
    QStringLiteral("ext2"),          QStringLiteral("ext3"),     QStringLiteral("ext4"),
    QStringLiteral("xfs"),           QStringLiteral("btrfs"),    QStringLiteral("zfs"),
    QStringLiteral("f2fs"),          QStringLiteral("jfs"),      QStringLiteral("reiserfs"),
    QStringLiteral("bcachefs"),      QStringLiteral("nfs"),      QStringLiteral("nfs4"),
    QStringLiteral("cifs"),          QStringLiteral("smb3"),     QStringLiteral("smbfs"),
    QStringLiteral("ceph"),          QStringLiteral("virtiofs"), QStringLiteral("fuse.sshfs"),
    QStringLiteral("fuse.glusterfs")};

// An empty field means the default source: the search, the running program's file, or
// /proc/self/mounts.
struct TProcessSettings {
    QString CommandLineConfigFile;
    QString ProgramFileName;
    QString MountTableFile;
};

// A function-local static exists from its first use, so the static setters work no matter when
// other files are initialised.
TProcessSettings& ProcessSettings() {
    static TProcessSettings settings;
    return settings;
}

QString ProgramFileName() {
    const QString& fileName = ProcessSettings().ProgramFileName;
    return fileName.isEmpty() ? QCoreApplication::applicationFilePath() : fileName;
}

// Absolute and with "." and ".." removed; a relative name resolves against the current folder.
QString FolderOf(const QString& AFileName) {
    return QDir::cleanPath(QFileInfo(AFileName).absolutePath());
}

// Only regular files (or links to them) count; a folder of that name is not a configuration file.
bool IsFile(const QString& APath) {
    return QFileInfo(APath).isFile();
}

// Returns the absolute path, not the canonical one, so symbolic links in it stay as given.
QString ExistingFile(const QString& AFileName) {
    if (!IsFile(AFileName))
        throw EVelqoraIniError(QStringLiteral("File not found: '%1'").arg(AFileName));
    return QFileInfo(AFileName).absoluteFilePath();
}

struct TMount {
    QString Path;
    QString Type;
};

// The mount table writes a space, tab, newline or backslash in a path as \ and three octal
// digits.
QString DecodeMountPath(const QByteArray& AField) {
    // Collected as bytes and decoded once at the end, so escaped bytes and raw bytes are turned
    // into text together.
    QByteArray path;
    for (qsizetype i = 0; i < AField.size(); ++i) {
        const QByteArray digits = AField.mid(i + 1, 3);
        bool octal = AField[i] == '\\' && digits.size() == 3;
        for (const char digit : digits)
            octal = octal && digit >= '0' && digit <= '7';
        // Example: for the field "/mnt/my\040disk", the backslash is followed by "040", so
        // char(32), a space, is appended and i skips the three digits, giving "/mnt/my disk". A
        // backslash without three octal digits after it is copied as it stands.
        if (octal) {
            path += char(digits.toInt(nullptr, 8));
            i += 3;
        } else {
            path += AField[i];
        }
    }
    return QDir::cleanPath(QFile::decodeName(path));
}

// Mount points in table order. An unreadable table gives none: the search then simply has fewer
// places to look.
QList<TMount> ReadMountTable() {
    const QString& configured = ProcessSettings().MountTableFile;
    QFile file(configured.isEmpty() ? QStringLiteral("/proc/self/mounts") : configured);
    QList<TMount> mounts;
    if (!file.open(QIODevice::ReadOnly))
        return mounts;
    // Read whole: files under /proc report size 0, which makes QFile::atEnd() true at once.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // simplified() collapses runs of whitespace, so the split yields single fields: field 1 is
        // the mount point and field 2 the file-system type. Blank or short lines are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3)
            mounts.append({DecodeMountPath(fields[1]), QString::fromLatin1(fields[2])});
    }
    return mounts;
}

// The mount point of the file system that holds AFolder: the longest mount path that is AFolder
// or one of its parents. Empty when the table lists none.
QString FileSystemRoot(const QString& AFolder, const QList<TMount>& AMounts) {
    // Resolving links makes the folder comparable with the mount paths; for a folder that does not
    // exist canonicalFilePath is empty and the given path is used.
    const QString canonical = QFileInfo(AFolder).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? AFolder : canonical;
    QString root;
    for (const TMount& mount : AMounts) {
        // "/" holds every path; any other mount must equal the folder or be followed by "/", so
        // /mnt/data does not hold /mnt/database. Example: /srv/app/bin with mounts "/" and "/srv"
        // gives "/srv", the longer one.
        const bool holds = mount.Path == QLatin1String("/") || folder == mount.Path ||
                           folder.startsWith(mount.Path + u'/');
        if (holds && mount.Path.size() > root.size())
            root = mount.Path;
    }
    return root;
}

// Entries of a connection string. A final ";" ends the last entry rather than starting an empty
// one; an empty text is one empty entry.
QStringList SplitEntries(const QString& AText) {
    // Examples: "a=1;b=2;" gives "a=1" and "b=2"; ";" gives a single empty entry, the same as "".
    QStringList entries = AText.split(u';');
    if (entries.size() > 1 && entries.last().isEmpty())
        entries.removeLast();
    return entries;
}

QString EntryName(const QString& AEntry) {
    // Splits at the first "=", so "Pwd=a=b" has the name "Pwd" and the value "a=b"; an entry
    // without "=" has an empty value, which in an overlay removes the entry of that name.
    const qsizetype equals = AEntry.indexOf(u'=');
    return equals < 0 ? AEntry : AEntry.left(equals);
}

QString EntryValue(const QString& AEntry) {
    const qsizetype equals = AEntry.indexOf(u'=');
    return equals < 0 ? QString() : AEntry.mid(equals + 1);
}

qsizetype IndexOfName(const QStringList& AEntries, const QString& AName) {
    // Returns the first match, so only the earliest of duplicate names is ever found.
    for (qsizetype i = 0; i < AEntries.size(); ++i)
        if (EntryName(AEntries[i]).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// The command-line file is checked here, so a missing one raises even when the load step is
// skipped.
TVelqoraIni::TVelqoraIni(TLoadStep AStep) {
    const QString& commandLineFile = ProcessSettings().CommandLineConfigFile;
    if (!commandLineFile.isEmpty()) {
        FOverrideIniFileName = true;
        FVelqoraIni = ExistingFile(commandLineFile);
    }
    if (AStep == TLoadStep::Run)
        Loaded();
}

void TVelqoraIni::Loaded() {
    // Runs before the search so IsMobile follows the program's folder even when the file name is
    // overridden.
    DetectMobile();
    if (!FOverrideIniFileName)
        FVelqoraIni = FindConfigFile(ProgramFileName().trimmed());
    ReadSettings();
}

// Turning it on keeps the current VelqoraIni without reading; turning it off runs the whole load
// step.
void TVelqoraIni::SetOverrideIniFileName(bool AValue) {
    FOverrideIniFileName = AValue;
    if (AValue)
        DetectMobile();
    else
        Loaded();
}

// Turning it on keeps the current values for the setters; turning it off re-reads, which raises
// when ConnStr is empty.
void TVelqoraIni::SetOverrideSettings(bool AValue) {
    FOverrideSettings = AValue;
    if (!AValue)
        ReadSettings();
}

// The path changes even while OverrideSettings is on, but then ReadSettings returns at once and
// the values stay.
void TVelqoraIni::SetVelqoraIni(const QString& AValue) {
    if (!FOverrideIniFileName)
        throw EVqError(QStringLiteral("Cannot set VelqoraIni when OverrideIniFileName is False"));
    FVelqoraIni = ExistingFile(AValue);
    ReadSettings();
}

QString TVelqoraIni::ConnectionString() const {
    return ApplyConnectionStringOverlay(FConnectionString, FConnectionStringOverlay);
}

void TVelqoraIni::SetConnectionString(const QString& AValue) {
    // Each value setter checks first, so a refused set leaves the field unchanged.
    RequireOverrideSettings("ConnectionString");
    FConnectionString = AValue;
}

void TVelqoraIni::SetHelpFilePath(const QString& AValue) {
    RequireOverrideSettings("HelpFilePath");
    FHelpFilePath = AValue;
}

void TVelqoraIni::SetLogFilePath(const QString& AValue) {
    RequireOverrideSettings("LogFilePath");
    FLogFilePath = AValue;
}

void TVelqoraIni::SetServerKey(const QString& AValue) {
    RequireOverrideSettings("ServerKey");
    FServerKey = AValue;
}

void TVelqoraIni::SetLibPathUnexpanded(const QString& AValue) {
    RequireOverrideSettings("LibPathUnexpanded");
    FLibPathUnexpanded = AValue;
}

QString TVelqoraIni::LibPath() const {
    // A relative library path follows the configuration file, so changing VelqoraIni moves LibPath
    // too.
    return ExpandLibPath(FVelqoraIni, FLibPathUnexpanded);
}

void TVelqoraIni::SetPagingEnabled(bool AValue) {
    RequireOverrideSettings("PagingEnabled");
    FPagingEnabled = AValue;
}

void TVelqoraIni::SetIsMobile(bool AValue) {
    RequireOverrideSettings("IsMobile");
    FIsMobile = AValue;
}

QString TVelqoraIni::ReadString(const QString& ASection, const QString& AKey,
                                const QString& ADefault) const {
    // Reads the TVqIniFile stored by the last ReadSettings; before any read, or while
    // OverrideSettings was on, that is the default-constructed one.
    return FIniFile.ReadString(ASection, AKey, ADefault);
}

bool TVelqoraIni::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
    return FIniFile.ReadBool(ASection, AKey, ADefault);
}

QString TVelqoraIni::ApplyConnectionStringOverlay(const QString& AOriginal,
                                                  const QString& AOverlay) {
    // Example: original "Server=a;Pwd=x" and overlay "pwd=y;Server=". "pwd" matches entry 1
    // regardless of case and becomes "pwd=y", taking the overlay's spelling; "Server" has an empty
    // value, so entry 0 is removed. The result is "pwd=y".
    QStringList entries = SplitEntries(AOriginal);
    const QStringList overlay = SplitEntries(AOverlay);
    // An empty overlay is one empty entry, which removes only an entry with an empty name, such as
    // the single entry of an empty original.
    for (const QString& entry : overlay) {
        const QString name = EntryName(entry);
        // The value comes from the first overlay entry of that name, so repeated names all apply
        // the first one's value.
        const QString value = EntryValue(overlay[IndexOfName(overlay, name)]);
        const qsizetype at = IndexOfName(entries, name);
        if (!value.isEmpty()) {
            const QString setting = name + u'=' + value;
            if (at < 0)
                entries.append(setting);
            else
                entries[at] = setting;
        } else if (at >= 0) {
            entries.removeAt(at);
        }
    }
    return entries.join(u';');
}

QString TVelqoraIni::FindConfigFile(const QString& AFileName) {
    const QString folder = FolderOf(AFileName.isEmpty() ? ProgramFileName() : AFileName);

    // Tested before the installation folder and the mounts, so a mobile file hides any
    // Velqora.ini.
    const QString mobileFile = QDir(folder).filePath(kMobileIniName);
    if (IsFile(mobileFile)) {
        // Tested again right before it is handed out, so that a file removed in between is
        // reported by its own name rather than as a failure to read settings.
        if (!IsFile(mobileFile))
            throw EVelqoraIniError(QStringLiteral("Zemtrova.ini not found"));
        return mobileFile;
    }

    // The configuration folder sits beside the installation folder. Without the marker the
    // prefix is empty, which leaves a path relative to the current folder.
    const QString folderPath = folder + u'/';
    // Example: folder "/opt/velqora.app/bin" gives folderPath "/opt/velqora.app/bin/", the marker
    // at 5, prefix "/opt/", and the candidate "/opt/Velqora.Cfg/Velqora.ini".
    const qsizetype marker = folderPath.indexOf(kInstallationMarker, 0, Qt::CaseInsensitive);
    const QString besideInstallation = QDir::cleanPath(
        QFileInfo((marker < 0 ? QString() : folderPath.left(marker)) + kConfigFileInFolder)
            .absoluteFilePath());
    if (IsFile(besideInstallation))
        return besideInstallation;

    // The mount table is read only after both earlier locations have failed.
    const QList<TMount> mounts = ReadMountTable();
    const QString programRoot = FileSystemRoot(folder, mounts);
    // The program's own root is tried whatever its file-system type, since kSearchedFileSystems is
    // applied only in the loop below.
    if (!programRoot.isEmpty() && IsFile(QDir(programRoot).filePath(kConfigFileInFolder)))
        return QDir(programRoot).filePath(kConfigFileInFolder);

    // Table order decides: the first listed mount of an allowed type that has the file wins.
    for (const TMount& mount : mounts) {
        const QString candidate = QDir(mount.Path).filePath(kConfigFileInFolder);
        if (kSearchedFileSystems.contains(mount.Type) && IsFile(candidate))
            return candidate;
    }
    throw EVelqoraIniError(QStringLiteral("Velqora.ini not found."));
}

QString TVelqoraIni::ExpandLibPath(const QString& AIniFile, const QString& ALibPath) {
    // Only "~" and "~/..." mean the home folder; "~name" counts as relative. Example: "lib" with
    // "/etc/vq/Velqora.ini" gives "/etc/vq/lib", canonical when it exists.
    if (ALibPath.startsWith(u'/'))
        return QDir::cleanPath(ALibPath);
    if (ALibPath == QLatin1String("~") || ALibPath.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + ALibPath.mid(1));
    const QString path = QDir(FolderOf(AIniFile)).absoluteFilePath(ALibPath);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

void TVelqoraIni::SetCommandLineConfigFile(const QString& AFileName) {
    // Made absolute now, so a later change of the current folder does not move it.
    ProcessSettings().CommandLineConfigFile =
        AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absoluteFilePath();
}

void TVelqoraIni::SetProgramFileName(const QString& AFileName) {
    ProcessSettings().ProgramFileName = AFileName;
}

void TVelqoraIni::SetMountTableFile(const QString& AFileName) {
    ProcessSettings().MountTableFile = AFileName;
}

// Skipped under OverrideSettings so a hand-set IsMobile stays.
void TVelqoraIni::DetectMobile() {
    if (FOverrideSettings)
        return;
    FIsMobile = IsFile(QDir(FolderOf(ProgramFileName())).filePath(kMobileIniName));
}

void TVelqoraIni::ReadSettings() {
    if (FOverrideSettings)
        return;
    // Replaced first, so ReadString and ReadBool answer from the same file as these properties.
    FIniFile = TVqIniFile(FVelqoraIni);
    FHelpFilePath = FIniFile.ReadString(QStringLiteral("Paths"), QStringLiteral("HelpPath"), {});
    FLogFilePath = FIniFile.ReadString(QStringLiteral("Paths"), QStringLiteral("LogPath"), {});
    FPagingEnabled = FIniFile.ReadBool(QStringLiteral("Paging"), QStringLiteral("Enabled"), false);
    FServerKey = FIniFile.ReadString(QStringLiteral("Server"), QStringLiteral("ServerKey"), {});
    FLibPathUnexpanded =
        FIniFile.ReadString(QStringLiteral("Paths"), QStringLiteral("LibPath"), {});
    FConnectionString =
        FIniFile.ReadString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr"), {});
    // Only ConnStr is required; other keys default to empty or false. When this raises, the other
    // fields already hold the new file's values.
    if (FConnectionString.isEmpty())
        throw EVelqoraIniError(QStringLiteral("Database connection information not found in ") +
                               FVelqoraIni + QStringLiteral(" (DataProvider.ConnStr)"));
}

void TVelqoraIni::RequireOverrideSettings(const char* AProperty) const {
    if (!FOverrideSettings)
        throw EVqError(QStringLiteral("Cannot set %1 when OverrideSettings is False")
                           .arg(QLatin1String(AProperty)));
}

QString TVqCustomConfigInfo::GetConnectString(const QString& AProgramID) {
    const QString connectString =
        LookupWhenConfigured(AProgramID, QStringLiteral("ConnString"), ConnectionString());
    // An empty program value is returned as it is, rather than becoming the overlay alone.
    return connectString.isEmpty()
               ? connectString
               : ApplyConnectionStringOverlay(connectString, ConnectionStringOverlay());
}

QString TVqCustomConfigInfo::GetHelpPath(const QString& AProgramID) {
    return LookupWhenConfigured(AProgramID, QStringLiteral("HelpFile"), HelpFilePath());
}

QString TVqCustomConfigInfo::GetLogPath(const QString& AProgramID) {
    return LookupWhenConfigured(AProgramID, QStringLiteral("LogFile"), LogFilePath());
}

QString TVqCustomConfigInfo::LookupWhenConfigured(const QString& AProgramID,
                                                  const QString& AColumnName,
                                                  const QString& ADefault) {
    // No source is consulted while either is empty, so every lookup then returns empty, even when
    // ADefault is not.
    if (ConnectionString().isEmpty() || AProgramID.isEmpty())
        return QString();
    return LookupProgramValue(AProgramID, AColumnName, ADefault);
}
