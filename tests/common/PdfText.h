#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// What a PDF holds, read with the poppler tools (installed by the test script).

// The standard output of a poppler tool run with AArguments.
inline QString Poppler(const char* ATool, const QStringList& AArguments) {
    QProcess tool;
    tool.start(QLatin1String(ATool), AArguments);
    EXPECT_TRUE(tool.waitForFinished(30000)) << ATool;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The text of each page of a PDF.
inline QStringList PdfPages(const QString& AFile) {
    return Poppler("pdftotext", {AFile, QStringLiteral("-")})
        .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}
