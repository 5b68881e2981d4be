/*
 * A modal recorder window: the constructor builds the widgets and wires each button to a handler
 * that drives the audio pipeline FAudio, then calls SetState to enable the buttons that make sense
 * in the new state. The clip lives in FRecordingFile inside a private temporary folder. Record
 * first blanks that file, while Append keeps it and records from its end. A timer polls the
 * pipeline while recording or playing, moving the bar and time labels, and ends the take on end of
 * stream or error. Save moves the file into the save folder under the typed name and accepts the
 * dialog.
 */
#include "fmSoundRcr.h"

#include "VqPrompts.h"
#include "VqTempFolder.h"
#include "VqWaveFile.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Poll period in milliseconds, so the position label updates ten times a second while the timer
// runs.
constexpr int PositionInterval = 100;
const char* const SaveFailed = "Unable to save the audio file. \n\rPlease check the filename.";

// Creates a button owned by AParent and gives it an object name, so it can be found by that name.
QPushButton* NewButton(const QString& AText, const char* AName, QWidget* AParent) {
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(QLatin1String(AName));
    return button;
}

QLabel* NewLabel(const QString& AText, const char* AName, QWidget* AParent) {
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QLatin1String(AName));
    return label;
}
} // namespace

// The members are declared in the order they are initialised here, so FRecordingFile can use
// FWorkFolder. The XXXXXX in the template becomes a unique suffix, and the folder and the clip
// inside it go when the window is destroyed.
TfrmSoundRcr::TfrmSoundRcr(QWidget* AParent, const QString& ASaveFolder)
    : TKdvThemeForm(AParent),
      FSaveFolder(ASaveFolder.isEmpty() ? PrivateTempFolder() : ASaveFolder),
      FWorkFolder(PrivateTempFolder() + QStringLiteral("/Audio-XXXXXX")),
      FRecordingFile(FWorkFolder.filePath(QStringLiteral("AudioFile.wav"))) {
    setObjectName(QStringLiteral("frmSoundRcr"));
    setWindowTitle(QStringLiteral("Audio Recorder"));

    // Created in the order the keyboard visits them.
    barMedia = new QSlider(Qt::Horizontal, this);
    barMedia->setObjectName(QStringLiteral("barMedia"));
    barMedia->setTickPosition(QSlider::NoTicks);
    btnRecord = NewButton(QStringLiteral("Record"), "btnRecord", this);
    btnAppend = NewButton(QStringLiteral("Append"), "btnAppend", this);
    btnPlay = NewButton(QStringLiteral("Play"), "btnPlay", this);
    btnPause = NewButton(QStringLiteral("Pause"), "btnPause", this);
    btnStop = NewButton(QStringLiteral("Stop"), "btnStop", this);
    btnClear = NewButton(QStringLiteral("Clear"), "btnClear", this);
    auto* lblFilename = NewLabel(QStringLiteral("File name:"), "lblFilename", this);
    // The default name matches the working file's name, but Save uses whatever name is typed here.
    edFilename = new QLineEdit(QStringLiteral("AudioFile.wav"), this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    lblFilename->setBuddy(edFilename);
    auto* lblComments = NewLabel(QStringLiteral("Comments:"), "lblComments", this);
    memComments = new QPlainTextEdit(this);
    memComments->setObjectName(QStringLiteral("memComments"));
    // Tab leaves the comments box and moves to Save, instead of typing a tab character.
    memComments->setTabChangesFocus(true);
    lblComments->setBuddy(memComments);
    btnSave = NewButton(QStringLiteral("Save"), "btnSave", this);
    btnSave->setDefault(true);
    btnCancel = NewButton(QStringLiteral("Cancel"), "btnCancel", this);
    lblPosition = NewLabel({}, "lblPosition", this);
    lblLength = NewLabel({}, "lblLength", this);
    // The timer runs only between a start of recording or playing and the next Stop, Pause or end
    // of stream.
    tmrPosition = new QTimer(this);
    tmrPosition->setObjectName(QStringLiteral("tmrPosition"));
    tmrPosition->setInterval(PositionInterval);

    auto* times = new QHBoxLayout;
    times->addWidget(NewLabel(QStringLiteral("Position: "), "lblPositionCaption", this));
    times->addWidget(lblPosition);
    times->addStretch();
    times->addWidget(NewLabel(QStringLiteral("Length:"), "lblLengthCaption", this));
    times->addWidget(lblLength);
    auto* transport = new QHBoxLayout;
    for (QPushButton* button : {btnRecord, btnAppend, btnPlay, btnPause, btnStop, btnClear})
        transport->addWidget(button);
    auto* name = new QHBoxLayout;
    name->addWidget(lblFilename);
    name->addWidget(edFilename, 1);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btnSave);
    closing->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(barMedia);
    layout->addLayout(times);
    layout->addLayout(transport);
    layout->addLayout(name);
    layout->addWidget(lblComments);
    layout->addWidget(memComments, 1);
    layout->addLayout(closing);
    resize(460, 320);

    connect(btnRecord, &QPushButton::clicked, this, &TfrmSoundRcr::RecordClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmSoundRcr::AppendClick);
    connect(btnPlay, &QPushButton::clicked, this, &TfrmSoundRcr::PlayClick);
    connect(btnPause, &QPushButton::clicked, this, &TfrmSoundRcr::PauseClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmSoundRcr::StopClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmSoundRcr::ClearClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSoundRcr::SaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmrPosition, &QTimer::timeout, this, &TfrmSoundRcr::PositionTick);
    // This follows every value change, including a drag, so the label shows where the bar
    // currently points.
    connect(barMedia, &QSlider::valueChanged, this, &TfrmSoundRcr::ShowPosition);
    // actionTriggered fires only for user moves, not for setValue, so the timer's own bar updates
    // never cause a seek.
    connect(barMedia, &QSlider::actionTriggered, this, &TfrmSoundRcr::BarAction);
    // Re-applies the current state without moving focus, so Save is enabled again as soon as the
    // name is no longer empty.
    connect(edFilename, &QLineEdit::textChanged, this, [this] { SetState(FState, nullptr); });

    // Starts with a blank wave file, so ClipLengthMs and playing always have a readable file to
    // work on.
    ResetClip();
    SetState(TState::Empty, btnRecord);
}

