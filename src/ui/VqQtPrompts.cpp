/*
 * Shows the program's message boxes, confirmations, text input, file dialogs, date picker and
 * timed message with Qt widgets, each parented to the active window. Messages and confirmations
 * are titled with the application name when no title is given. Each call blocks in its dialog's
 * own modal loop until the user answers, or, for the timed message, until its timer fires.
 */
#include "VqQtPrompts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// This may be null when no window of the program is active, and the dialog is then shown without a
// parent.
QWidget* parentWindow() {
    return QApplication::activeWindow();
}

QString titleOr(const QString& ATitle) {
    return ATitle.isEmpty() ? QApplication::applicationName() : ATitle;
}

// The timed message: a plain dialog border with a title and no buttons, which only its timer
// closes.
class TTimedMessage : public QDialog {
public:
    TTimedMessage()
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("TimedMessage"));
        setWindowModality(Qt::ApplicationModal);
    }
    // Left empty so that Escape and close requests leave the window open; only the timer's done()
    // ends it.
    void reject() override {}
};

// Question has no mapping of its own, so it falls through to the question icon below.
QMessageBox::Icon messageIcon(TVqPromptIcon AIcon) {
    switch (AIcon) {
    case TVqPromptIcon::Information:
        return QMessageBox::Information;
    case TVqPromptIcon::Warning:
        return QMessageBox::Warning;
    case TVqPromptIcon::Error:
        return QMessageBox::Critical;
    case TVqPromptIcon::Question:
        break;
    }
    return QMessageBox::Question;
}
} // namespace

void TVqQtPrompts::information(const QString& AText, const QString& ATitle) {
    QMessageBox::information(parentWindow(), titleOr(ATitle), AText);
}

void TVqQtPrompts::warning(const QString& AText, const QString& ATitle) {
    QMessageBox::warning(parentWindow(), titleOr(ATitle), AText);
}

void TVqQtPrompts::error(const QString& AText, const QString& ATitle) {
    QMessageBox::critical(parentWindow(), titleOr(ATitle), AText);
}

TVqAnswer TVqQtPrompts::confirm(const QString& AText, TVqButtons AButtons, TVqPromptIcon AIcon,
                                const QString& ATitle) {
    // Starts from Yes and No; YesNoCancel adds Cancel, and OkCancel replaces both with Ok and
    // Cancel.
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (AButtons == TVqButtons::YesNoCancel)
        buttons |= QMessageBox::Cancel;
    else if (AButtons == TVqButtons::OkCancel)
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(messageIcon(AIcon), titleOr(ATitle), AText, buttons, parentWindow());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TVqAnswer::Yes;
    case QMessageBox::No:
        return TVqAnswer::No;
    case QMessageBox::Ok:
        return TVqAnswer::Ok;
    // Cancel, and any other result the box returns, reads as Cancel.
    default:
        return TVqAnswer::Cancel;
    }
}

std::optional<QString> TVqQtPrompts::inputText(const QString& ATitle, const QString& ALabel,
                                               const QString& AValue, int AMaxLength) {
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(ATitle);
    dialog.setLabelText(ALabel);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(AValue);
    // A length of zero or less leaves the input unlimited; otherwise the limit is set on the
    // dialog's own line edit, found among its children.
    if (AMaxLength > 0)
        if (auto* box = dialog.findChild<QLineEdit*>())
            box->setMaxLength(AMaxLength);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QStringList TVqQtPrompts::openFiles(const QString& ATitle, const QString& AFilter,
                                    const QString& AFolder, bool AMultiple,
                                    const QString& ASelectedFilter) {
    // The filter the user picks is written back into this copy and then dropped.
    QString selected = ASelectedFilter;
    // Qt's own dialog matches a filter's patterns without regard to case, as files from other
    // systems need ("*.TXT" shows a.txt); a desktop's dialog may not.
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (AMultiple)
        return QFileDialog::getOpenFileNames(parentWindow(), ATitle, AFolder, AFilter, &selected,
                                             options);
    const QString file =
        QFileDialog::getOpenFileName(parentWindow(), ATitle, AFolder, AFilter, &selected, options);
    // An empty name means the dialog was cancelled, which gives an empty list rather than a list
    // holding one empty name.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString TVqQtPrompts::saveFile(const QString& ATitle, const QString& AFilter,
                               const QString& AFileName) {
    return QFileDialog::getSaveFileName(parentWindow(), ATitle, AFileName, AFilter);
}

std::optional<QDate> TVqQtPrompts::pickDate(const QString& ATitle, const QDate& ADate) {
    QDialog dialog(parentWindow());
    dialog.setWindowTitle(ATitle);
    // Without a valid date, the calendar opens at today.
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setSelectedDate(ADate.isValid() ? ADate : QDate::currentDate());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Double-clicking a day, or pressing Enter on it, accepts just as the OK button does.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

void TVqQtPrompts::timedMessage(const QString& ATitle, const QString& AText, int ASeconds) {
    // A plain always-on-top window, 450 wide, with a word-wrapped label whose height grows with
    // the text. It waits in its own event loop, not asleep: the window system shows and paints a
    // window only while events are processed. Being modal, and ignoring Escape and close
    // requests, it still holds the program for the whole time.
    TTimedMessage window;
    window.setWindowTitle(ATitle);
    const int width = 450;
    const QFontMetrics metrics(window.font());
    const int lineHeight = metrics.height();
    const int labelWidth = width - 20;
    const int textWidth = metrics.horizontalAdvance(AText);
    // With a width of 450, a text 1000 pixels wide gives 1000 / 450 + 3 = 5 lines; any text up to
    // 450 wide gets 3.
    const int lines = textWidth > width ? textWidth / width + 3 : 3;
    auto* label = new QLabel(AText, &window);
    label->setObjectName(QStringLiteral("lblMessage"));
    label->setWordWrap(true);
    label->setGeometry(10, 10, labelWidth, lines * lineHeight);
    // The window is the label's height plus four line heights and 22 pixels, which leaves room
    // below the label.
    window.setFixedSize(width, label->height() + 4 * lineHeight + 22);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    // Negative seconds become zero, so the window closes as soon as its loop runs the timer.
    QTimer::singleShot(std::max(ASeconds, 0) * 1000, Qt::PreciseTimer, &window,
                       [&window] { window.done(QDialog::Accepted); });
    // Returns only once the timer has called done.
    window.exec();
}
