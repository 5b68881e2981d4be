#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What the user answered to a confirmation.
enum class TVqAnswer { Yes, No, Cancel, Ok };
// The buttons a confirmation offers.
enum class TVqButtons { YesNo, YesNoCancel, OkCancel };
// The picture beside a confirmation's text.
enum class TVqPromptIcon { Question, Information, Warning, Error };

// Every message box, confirmation, input box and file dialog of the program goes through this
// interface, so that modules without windows can ask and tests can answer. The program installs
// Qt's dialogs (TVqQtPrompts, in the window layer) at start.
class IVqPrompts {
public:
    virtual ~IVqPrompts() = default;
    virtual void information(const QString& AText, const QString& ATitle = {}) = 0;
    virtual void warning(const QString& AText, const QString& ATitle = {}) = 0;
    virtual void error(const QString& AText, const QString& ATitle = {}) = 0;
    virtual TVqAnswer confirm(const QString& AText, TVqButtons AButtons = TVqButtons::YesNo,
                              TVqPromptIcon AIcon = TVqPromptIcon::Question,
                              const QString& ATitle = {}) = 0;
    // The text entered, or nothing when cancelled; at most AMaxLength characters unless 0.
    virtual std::optional<QString> inputText(const QString& ATitle, const QString& ALabel,
                                             const QString& AValue = {}, int AMaxLength = 0) = 0;
    // The files chosen (empty when cancelled); AFilter in Qt's "Text (*.txt)" form, filters
    // separated by ";;", ASelectedFilter the one shown first.
    virtual QStringList openFiles(const QString& ATitle, const QString& AFilter,
                                  const QString& AFolder = {}, bool AMultiple = false,
                                  const QString& ASelectedFilter = {}) = 0;
    // The file to write, or empty when cancelled.
    virtual QString saveFile(const QString& ATitle, const QString& AFilter,
                             const QString& AFileName = {}) = 0;
    virtual std::optional<QDate> pickDate(const QString& ATitle, const QDate& ADate) = 0;
    // A message in a stay-on-top window that closes by itself after ASeconds; meanwhile it is
    // painted and the user can do nothing else.
    virtual void timedMessage(const QString& ATitle, const QString& AText, int ASeconds) = 0;
};

// The prompts in use. Until some are installed nobody is there to answer: messages go to the
// log and every question is cancelled.
IVqPrompts& Prompts();
// Installs APrompts (not owned; nullptr goes back to none) and returns the previous.
IVqPrompts* SetPrompts(IVqPrompts* APrompts);
