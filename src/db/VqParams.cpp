/*
 * Holds a dataset's parameters as a list searched by name without regard to letter case. Rebuild
 * replaces the list from a statement's names and carries over entries that already exist.
 */
#include "VqParams.h"

#include "VqErrors.h"

TVqParam* TVqParams::FindParam(const QString& AName) {
    for (auto& p : FItems)
        if (p.Name().compare(AName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TVqParam* TVqParams::FindParam(const QString& AName) const {
    return const_cast<TVqParams*>(this)->FindParam(AName);
}

TVqParam& TVqParams::ParamByName(const QString& AName) {
    if (auto* p = FindParam(AName))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(AName));
}

TVqParam& TVqParams::Add(const TVqParam& AParam) {
    FItems.append(AParam);
    return FItems.last();
}

void TVqParams::Rebuild(const QStringList& ANames) {
    QList<TVqParam> items;
    for (const auto& name : ANames) {
        bool seen = false;
        // Names repeated in any letter case keep only their first entry; for example, ("a", "A",
        // "b") gives two parameters, and an existing "A" keeps its value.
        for (const auto& p : items)
            seen = seen || p.Name().compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        const TVqParam* old = FindParam(name);
        items.append(old ? *old : TVqParam(name));
    }
    FItems = items;
}
