#include "VqSystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

QString OsUserName() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

QString ProgramFileName() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

qint64 CurrentProcessId() {
    return getpid();
}

QString ProcessStartStamp(qint64 APid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold blanks; fields are counted after it.
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 22 of the whole line is the start time; the text after ")" begins at field 3.
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}
