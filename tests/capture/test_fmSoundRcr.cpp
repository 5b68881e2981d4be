/*
 * Tests the wave file helpers, the audio time and file name rules, and the sound recorder window.
 * The wave tests append raw samples behind a blank header and check that FixWaveSizes brings every
 * size field back in line with the file. The recorder tests set PAWN_AUDIO_SOURCE to GStreamer's
 * live test tone, so recorded lengths follow real waiting time within LengthToleranceMs. They
 * drive the buttons and the keyboard, then check the enabled buttons, the labels, the saved file's
 * header and that the private Audio-* work folders are removed.
 */
#include "ModalDriver.h"
#include "ScriptedPrompts.h"
#include "VqAudioPipeline.h"
#include "VqTempFolder.h"
#include "VqWaveFile.h"
#include "fmSoundRcr.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A clip's length is what the source delivered between two button presses: the pipeline's start
// and end cost part of the time waited.
constexpr qint64 LengthToleranceMs = 350;

// Only the byte count matters; the value of each byte is never checked.
QByteArray Samples(qint64 ABytes) {
    return QByteArray(ABytes, '\x11');
}

// The bytes go after the existing data without touching the header, so its sizes are stale until
// FixWaveSizes runs.
void AppendTo(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(AData), AData.size());
}

// Checks that APath is a wave file of the recording format whose header counts every sample in
// it, and returns its length.
qint64 CheckedWaveLength(const QString& APath) {
    // An empty result means the file is missing or is not a PCM wave the reader accepts.
    const std::optional<TVqWaveInfo> info = ReadWaveInfo(APath);
    EXPECT_TRUE(info) << APath.toStdString();
    if (!info)
        return -1;
    EXPECT_EQ(info->FileSize, QFileInfo(APath).size());
    // The RIFF size excludes the 8 bytes of the RIFF id and its own size field.
    EXPECT_EQ(info->RiffSize, info->FileSize - 8);
    // The data chunk must run to the end of the file and hold only whole sample frames.
    EXPECT_EQ(info->DataSize, info->FileSize - info->DataOffset);
    EXPECT_EQ(info->DataSize % info->Format.BlockAlign(), 0);
    EXPECT_EQ(info->Format.SampleRate, TVqWaveFormat().SampleRate);
    EXPECT_EQ(info->Format.Channels, TVqWaveFormat().Channels);
    EXPECT_EQ(info->Format.BitsPerSample, TVqWaveFormat().BitsPerSample);
    return info->DurationMs();
}

TEST(WaveFile, HeaderCountsTheSamplesAppendedToTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("clip.wav");
    ASSERT_TRUE(WriteBlankWave(path));
    EXPECT_EQ(CheckedWaveLength(path), 0);
    const TVqWaveFormat format;
    // One second, and half a sample frame that a recording cut off.
    AppendTo(path, Samples(format.ByteRate() + 1));
    ASSERT_TRUE(FixWaveSizes(path));
    EXPECT_EQ(CheckedWaveLength(path), 1000);
    // Another half second of bytes brings the length to 1500 ms.
    AppendTo(path, Samples(format.ByteRate() / 2));
    ASSERT_TRUE(FixWaveSizes(path));
    EXPECT_EQ(CheckedWaveLength(path), 1500);
}