QString TfrmSoundRcr::Comments() const {
    return memComments->toPlainText();
}

void TfrmSoundRcr::RecordClick() {
    ResetClip();
    StartRecording();
}

// Moves the bar to the clip's end before recording. For example, a 5 s clip gives end = 5000, and
// StopClick has already set the bar's maximum to 5000. The file is not reset, so the new take
// follows the old one.
void TfrmSoundRcr::AppendClick() {
    const qint64 end = ClipLengthMs();
    barMedia->setValue(int(end));
    ShowPosition(end);
    StartRecording();
}

void TfrmSoundRcr::StartRecording() {
    // The state is set before the pipeline starts, so the buttons are already locked. If starting
    // fails, StopClick moves the window to Stopped.
    SetState(TState::Recording, btnStop);
    if (!FAudio.StartRecording(FRecordingFile)) {
        Prompts().error(FAudio.ErrorText());
        StopClick();
        return;
    }
    tmrPosition->start();
}

// The length is read back from the file's header, since recording may have changed it. The bar
// returns to 0, so the next Play starts at the beginning.
void TfrmSoundRcr::StopClick() {
    FAudio.Stop();
    tmrPosition->stop();
    ShowLength(ClipLengthMs());
    barMedia->setValue(0);
    ShowPosition(0);
    SetState(TState::Stopped, btnPlay);
}

void TfrmSoundRcr::PlayClick() {
    SetState(TState::Playing, btnPause);
    // Playback starts from wherever the bar is: 0 after Stop, or where it was left or dragged
    // after Pause.
    const qint64 from = barMedia->value();
    // If the pipeline still reports playing, it seeks and resumes. Otherwise playback is opened
    // afresh from the file at that position.
    if (FAudio.Playing()) {
        FAudio.Seek(from);
        FAudio.Resume();
    } else if (!FAudio.StartPlaying(FRecordingFile, from)) {
        Prompts().error(FAudio.ErrorText());
        StopClick();
        return;
    }
    tmrPosition->start();
}

void TfrmSoundRcr::PauseClick() {
    FAudio.Pause();
    tmrPosition->stop();
    // Shows the exact position where playback paused, since the last tick may be up to 100 ms old.
    ShowPlayerPosition();
    SetState(TState::Paused, btnPlay);
}

void TfrmSoundRcr::ClearClick() {
    ResetClip();
    SetState(TState::Empty, btnRecord);
}

