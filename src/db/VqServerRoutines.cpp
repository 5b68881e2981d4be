#include "VqServerRoutines.h"

#include <QHash>

namespace {
QHash<QString, TVqServerRoutine>& routines() {
    static QHash<QString, TVqServerRoutine> map;
    return map;
}

QString routineKey(const QString& AName) {
    QString name = AName.trimmed();
    const int semicolon = name.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        name.truncate(semicolon);
    // Database-qualified names (EMPMAST.dbo.vqsp_Login) name the same routine.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.mid(dot + 1).toLower();
}
} // namespace

void TVqServerRoutines::Register(const TVqServerRoutine& ARoutine) {
    routines().insert(routineKey(ARoutine.Name), ARoutine);
}

const TVqServerRoutine* TVqServerRoutines::Find(const QString& AName) {
    auto it = routines().constFind(routineKey(AName));
    return it == routines().constEnd() ? nullptr : &*it;
}