TEST(WaveFile, WhatIsNoPcmWaveIsRefused) {
    QTemporaryDir folder;
    const QString path = folder.filePath("clip.wav");
    ASSERT_TRUE(WriteBlankWave(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray blank = file.readAll();
    // The format tag of floating-point samples.
    QByteArray floats = blank;
    floats[20] = 3;
    // A header cut off before its "data" chunk.
    for (const QByteArray& content : {floats, blank.left(30), QByteArray("RIFF....AVI LIST")}) {
        // The same handle rewrites the file in place for each case.
        ASSERT_TRUE(file.resize(0) && file.seek(0));
        file.write(content);
        file.flush();
        EXPECT_FALSE(ReadWaveInfo(path));
        EXPECT_FALSE(FixWaveSizes(path));
    }
    // A missing file is refused rather than read as empty.
    EXPECT_FALSE(ReadWaveInfo(folder.filePath("missing.wav")));
}

TEST(AudioTime, RoundsToSecondsAndShowsMinutesWhole) {
    // Half a second rounds up: 65500 ms is 65.5 s, which becomes 66 s, shown as 01:06; minutes are
    // never carried into hours, so 6000000 ms is 100:00.
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"},       {499, "00:00"},      {500, "00:01"},
        {59499, "00:59"},   {59500, "01:00"},    {65500, "01:06"},
        {5999499, "99:59"}, {6000000, "100:00"}, {60000000, "1000:00"},
    };
    for (const auto& [ms, shown] : cases)
        EXPECT_EQ(FormatAudioTime(ms), QLatin1String(shown)) << ms;
}

TEST(AudioFileName, RefusesEachForbiddenCharacterAndForcesWav) {
    // Each of the eight characters is refused in the middle of a name, while spaces, dots, hyphens
    // and parentheses pass.
    for (const QChar c : QStringLiteral("*/:<>?\\|"))
        EXPECT_FALSE(AudioFileNameAllowed(QStringLiteral("call%1note").arg(c))) << c.toLatin1();
    EXPECT_TRUE(AudioFileNameAllowed(QStringLiteral("Call 12-3 (front desk).wav")));
    // The last extension is replaced by a lowercase .wav, or .wav is added when there is none;
    // inner dots such as in "call.12" stay.
    const std::pair<const char*, const char*> names[] = {{"note", "note.wav"},
                                                         {"note.mp3", "note.wav"},
                                                         {"note.WAV", "note.wav"},
                                                         {"call.12.ogg", "call.12.wav"}};
    for (const auto& [typed, saved] : names)
        EXPECT_EQ(WaveFileName(QLatin1String(typed)), QLatin1String(saved));
}

// The window, recording from GStreamer's test tone.
class SoundRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test is skipped when GStreamer lacks the test tone element.
        const QString missing = TVqAudioPipeline::Unavailable({QStringLiteral("audiotestsrc")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        // A live source delivers samples in real time, so clip length tracks the time waited.
        qputenv("PAWN_AUDIO_SOURCE", "audiotestsrc is-live=true");
        ASSERT_TRUE(FSaveFolder.isValid());
    }
    // Unsetting the variable keeps the chosen source from leaking into other tests of the process.
    void TearDown() override { qunsetenv("PAWN_AUDIO_SOURCE"); }

    // Each open recorder keeps a work folder named Audio-* in the private temporary folder, and
    // these are counted here.
    static QStringList WorkFolders() {
        return QDir(PrivateTempFolder()).entryList({QStringLiteral("Audio-*")}, QDir::Dirs);
    }
    static void RecordFor(TfrmSoundRcr& AWindow, QPushButton* AButton, int AMs) {
        AButton->click();
        // An enabled Stop button is the sign that recording has begun.
        EXPECT_TRUE(AWindow.btnStop->isEnabled()) << "not recording";
        QTest::qWait(AMs);
        AWindow.btnStop->click();
    }
    // The list is sorted, so the expected lists do not depend on the button layout.
    static QStringList Enabled(const TfrmSoundRcr& AWindow) {
        QStringList names;
        for (const QPushButton* button : AWindow.findChildren<QPushButton*>())
            if (button->isEnabled())
                names.append(button->text());
        names.sort();
        return names;
    }

    TScriptedPrompts FPrompts;
    QTemporaryDir FSaveFolder;
};

TEST_F(SoundRecorder, RecordThenAppendMakesOneClipWithARightHeader) {
    TfrmSoundRcr window(nullptr, FSaveFolder.path());
    EXPECT_EQ(window.windowTitle(), "Audio Recorder");
    // A fresh recorder offers only Record and Cancel.
    EXPECT_EQ(Enabled(window), QStringList({"Cancel", "Record"}));
    window.btnRecord->click();
    QTest::qWait(1000);
    // The display follows the recording.
    EXPECT_EQ(window.lblLength->text(), "00:01");
    EXPECT_EQ(window.lblPosition->text(), "00:01");
    EXPECT_EQ(Enabled(window), QStringList({"Cancel", "Save", "Stop"}));
    window.btnStop->click();
    EXPECT_EQ(Enabled(window),
              QStringList({"Append", "Cancel", "Clear", "Play", "Record", "Save"}));
    EXPECT_EQ(window.lblLength->text(), "00:01");
    // Append adds to the clip instead of replacing it, so the length becomes 00:02 and the
    // position returns to the start.
    RecordFor(window, window.btnAppend, 1000);
    EXPECT_EQ(window.lblLength->text(), "00:02");
    EXPECT_EQ(window.lblPosition->text(), "00:00");
    // The bar's maximum is the clip length in milliseconds.
    EXPECT_NEAR(window.barMedia->maximum(), 2000, LengthToleranceMs);

    window.btnSave->click();
    ASSERT_EQ(window.result(), QDialog::Accepted) << FPrompts.Texts().join('|').toStdString();
    // Without a typed name the clip is saved as AudioFile.wav in the save folder.
    EXPECT_EQ(window.Filename(), FSaveFolder.filePath("AudioFile.wav"));
    EXPECT_NEAR(CheckedWaveLength(window.Filename()), 2000, LengthToleranceMs);
    EXPECT_TRUE(FPrompts.Texts().isEmpty()) << FPrompts.Texts().join('|').toStdString();
}

TEST_F(SoundRecorder, RecordAfterAClipStartsFromBlank) {
    TfrmSoundRcr window(nullptr, FSaveFolder.path());
    RecordFor(window, window.btnRecord, 1500);
    // The second Record discards the first clip, so only about 300 ms is saved, not 1800.
    RecordFor(window, window.btnRecord, 300);
    window.btnSave->click();
    ASSERT_EQ(window.result(), QDialog::Accepted);
    EXPECT_NEAR(CheckedWaveLength(window.Filename()), 300, LengthToleranceMs);
}

TEST_F(SoundRecorder, PlaysFromTheBarToTheEndAndStopsThere) {
    TfrmSoundRcr window(nullptr, FSaveFolder.path());
    RecordFor(window, window.btnRecord, 1000);
    const int length = window.barMedia->maximum();
    // Playback starts from the bar's position, 300 ms before the end.
    window.barMedia->setValue(length - 300);
    window.btnPlay->click();
    EXPECT_EQ(Enabled(window), QStringList({"Cancel", "Pause", "Save", "Stop"}));
    window.btnPause->click();
    // Pausing keeps the position at or past where playback began.
    EXPECT_GE(window.barMedia->value(), length - 300);
    EXPECT_EQ(Enabled(window), QStringList({"Cancel", "Play", "Save", "Stop"}));
    window.btnPlay->click();
    // The end of the clip stops the player and takes it back to the start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.btnRecord->isEnabled(); }, 3000));
    EXPECT_EQ(window.barMedia->value(), 0);
    EXPECT_EQ(window.lblPosition->text(), "00:00");
    EXPECT_TRUE(FPrompts.Texts().isEmpty()) << FPrompts.Texts().join('|').toStdString();
}

TEST_F(SoundRecorder, SaveRefusesBadNamesAndStaysOpenWhenTheMoveFails) {
    TfrmSoundRcr window(nullptr, FSaveFolder.path());
    RecordFor(window, window.btnRecord, 300);
    // An empty name disables Save.
    window.edFilename->clear();
    EXPECT_FALSE(window.btnSave->isEnabled());
    // A name with a forbidden character still enables Save; it is refused only when Save is
    // pressed, with AudioFileNameRefusal.
    window.edFilename->setText("call:1");
    EXPECT_TRUE(window.btnSave->isEnabled());
    window.btnSave->click();
    EXPECT_EQ(FPrompts.Texts(), QStringList(QString::fromLatin1(AudioFileNameRefusal)));
    // A folder of that name is in the way.
    ASSERT_TRUE(QDir(FSaveFolder.path()).mkdir("call.wav"));
    // "call.mp3" is saved as call.wav, where the folder blocks the move.
    window.edFilename->setText("call.mp3");
    window.btnSave->click();
    EXPECT_EQ(FPrompts.Shown().last().Kind, "warning");
    EXPECT_EQ(FPrompts.Shown().last().Text,
              "Unable to save the audio file. \n\rPlease check the filename.");
    // A failed move keeps the window open with no file name.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(window.Filename().isEmpty());
    window.edFilename->setText("call 2");
    window.btnSave->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.Filename(), FSaveFolder.filePath("call 2.wav"));
    // Only the refusal and the warning were shown.
    EXPECT_EQ(FPrompts.Texts().size(), 2);
}

