#pragma once

#include "VqPrompts.h"

#include <QList>
#include <QVariant>
#include <functional>

// Prompts for tests: each prompt is recorded, and answered with the next queued answer. A prompt
// that wants an answer when none is queued fails the test and gets No/Cancel. Installed for the
// object's lifetime.
class TScriptedPrompts : public IVqPrompts {
public:
    struct TPrompt {
        QString Kind; // "information", "warning", "error", "confirm", "inputText", ...
        QString Text;
        QString Title;
        int Seconds = 0;       // timedMessage only
        QString Selected = {}; // openFiles only: the filter shown first
    };

    TScriptedPrompts();
    ~TScriptedPrompts() override;

    // Queues an answer: a TVqAnswer for confirm, a QString (or null QVariant for cancel) for
    // inputText and saveFile, a QStringList for openFiles, a QDate for pickDate.
    void Answer(const QVariant& AAnswer) { FAnswers.append(AAnswer); }
    void Answer(TVqAnswer AAnswer) { FAnswers.append(QVariant::fromValue(int(AAnswer))); }
    // Called as each prompt is shown, before it is answered: what the program has done by the
    // time the user sees it.
    void SetOnShow(std::function<void(const TPrompt&)> AEvent) { FOnShow = std::move(AEvent); }
    const QList<TPrompt>& Shown() const { return FShown; }
    // The texts shown so far, in order.
    QStringList Texts() const;
    void Clear() { FShown.clear(); }

    void information(const QString& AText, const QString& ATitle = {}) override;
    void warning(const QString& AText, const QString& ATitle = {}) override;
    void error(const QString& AText, const QString& ATitle = {}) override;
    TVqAnswer confirm(const QString& AText, TVqButtons AButtons = TVqButtons::YesNo,
                      TVqPromptIcon AIcon = TVqPromptIcon::Question,
                      const QString& ATitle = {}) override;
    // An answer longer than AMaxLength is cut as the box would cut it.
    std::optional<QString> inputText(const QString& ATitle, const QString& ALabel,
                                     const QString& AValue = {}, int AMaxLength = 0) override;
    QStringList openFiles(const QString& ATitle, const QString& AFilter,
                          const QString& AFolder = {}, bool AMultiple = false,
                          const QString& ASelectedFilter = {}) override;
    QString saveFile(const QString& ATitle, const QString& AFilter,
                     const QString& AFileName = {}) override;
    std::optional<QDate> pickDate(const QString& ATitle, const QDate& ADate) override;
    void timedMessage(const QString& ATitle, const QString& AText, int ASeconds) override;

private:
    QVariant next(const QString& AKind, const QString& AText);
    void record(const TPrompt& APrompt);

    IVqPrompts* FPrevious;
    QList<QVariant> FAnswers;
    QList<TPrompt> FShown;
    std::function<void(const TPrompt&)> FOnShow;
};
