#include "VqWindowFactories.h"

#include "VqErrors.h"

#include <map>

namespace {
// Windows are opened on the GUI thread only, so the table needs no lock.
std::map<TVqWindowKind, TVqWindowFactory>& factories() {
    static std::map<TVqWindowKind, TVqWindowFactory> table;
    return table;
}
} // namespace

void RegisterWindowFactory(TVqWindowKind AKind, TVqWindowFactory AFactory) {
    if (AFactory)
        factories()[AKind] = std::move(AFactory);
    else
        factories().erase(AKind);
}

bool WindowFactoryRegistered(TVqWindowKind AKind) {
    return factories().count(AKind) != 0;
}

TVqWindowResult OpenRegisteredWindow(TVqWindowKind AKind, QWidget* AParent,
                                     const QString& AContext) {
    const auto it = factories().find(AKind);
    if (it == factories().end())
        throw EVqError(QStringLiteral("This window is not available in this program."));
    // A copy, so a factory that registers again while its window is open stays alive.
    const TVqWindowFactory factory = it->second;
    return factory(AParent, AContext);
}
