#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

// The keys one window binds, and the pairs of them that clash: Qt treats a key bound twice where
// both can act at once as ambiguous and does neither.
//
// Bound keys: the shortcuts of the window's actions and shortcut objects, and the mnemonics (the
// letter after "&", pressed with Alt) of its buttons, labels with a buddy, group boxes, tabs and
// menu-bar titles. Two of them can act at once unless they sit on different pages of one stack
// (tab pages), or are widget shortcuts of different widgets. Disabled or hidden ones count: they
// may be enabled or shown later. Within each menu, two items with the same mnemonic letter clash
// too (the letter then only moves between them).
namespace ShortcutClashes {

struct TBinding {
    QKeySequence Key;
    QString What;          // for the report
    const QObject* Source; // the action, button, ... that binds the key
    const QWidget* Where;  // where it sits (its pages decide when it can act)
    const QWidget* Only;   // a widget shortcut: acts only while this widget has the focus
};

inline QString Describe(const QObject* AObject, const QString& AText) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QLatin1String(AObject->metaObject()->className()), AText, AObject->objectName());
}

// The pages of stacks that AWidget sits on, innermost first.
inline QList<QPair<const QStackedWidget*, int>> Pages(const QWidget* AWidget) {
    QList<QPair<const QStackedWidget*, int>> pages;
    for (const QWidget* w = AWidget; w && !w->isWindow(); w = w->parentWidget())
        if (const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
            pages.append({stack, stack->indexOf(const_cast<QWidget*>(w))});
    return pages;
}

// Where an action's shortcut can act: the menu bar when a menu on it leads to the action, else
// a widget that shows it; null when nothing does (a menu that pops up from nowhere, for example:
// its shortcuts are only shown there).
inline const QWidget* ShownOn(const QAction* AAction, int ADepth = 0) {
    const QWidget* found = nullptr;
    for (QObject* o : AAction->associatedObjects()) {
        const QWidget* w = qobject_cast<QWidget*>(o);
        if (const auto* menu = qobject_cast<const QMenu*>(w))
            w = ADepth < 8 ? ShownOn(menu->menuAction(), ADepth + 1) : nullptr;
        if (w && (!found || qobject_cast<const QMenuBar*>(w)))
            found = w;
    }
    return found;
}

inline bool CanActTogether(const TBinding& A, const TBinding& B) {
    if (A.Source == B.Source)
        return false;
    // A widget shortcut acts only while its widget has the focus.
    if (A.Only && B.Only && A.Only != B.Only)
        return false;
    if ((A.Only && B.Where->window() != A.Only->window()) ||
        (B.Only && A.Where->window() != B.Only->window()))
        return false;
    for (const auto& [stack, page] : Pages(A.Where))
        for (const auto& [otherStack, otherPage] : Pages(B.Where))
            if (stack == otherStack && page != otherPage)
                return false;
    return true;
}

inline void AddMnemonic(QList<TBinding>& ABindings, const QObject* ASource, const QString& AText,
                        const QWidget* AWhere) {
    const QKeySequence key = QKeySequence::mnemonic(AText);
    if (!key.isEmpty())
        ABindings.append({key, Describe(ASource, AText), ASource, AWhere, nullptr});
}

inline QList<TBinding> Bindings(QWidget* AWindow) {
    QList<TBinding> bindings;
    QList<QWidget*> widgets = AWindow->findChildren<QWidget*>();
    widgets.prepend(AWindow);

    QSet<QAction*> actions;
    for (QAction* a : AWindow->findChildren<QAction*>())
        actions.insert(a);
    for (QWidget* w : widgets)
        for (QAction* a : w->actions())
            actions.insert(a);
    for (QAction* a : std::as_const(actions)) {
        if (a->menu() || a->isSeparator())
            continue;
        // A widget shortcut on a menu item only labels the item: a menu has the focus only while
        // it is open, and then it takes the keys itself.
        const QObjectList shown = a->associatedObjects();
        if (a->shortcutContext() == Qt::WidgetShortcut &&
            std::all_of(shown.cbegin(), shown.cend(),
                        [](const QObject* AShown) { return qobject_cast<const QMenu*>(AShown); }))
            continue;
        const QWidget* where = ShownOn(a);
        if (!where)
            continue;
        const QWidget* only = a->shortcutContext() == Qt::WidgetShortcut ? where : nullptr;
        if (qobject_cast<const QMenuBar*>(where))
            where = AWindow;
        for (const QKeySequence& key : a->shortcuts())
            bindings.append({key, Describe(a, a->text()), a, where, only});
    }
    for (QShortcut* s : AWindow->findChildren<QShortcut*>()) {
        const QWidget* where = qobject_cast<QWidget*>(s->parent());
        for (const QKeySequence& key : s->keys())
            bindings.append({key, Describe(s, key.toString()), s, where,
                             s->context() == Qt::WidgetShortcut ? where : nullptr});
    }

    for (QWidget* w : widgets) {
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A tool button showing an action binds nothing of its own.
            const auto* tool = qobject_cast<QToolButton*>(button);
            if ((!tool || !tool->defaultAction()) && !button->shortcut().isEmpty())
                bindings.append({button->shortcut(), Describe(button, button->text()), button,
                                 button, nullptr});
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            AddMnemonic(bindings, label, label->text(), label);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            AddMnemonic(bindings, box, box->title(), box);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                AddMnemonic(bindings, tabs, tabs->tabText(i), tabs);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                AddMnemonic(bindings, a, a->text(), AWindow);
        }
    }
    return bindings;
}

// Each clash as "key: what and what"; empty when there is none.
inline QStringList Clashes(QWidget* AWindow) {
    QStringList clashes;
    const QList<TBinding> bindings = Bindings(AWindow);
    for (qsizetype i = 0; i < bindings.size(); ++i)
        for (qsizetype j = i + 1; j < bindings.size(); ++j)
            if (bindings[i].Key == bindings[j].Key && CanActTogether(bindings[i], bindings[j]))
                clashes.append(bindings[i].Key.toString() + ": " + bindings[i].What + " and " +
                               bindings[j].What);

    for (QMenu* menu : AWindow->findChildren<QMenu*>()) {
        QList<QAction*> items = menu->actions();
        for (qsizetype i = 0; i < items.size(); ++i)
            for (qsizetype j = i + 1; j < items.size(); ++j) {
                const QKeySequence key = QKeySequence::mnemonic(items[i]->text());
                if (!key.isEmpty() && key == QKeySequence::mnemonic(items[j]->text()))
                    clashes.append(QStringLiteral("%1 in menu \"%2\": \"%3\" and \"%4\"")
                                       .arg(key.toString(), menu->title(), items[i]->text(),
                                            items[j]->text()));
            }
    }
    return clashes;
}

} // namespace ShortcutClashes
