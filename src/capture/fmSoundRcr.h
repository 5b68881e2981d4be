#pragma once

#include "KdvThemeForm.h"
#include "VqAudioPipeline.h"
#include "VqWindowFactories.h"

#include <QTemporaryDir>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;

// "Audio Recorder": records a clip from the sound input, plays it back, appends to it or starts
// again, takes comments, and on Save leaves the clip as a wave file in the folder given. The
// clip is worked on in a private folder of the window's own, removed with the window.
class TfrmSoundRcr : public TKdvThemeForm {
    Q_OBJECT
public:
    // ASaveFolder receives the saved clip (the program's private temporary folder when empty).
    explicit TfrmSoundRcr(QWidget* AParent = nullptr, const QString& ASaveFolder = {});

    // The full path of the saved clip; empty until Save succeeded.
    const QString& Filename() const { return FFilename; }
    QString Comments() const;

    QSlider* barMedia;
    QLabel* lblPosition;
    QLabel* lblLength;
    QPushButton* btnRecord;
    QPushButton* btnAppend;
    QPushButton* btnPlay;
    QPushButton* btnPause;
    QPushButton* btnStop;
    QPushButton* btnClear;
    QLineEdit* edFilename;
    QPlainTextEdit* memComments;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QTimer* tmrPosition;

private:
    enum class TState { Empty, Recording, Stopped, Playing, Paused };

    void RecordClick();
    void AppendClick();
    void StopClick();
    void PlayClick();
    void PauseClick();
    void ClearClick();
    void SaveClick();
    void PositionTick();
    void BarAction();

    void StartRecording();
    void ResetClip();
    qint64 ClipLengthMs() const;
    void ShowLength(qint64 AMs);
    void ShowPosition(qint64 AMs);
    // The position (and while recording the length) the player reports.
    void ShowPlayerPosition();
    void SetState(TState AState, QPushButton* AFocus);

    QString FSaveFolder;
    QTemporaryDir FWorkFolder;
    QString FRecordingFile;
    QString FFilename;
    // Declared after the working folder: a recording still running ends before it is removed.
    TVqAudioPipeline FAudio;
    TState FState = TState::Empty;
};

// Shows the recorder modally over AParent, saving into AFolder; the saved file and the comments,
// or an empty file when cancelled.
TVqWindowResult ShowSoundRecorder(QWidget* AParent, const QString& AFolder);
