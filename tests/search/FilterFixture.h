#pragma once

#include "VqFormat.h"

#include <QDateTime>
#include <QString>

// Midnight of a day, as date pickers and state texts give it.
inline QDateTime Day(int AYear, int AMonth, int ADay) {
    return QDateTime(QDate(AYear, AMonth, ADay), QTime(0, 0));
}

// The user's short date format for one test, the previous one back afterwards.
class TShortDateFormat {
public:
    explicit TShortDateFormat(const QString& AFormat)
        : FPrevious(TVqFormatSettings::ShortDateFormat()) {
        TVqFormatSettings::SetShortDateFormat(AFormat);
    }
    ~TShortDateFormat() { TVqFormatSettings::SetShortDateFormat(FPrevious); }
    TShortDateFormat(const TShortDateFormat&) = delete;
    TShortDateFormat& operator=(const TShortDateFormat&) = delete;

private:
    QString FPrevious;
};
