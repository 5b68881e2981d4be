/*
 * Declares the Qt implementation of IVqPrompts, and every member overrides the interface. Default
 * arguments are bound by the static type of the call in C++. So the defaults written here apply
 * only when a caller holds a TVqQtPrompts. Calls made through an IVqPrompts pointer or reference
 * take the interface's own defaults.
 */
#pragma once

#include "VqPrompts.h"

// Qt's message boxes and dialogs over the active window.
class TVqQtPrompts : public IVqPrompts {
public:
    void information(const QString& AText, const QString& ATitle = {}) override;
    void warning(const QString& AText, const QString& ATitle = {}) override;
    void error(const QString& AText, const QString& ATitle = {}) override;
    // Unless a caller picks otherwise, it asks a yes/no question with a question icon.
    TVqAnswer confirm(const QString& AText, TVqButtons AButtons = TVqButtons::YesNo,
                      TVqPromptIcon AIcon = TVqPromptIcon::Question,
                      const QString& ATitle = {}) override;
    std::optional<QString> inputText(const QString& ATitle, const QString& ALabel,
                                     const QString& AValue = {}, int AMaxLength = 0) override;
    QStringList openFiles(const QString& ATitle, const QString& AFilter,
                          const QString& AFolder = {}, bool AMultiple = false,
                          const QString& ASelectedFilter = {}) override;
    QString saveFile(const QString& ATitle, const QString& AFilter,
                     const QString& AFileName = {}) override;
    std::optional<QDate> pickDate(const QString& ATitle, const QDate& ADate) override;
    void timedMessage(const QString& ATitle, const QString& AText, int ASeconds) override;
};