void TfrmSoundRcr::SaveClick() {
    const QString name = edFilename->text();
    if (!AudioFileNameAllowed(name)) {
        Prompts().error(QString::fromLatin1(AudioFileNameRefusal));
        return;
    }
    // Stops first, so the pipeline has let go of the file before it is moved.
    StopClick();
    const QString target = QDir(FSaveFolder).filePath(WaveFileName(name));
    // QFile::rename returns false when the target already exists. Saving under the name of an
    // existing file therefore shows the warning and keeps the window open.
    if (!QFile::rename(FRecordingFile, target)) {
        Prompts().warning(QString::fromLatin1(SaveFailed));
        return;
    }
    FFilename = target;
    accept();
}

void TfrmSoundRcr::PositionTick() {
    switch (FAudio.Poll()) {
    case TVqAudioPipeline::TEvent::EndOfStream:
        StopClick();
        return;
    // Stopping first also stops the timer, so no further tick runs while the message is shown.
    case TVqAudioPipeline::TEvent::Error:
        StopClick();
        Prompts().error(FAudio.ErrorText());
        return;
    case TVqAudioPipeline::TEvent::None:
        break;
    }
    ShowPlayerPosition();
}

void TfrmSoundRcr::ShowPlayerPosition() {
    const qint64 position = FAudio.PositionMs();
    // While recording, the position is the length recorded so far, so the bar's maximum grows with
    // it.
    if (FAudio.Recording())
        ShowLength(position);
    // The bar is left alone while the user holds it, so the poll does not pull it from under the
    // mouse.
    if (!barMedia->isSliderDown())
        barMedia->setValue(int(position));
    ShowPosition(position);
}

void TfrmSoundRcr::BarAction() {
    if (FState == TState::Playing || FState == TState::Paused)
        FAudio.Seek(barMedia->sliderPosition());
}

void TfrmSoundRcr::ResetClip() {
    // Stops the pipeline first, so it is not using the file while it is overwritten with a blank
    // wave.
    FAudio.Stop();
    // A failure here shows when recording into the file is refused.
    WriteBlankWave(FRecordingFile);
    ShowLength(0);
    ShowPosition(0);
}

qint64 TfrmSoundRcr::ClipLengthMs() const {
    // An unreadable or missing file counts as an empty clip of 0 ms.
    const std::optional<TVqWaveInfo> info = ReadWaveInfo(FRecordingFile);
    return info ? info->DurationMs() : 0;
}

void TfrmSoundRcr::ShowLength(qint64 AMs) {
    // One slider step is one millisecond of the clip.
    barMedia->setMaximum(int(AMs));
    lblLength->setText(FormatAudioTime(AMs));
}

void TfrmSoundRcr::ShowPosition(qint64 AMs) {
    lblPosition->setText(FormatAudioTime(AMs));
}

void TfrmSoundRcr::SetState(TState AState, QPushButton* AFocus) {
    // A button pressed from the keyboard may be disabled now: the next step takes the focus,
    // unless the user is typing elsewhere.
    const QWidget* focus = focusWidget();
    // Button rules: Record in Empty or Stopped; Append and Clear only in Stopped; Play in Stopped
    // or Paused; Pause only in Playing; Stop in Recording, Playing or Paused; Save in any state
    // but Empty, provided a name is typed.
    FState = AState;
    const bool stopped = AState == TState::Stopped;
    btnRecord->setEnabled(AState == TState::Empty || stopped);
    btnAppend->setEnabled(stopped);
    btnPlay->setEnabled(stopped || AState == TState::Paused);
    btnPause->setEnabled(AState == TState::Playing);
    btnStop->setEnabled(AState == TState::Recording || AState == TState::Playing ||
                        AState == TState::Paused);
    btnClear->setEnabled(stopped);
    btnSave->setEnabled(AState != TState::Empty && !edFilename->text().isEmpty());
    // focus was read before the buttons changed, so a button just disabled is still seen here as
    // the focused widget.
    if (AFocus && (!focus || !focus->isEnabled()))
        AFocus->setFocus();
}

TVqWindowResult ShowSoundRecorder(QWidget* AParent, const QString& AFolder) {
    // The window lives on the stack, so its working folder and any unsaved clip are removed when
    // this function returns.
    TfrmSoundRcr window(AParent, AFolder);
    if (window.exec() != QDialog::Accepted)
        return {};
    return {window.Filename(), window.Comments()};
}
