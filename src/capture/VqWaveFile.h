#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The PCM layout of a recording. Clips are recorded as 16-bit mono at 22 050 Hz: enough for
// speech, and small enough to keep in the database.
struct TVqWaveFormat {
    int SampleRate = 22050;
    int Channels = 1;
    int BitsPerSample = 16;

    int BlockAlign() const { return Channels * BitsPerSample / 8; }
    int ByteRate() const { return SampleRate * BlockAlign(); }
};

// What the header of a PCM wave file says, and where its samples are.
struct TVqWaveInfo {
    TVqWaveFormat Format;
    qint64 FileSize = 0;
    qint64 RiffSize = 0;   // as written after "RIFF"
    qint64 DataOffset = 0; // where the samples start
    qint64 DataSize = 0;   // as written in the "data" chunk

    qint64 DurationMs() const;
};

// Writes a wave file of AFormat without samples: the clip every new recording starts from. Its
// "data" chunk is the last, so that samples appended to the file extend it.
bool WriteBlankWave(const QString& APath, const TVqWaveFormat& AFormat = {});
// The header of a PCM wave file; nothing when APath is not one.
std::optional<TVqWaveInfo> ReadWaveInfo(const QString& APath);
// Makes the header's sizes cover the samples appended to the end of the file since it was last
// written (an incomplete last sample frame is cut off). The "data" chunk must be the file's last,
// as WriteBlankWave makes it. False when APath is not a PCM wave file or cannot be written.
bool FixWaveSizes(const QString& APath);

// A time as mm:ss, rounded to the nearest second; minutes past 99 are shown whole.
QString FormatAudioTime(qint64 AMilliseconds);

// The text shown when a clip's file name holds a character no file name may contain.
inline constexpr char AudioFileNameRefusal[] =
    "A filename cannot contain any of the following characters: \n\r\t\\ / : * ? \" < > | ";
// False when AName holds any of * / : < > ? \ |.
bool AudioFileNameAllowed(const QString& AName);
// AName with its extension (if any) replaced by ".wav".
QString WaveFileName(const QString& AName);
