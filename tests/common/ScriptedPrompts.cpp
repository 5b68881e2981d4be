/*
 * Stands in for the program's prompts from construction to destruction, handing the previous
 * prompts back at the end. Every prompt is first recorded (and passed to the OnShow hook); the
 * prompts that need an answer then take the oldest queued one through next, which fails the test
 * and yields an invalid QVariant when the queue is empty.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

// FPrevious holds what SetPrompts returns while this object takes its place; the destructor passes
// it back to SetPrompts.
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

void TScriptedPrompts::record(const TPrompt& APrompt) {
    FShown.append(APrompt);
    // The hook runs before any answer is dequeued, so it sees the program's state as the user
    // would when the prompt appears.
    if (FOnShow)
        FOnShow(APrompt);
}

QVariant TScriptedPrompts::next(const QString& AKind, const QString& AText) {
    if (FAnswers.isEmpty()) {
        ADD_FAILURE() << "No answer queued for " << AKind.toStdString() << ": "
                      << AText.toStdString();
        // An invalid QVariant is also null, so inputText and pickDate treat a missing answer as
        // cancel, and confirm turns it into No.
        return QVariant();
    }
    return FAnswers.takeFirst();
}

void TScriptedPrompts::information(const QString& AText, const QString& ATitle) {
    record({QStringLiteral("information"), AText, ATitle});
}

void TScriptedPrompts::warning(const QString& AText, const QString& ATitle) {
    record({QStringLiteral("warning"), AText, ATitle});
}

void TScriptedPrompts::error(const QString& AText, const QString& ATitle) {
    record({QStringLiteral("error"), AText, ATitle});
}

TVqAnswer TScriptedPrompts::confirm(const QString& AText, TVqButtons, TVqPromptIcon,
                                    const QString& ATitle) {
    record({QStringLiteral("confirm"), AText, ATitle});
    const QVariant answer = next(QStringLiteral("confirm"), AText);
    // Answers are queued as ints; for example Answer(TVqAnswer::Yes) stores its int, which is
    // converted back here.
    return answer.isValid() ? TVqAnswer(answer.toInt()) : TVqAnswer::No;
}

std::optional<QString> TScriptedPrompts::inputText(const QString& ATitle, const QString& ALabel,
                                                   const QString&, int AMaxLength) {
    record({QStringLiteral("inputText"), ALabel, ATitle});
    const QVariant answer = next(QStringLiteral("inputText"), ALabel);
    if (answer.isNull())
        return std::nullopt;
    const QString text = answer.toString();
    // A length of 0 or less means no limit; with 4, an answer of "ABCDEF" comes back as "ABCD".
    return AMaxLength > 0 ? text.left(AMaxLength) : text;
}

QStringList TScriptedPrompts::openFiles(const QString& ATitle, const QString& AFilter,
                                        const QString&, bool, const QString& ASelectedFilter) {
    record({QStringLiteral("openFiles"), AFilter, ATitle, 0, ASelectedFilter});
    // With no answer queued, the invalid QVariant gives an empty list, as if no file were chosen.
    return next(QStringLiteral("openFiles"), AFilter).toStringList();
}

QString TScriptedPrompts::saveFile(const QString& ATitle, const QString& AFilter, const QString&) {
    record({QStringLiteral("saveFile"), AFilter, ATitle});
    return next(QStringLiteral("saveFile"), AFilter).toString();
}

std::optional<QDate> TScriptedPrompts::pickDate(const QString& ATitle, const QDate&) {
    // A date picker has no text, so the title is what the failure message names.
    record({QStringLiteral("pickDate"), QString(), ATitle});
    const QVariant answer = next(QStringLiteral("pickDate"), ATitle);
    if (answer.isNull())
        return std::nullopt;
    return answer.toDate();
}

void TScriptedPrompts::timedMessage(const QString& ATitle, const QString& AText, int ASeconds) {
    record({QStringLiteral("timedMessage"), AText, ATitle, ASeconds});
}
