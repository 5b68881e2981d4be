#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <exception>
#include <functional>

// Reports errors that nothing else handled: writes a report (time, program, version, user,
// personnel number, agency, message, backtrace) into the log folder, or the temp folder when
// none is set, and shows the message through the prompts. After sign-in the user's details
// travel with every report. Fatal signals and uncaught exceptions are reported too, once
// InstallHandlers ran.
class TVqCrashReporter {
public:
    static TVqCrashReporter& Instance();

    void SetLogFolder(const QString& AFolder);
    QString LogFolder() const;
    void SetProgram(const QString& AName, const QString& AVersion);
    // The signed-in user and agency name; empty after sign-out.
    void SetUser(const QString& AUserName, const QString& AAgencyName);
    // A named detail of the signed-in user (personnel number, full name, agency, ...), in the
    // order first set.
    void SetCustomField(const QString& AName, const QString& AValue);
    void ClearUser();

    // Writes the report of AMessage and shows the message; returns the report file's path
    // (empty when it could not be written).
    QString Notify(const QString& AMessage);
    QString Notify(const std::exception& AError);
    // The report text for AMessage and ABacktrace as it is written.
    QString ReportText(const QString& AMessage, const QString& ABacktrace) const;

    // Reports fatal signals (then the process ends as the signal would end it) and exceptions
    // that leave the program (then it aborts).
    void InstallHandlers();

private:
    TVqCrashReporter() = default;
    void PrepareFatalReport();

    QString FLogFolder;
    QString FProgram;
    QString FVersion;
    QString FUserName;
    QString FAgencyName;
    QList<QPair<QString, QString>> FCustomFields;
};

// Runs AStep; an error it raises is reported through the crash reporter and goes no further
// (a data module's creation stops at the failing step and start-up goes on). True when AStep
// ran to its end.
bool RunReported(const std::function<void()>& AStep);
