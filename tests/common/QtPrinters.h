#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Lets test failures show Qt texts as text.
inline void PrintTo(const QString& AText, std::ostream* AOut) {
    *AOut << '"' << AText.toStdString() << '"';
}

inline void PrintTo(const QStringList& ATexts, std::ostream* AOut) {
    *AOut << '{';
    for (const QString& text : ATexts)
        *AOut << " \"" << text.toStdString() << '"';
    *AOut << " }";
}
