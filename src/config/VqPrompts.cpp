/*
 * Keeps the installed prompts object in a file-level pointer. When no object is installed, a
 * built-in one logs every text and declines every question. Prompts() reads the pointer on each
 * call, so SetPrompts takes effect at once. A reference obtained earlier still points to the
 * object that was installed when it was taken.
 */
#include "VqPrompts.h"

#include <QtDebug>

namespace {
void logText(const QString& ATitle, const QString& AText) {
    // A title is logged as "Title: text"; with an empty title the text is logged alone.
    qWarning().noquote() << (ATitle.isEmpty() ? AText : ATitle + QStringLiteral(": ") + AText);
}

// What answers before the program installs its prompts, and in programs without windows: the
// texts go to the log, and every question gets the answer that changes nothing.
class TUnansweredPrompts : public IVqPrompts {
public:
    void information(const QString& AText, const QString& ATitle) override {
        logText(ATitle, AText);
    }
    void warning(const QString& AText, const QString& ATitle) override { logText(ATitle, AText); }
    void error(const QString& AText, const QString& ATitle) override { logText(ATitle, AText); }
    TVqAnswer confirm(const QString& AText, TVqButtons AButtons, TVqPromptIcon,
                      const QString& ATitle) override {
        logText(ATitle, AText);
        // YesNo is answered No; YesNoCancel and OkCancel are answered Cancel.
        return AButtons == TVqButtons::YesNo ? TVqAnswer::No : TVqAnswer::Cancel;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, int) override {
        return std::nullopt;
    }
    QStringList openFiles(const QString&, const QString&, const QString&, bool,
                          const QString&) override {
        return {};
    }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QDate> pickDate(const QString&, const QDate&) override { return std::nullopt; }
    void timedMessage(const QString& ATitle, const QString& AText, int) override {
        logText(ATitle, AText);
    }
};

TUnansweredPrompts Unanswered;
// Stays null until SetPrompts is called, and SetPrompts(nullptr) returns to the logging object.
IVqPrompts* Installed = nullptr;
} // namespace

IVqPrompts& Prompts() {
    return Installed ? *Installed : Unanswered;
}

IVqPrompts* SetPrompts(IVqPrompts* APrompts) {
    IVqPrompts* previous = Installed;
    Installed = APrompts;
    // Returning the previous object lets a caller, such as a test, put it back afterwards.
    return previous;
}
