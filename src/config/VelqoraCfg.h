#pragma once

#include "VqErrors.h"
#include "VqIniFile.h"
#include "VqProgramConfig.h"

#include <QString>
#include <QStringList>

// The workstation's shared configuration file, Velqora.ini (or Zemtrova.ini on a mobile
// installation), read into properties.
//
// Value setters raise EVqError unless OverrideSettings is on; file problems raise
// EVelqoraIniError. Used from the user-interface thread only; each instance reads the file on its
// own and does not watch it afterwards.
class TVelqoraIni {
public:
    // Whether the constructor runs the load step. Skip it to turn on OverrideSettings or
    // OverrideIniFileName first; then either call Loaded() or set VelqoraIni, which reads the
    // file itself.
    enum class TLoadStep { Run, Skip };

    // All flags false, all texts empty; then the load step unless told to skip it, so an instance
    // is ready to use when the constructor returns. When a configuration file was given on the
    // command line (SetCommandLineConfigFile), OverrideIniFileName is on and VelqoraIni is that
    // file instead of the one found by searching.
    explicit TVelqoraIni(TLoadStep AStep = TLoadStep::Run);
    virtual ~TVelqoraIni() = default;
    TVelqoraIni(const TVelqoraIni&) = delete;
    TVelqoraIni& operator=(const TVelqoraIni&) = delete;

    // DetectMobile; unless OverrideIniFileName, VelqoraIni := FindConfigFile for the running
    // program; then ReadSettings.
    void Loaded();

    bool OverrideIniFileName() const { return FOverrideIniFileName; }
    // Stores the flag and detects a mobile installation again; turning it off searches for the
    // file again and re-reads it.
    void SetOverrideIniFileName(bool AValue);
    bool OverrideSettings() const { return FOverrideSettings; }
    // Turning it off re-reads the file, replacing values set by hand.
    void SetOverrideSettings(bool AValue);

    const QString& VelqoraIni() const { return FVelqoraIni; }
    // Needs OverrideIniFileName and an existing file; stores its full path and reads it.
    void SetVelqoraIni(const QString& AValue);

    // The base connection string with ConnectionStringOverlay applied.
    QString ConnectionString() const;
    // Sets the base connection string.
    void SetConnectionString(const QString& AValue);
    const QString& ConnectionStringOverlay() const { return FConnectionStringOverlay; }
    void SetConnectionStringOverlay(const QString& AValue) { FConnectionStringOverlay = AValue; }
    const QString& HelpFilePath() const { return FHelpFilePath; }
    void SetHelpFilePath(const QString& AValue);
    const QString& LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const QString& AValue);
    const QString& ServerKey() const { return FServerKey; }
    void SetServerKey(const QString& AValue);
    const QString& LibPathUnexpanded() const { return FLibPathUnexpanded; }
    void SetLibPathUnexpanded(const QString& AValue);
    // LibPathUnexpanded made absolute (ExpandLibPath).
    QString LibPath() const;
    bool PagingEnabled() const { return FPagingEnabled; }
    void SetPagingEnabled(bool AValue);
    bool IsMobile() const { return FIsMobile; }
    void SetIsMobile(bool AValue);

    // Other keys of the same file, as of the last ReadSettings (defaults when nothing was read).
    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;

    // Lays Overlay's name=value entries over Original's: a non-empty value replaces the entry of
    // that name (in place) or is appended, an empty value removes it. Names ignore case; the
    // first overlay entry of a name gives its value. An entry without "=" is all name.
    static QString ApplyConnectionStringOverlay(const QString& AOriginal, const QString& AOverlay);

    // The configuration file for the program file AFileName (the running program when empty):
    // Zemtrova.ini beside it; else Velqora.Cfg/Velqora.ini beside the installation folder named
    // Velqora.App (any letter case) that holds it, or in the current folder when there is none;
    // else at the root of its file system; else at the first disk or network mount point that
    // has one. Raises EVelqoraIniError when there is none.
    static QString FindConfigFile(const QString& AFileName = QString());

    // ALibPath as an absolute path: "/..." is cleaned, "~/..." is under the home folder, anything
    // else (also empty) is relative to the folder of AIniFile (canonical when it exists).
    static QString ExpandLibPath(const QString& AIniFile, const QString& ALibPath);

    // The file given by the program's --config option; empty (the default) means search. Relative
    // paths are taken against the current folder at the time of the call.
    static void SetCommandLineConfigFile(const QString& AFileName);
    // The running program's file, whose folder is searched and tested for Zemtrova.ini; empty
    // (the default) means QCoreApplication::applicationFilePath(). Tests point it into a scratch
    // tree.
    static void SetProgramFileName(const QString& AFileName);
    // The mount table scanned for file-system roots; empty (the default) means /proc/self/mounts.
    static void SetMountTableFile(const QString& AFileName);

private:
    void DetectMobile();
    void ReadSettings();
    void RequireOverrideSettings(const char* AProperty) const;

    bool FOverrideIniFileName = false;
    bool FOverrideSettings = false;
    QString FVelqoraIni;
    QString FConnectionString;
    QString FConnectionStringOverlay;
    QString FHelpFilePath;
    QString FLogFilePath;
    QString FServerKey;
    QString FLibPathUnexpanded;
    bool FPagingEnabled = false;
    bool FIsMobile = false;
    TVqIniFile FIniFile;
};

// The configuration file plus per-program values (connection string, help path, log path) from a
// source that a subclass provides.
class TVqCustomConfigInfo : public TVelqoraIni, public IVqProgramConfig {
public:
    using TVelqoraIni::TVelqoraIni;

    // Empty when ConnectionString or AProgramID is empty; otherwise the program's value with
    // ConnectionStringOverlay applied (an empty value stays empty).
    QString GetConnectString(const QString& AProgramID) override;
    // Empty when ConnectionString or AProgramID is empty; otherwise the program's value.
    QString GetHelpPath(const QString& AProgramID) override;
    QString GetLogPath(const QString& AProgramID) override;
    // Fills APrograms with every known program identifier.
    virtual void GetProgramList(QStringList& APrograms) = 0;

protected:
    // The program's value in column AColumnName ("ConnString", "HelpFile", "LogFile"), or
    // ADefault when the program is to use the configuration file's own values.
    virtual QString LookupProgramValue(const QString& AProgramID, const QString& AColumnName,
                                       const QString& ADefault) = 0;

private:
    QString LookupWhenConfigured(const QString& AProgramID, const QString& AColumnName,
                                 const QString& ADefault);
};