TEST_F(SoundRecorder, ShowReturnsTheClipAndCommentsFromKeyboardUse) {
    const QStringList before = WorkFolders();
    TModalDriver driver;
    driver.Then([&](QWidget* AWindow) {
        auto* window = static_cast<TfrmSoundRcr*>(AWindow);
        // The window's work folder exists while the dialog is open.
        EXPECT_EQ(WorkFolders().size(), before.size() + 1);
        const auto press = [window](Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
            QTest::keyClick(window->focusWidget(), AKey, AModifiers);
        };
        // Space presses the button with the focus; each press hands the focus to the next step.
        EXPECT_EQ(window->focusWidget(), window->btnRecord);
        press(Qt::Key_Space);
        QTest::qWait(500);
        EXPECT_EQ(window->focusWidget(), window->btnStop);
        press(Qt::Key_Space);
        EXPECT_EQ(window->focusWidget(), window->btnPlay);
        // Past Clear to the file name, then the comments and Save.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), window->edFilename);
        // Ctrl+A selects the default name, so the typed text replaces it.
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window->focusWidget(), "Front desk");
        press(Qt::Key_Tab);
        QTest::keyClicks(window->focusWidget(), "Caller reported a theft.");
        press(Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), window->btnSave);
        press(Qt::Key_Space);
        // Rejecting a window that stayed open lets ShowSoundRecorder return instead of leaving the
        // test waiting.
        if (window->isVisible()) {
            ADD_FAILURE() << "the recorder stayed open";
            window->reject();
        }
    });
    const TVqWindowResult result = ShowSoundRecorder(nullptr, FSaveFolder.path());
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(result.File, FSaveFolder.filePath("Front desk.wav"));
    EXPECT_EQ(result.Comments, "Caller reported a theft.");
    // The clip lasts about the 500 ms waited between the two Space presses.
    EXPECT_NEAR(CheckedWaveLength(result.File), 500, LengthToleranceMs);
    // The work folder is removed once the dialog closes.
    EXPECT_EQ(WorkFolders(), before);
}

TEST_F(SoundRecorder, CancelReturnsNothingAndLeavesNoFiles) {
    const QStringList before = WorkFolders();
    TModalDriver driver;
    driver.Then([&](QWidget* AWindow) {
        auto* window = static_cast<TfrmSoundRcr*>(AWindow);
        RecordFor(*window, window->btnRecord, 300);
        // Escape cancels the dialog even with a recorded clip.
        QTest::keyClick(window, Qt::Key_Escape);
    });
    const TVqWindowResult result = ShowSoundRecorder(nullptr, FSaveFolder.path());
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(result.File.isEmpty());
    // Nothing is written to the save folder, and the work folder is removed.
    EXPECT_TRUE(QDir(FSaveFolder.path()).isEmpty());
    EXPECT_EQ(WorkFolders(), before);
}

TEST_F(SoundRecorder, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    TfrmSoundRcr window(nullptr, FSaveFolder.path());
    window.show();
    RecordFor(window, window.btnRecord, 1000);
    window.memComments->setPlainText("Caller reported a theft.");
    // Processing events first lets the comment text be painted before the grab.
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/sound-recorder.png"));
}
} // namespace
