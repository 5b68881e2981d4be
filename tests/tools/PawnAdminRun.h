#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What one run of the built pawn-admin gave: its exit code and everything it printed.
struct Outcome {
    int ExitCode;
    QString Output;
};

inline Outcome RunAdmin(const QStringList& AArguments) {
    QProcess p;
    p.start(PAWN_ADMIN_PATH, AArguments);
    // A demo site on PostgreSQL takes a while to make.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput())};
}
