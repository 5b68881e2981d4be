#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

TScriptedPrompts::TScriptedPrompts() : FPrevious(SetPrompts(this)) {}

TScriptedPrompts::~TScriptedPrompts() {
    SetPrompts(FPrevious);
}

QStringList TScriptedPrompts::Texts() const {
    QStringList texts;
    for (const TPrompt& p : FShown)
        texts.append(p.Text);
    return texts;
}

QVariant TScriptedPrompts::next(const QString& AKind, const QString& AText) {
    if (FAnswers.isEmpty()) {
        ADD_FAILURE() << "No answer queued for " << AKind.toStdString() << ": "
                      << AText.toStdString();
        return QVariant();
    }
    return FAnswers.takeFirst();
}

void TScriptedPrompts::information(const QString& AText, const QString& ATitle) {
    FShown.append({QStringLiteral("information"), AText, ATitle});
}

void TScriptedPrompts::warning(const QString& AText, const QString& ATitle) {
    FShown.append({QStringLiteral("warning"), AText, ATitle});
}

void TScriptedPrompts::error(const QString& AText, const QString& ATitle) {
    FShown.append({QStringLiteral("error"), AText, ATitle});
}

TVqAnswer TScriptedPrompts::confirm(const QString& AText, TVqButtons, TVqPromptIcon,
                                    const QString& ATitle) {
    FShown.append({QStringLiteral("confirm"), AText, ATitle});
    const QVariant answer = next(QStringLiteral("confirm"), AText);
    return answer.isValid() ? TVqAnswer(answer.toInt()) : TVqAnswer::No;
}

std::optional<QString> TScriptedPrompts::inputText(const QString& ATitle, const QString& ALabel,
                                                   const QString&) {
    FShown.append({QStringLiteral("inputText"), ALabel, ATitle});
    const QVariant answer = next(QStringLiteral("inputText"), ALabel);
    if (answer.isNull())
        return std::nullopt;
    return answer.toString();
}

QStringList TScriptedPrompts::openFiles(const QString& ATitle, const QString& AFilter,
                                        const QString&, bool) {
    FShown.append({QStringLiteral("openFiles"), AFilter, ATitle});
    return next(QStringLiteral("openFiles"), AFilter).toStringList();
}

QString TScriptedPrompts::saveFile(const QString& ATitle, const QString& AFilter, const QString&) {
    FShown.append({QStringLiteral("saveFile"), AFilter, ATitle});
    return next(QStringLiteral("saveFile"), AFilter).toString();
}

std::optional<QDate> TScriptedPrompts::pickDate(const QString& ATitle, const QDate&) {
    FShown.append({QStringLiteral("pickDate"), QString(), ATitle});
    const QVariant answer = next(QStringLiteral("pickDate"), ATitle);
    if (answer.isNull())
        return std::nullopt;
    return answer.toDate();
}

void TScriptedPrompts::timedMessage(const QString& ATitle, const QString& AText, int ASeconds) {
    FShown.append({QStringLiteral("timedMessage"), AText, ATitle, ASeconds});
}
