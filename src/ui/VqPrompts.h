#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// What the user answered to a confirmation.
enum class TVqAnswer { Yes, No, Cancel, Ok };
// The buttons a confirmation offers.
enum class TVqButtons { YesNo, YesNoCancel, OkCancel };
// The picture beside a confirmation's text.
enum class TVqPromptIcon { Question, Information, Warning, Error };

// Every message box, confirmation, input box and file dialog of the program goes through this
// interface, so that tests can answer them. The program installs TVqQtPrompts.
class IVqPrompts {
public:
    virtual ~IVqPrompts() = default;
    virtual void information(const QString& AText, const QString& ATitle = {}) = 0;
    virtual void warning(const QString& AText, const QString& ATitle = {}) = 0;
    virtual void error(const QString& AText, const QString& ATitle = {}) = 0;
    virtual TVqAnswer confirm(const QString& AText, TVqButtons AButtons = TVqButtons::YesNo,
                              TVqPromptIcon AIcon = TVqPromptIcon::Question,
                              const QString& ATitle = {}) = 0;
    // The text entered, or nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& ATitle, const QString& ALabel,
                                             const QString& AValue = {}) = 0;
    // The files chosen (empty when cancelled); AFilter in Qt's "Text (*.txt)" form.
    virtual QStringList openFiles(const QString& ATitle, const QString& AFilter,
                                  const QString& AFolder = {}, bool AMultiple = false) = 0;
    // The file to write, or empty when cancelled.
    virtual QString saveFile(const QString& ATitle, const QString& AFilter,
                             const QString& AFileName = {}) = 0;
    virtual std::optional<QDate> pickDate(const QString& ATitle, const QDate& ADate) = 0;
    // A message in a stay-on-top window that closes by itself after ASeconds; meanwhile it is
    // painted and the user can do nothing else.
    virtual void timedMessage(const QString& ATitle, const QString& AText, int ASeconds) = 0;
};

// The prompts in use; TVqQtPrompts until others are installed.
IVqPrompts& Prompts();
// Installs APrompts (not owned; nullptr goes back to the Qt prompts) and returns the previous.
IVqPrompts* SetPrompts(IVqPrompts* APrompts);

// Qt's message boxes and dialogs over the active window.
class TVqQtPrompts : public IVqPrompts {
public:
    void information(const QString& AText, const QString& ATitle = {}) override;
    void warning(const QString& AText, const QString& ATitle = {}) override;
    void error(const QString& AText, const QString& ATitle = {}) override;
    TVqAnswer confirm(const QString& AText, TVqButtons AButtons = TVqButtons::YesNo,
                      TVqPromptIcon AIcon = TVqPromptIcon::Question,
                      const QString& ATitle = {}) override;
    std::optional<QString> inputText(const QString& ATitle, const QString& ALabel,
                                     const QString& AValue = {}) override;
    QStringList openFiles(const QString& ATitle, const QString& AFilter,
                          const QString& AFolder = {}, bool AMultiple = false) override;
    QString saveFile(const QString& ATitle, const QString& AFilter,
                     const QString& AFileName = {}) override;
    std::optional<QDate> pickDate(const QString& ATitle, const QDate& ADate) override;
    void timedMessage(const QString& ATitle, const QString& AText, int ASeconds) override;
};
