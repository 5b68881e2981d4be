/*
 * Builds, reads and repairs the headers of PCM wave files, and formats clip times and file names.
 * A recording starts as a header-only file from WriteBlankWave; samples are then appended to its
 * end, and FixWaveSizes rewrites the RIFF and data sizes from the file's real length, using the
 * offsets ReadWaveInfo finds by walking the chunks. Every multibyte field is little-endian.
 */
#include "VqWaveFile.h"

#include <QFile>
#include <QtEndian>

namespace {
constexpr int RiffHeaderSize = 12;
constexpr int ChunkHeaderSize = 8;
// The body of a plain PCM "fmt " chunk: tag, channels, rate, byte rate, block align and bits per
// sample.
constexpr int PcmFormatSize = 16;
constexpr quint16 PcmFormatTag = 1;

quint32 ReadU32(const char* AData) {
    return qFromLittleEndian<quint32>(AData);
}
quint16 ReadU16(const char* AData) {
    return qFromLittleEndian<quint16>(AData);
}

void AppendU32(QByteArray& AData, quint32 AValue) {
    char bytes[4];
    qToLittleEndian(AValue, bytes);
    AData.append(bytes, 4);
}

void AppendU16(QByteArray& AData, quint16 AValue) {
    char bytes[2];
    qToLittleEndian(AValue, bytes);
    AData.append(bytes, 2);
}

bool WriteU32At(QFile& AFile, qint64 AOffset, quint32 AValue) {
    char bytes[4];
    qToLittleEndian(AValue, bytes);
    return AFile.seek(AOffset) && AFile.write(bytes, 4) == 4;
}

// Whole bytes per sample from 8 to 32 bits; this keeps BlockAlign above zero for the division in
// FixWaveSizes, and ByteRate above zero for DurationMs.
bool ValidFormat(const TVqWaveFormat& AFormat) {
    return AFormat.SampleRate > 0 && AFormat.Channels > 0 && AFormat.BitsPerSample % 8 == 0 &&
           AFormat.BitsPerSample >= 8 && AFormat.BitsPerSample <= 32;
}
} // namespace

qint64 TVqWaveInfo::DurationMs() const {
    // Example: 44 100 data bytes at the default 22 050 Hz, 16-bit mono (44 100 bytes per second)
    // give 1000 ms.
    return DataSize * 1000 / Format.ByteRate();
}

bool WriteBlankWave(const QString& APath, const TVqWaveFormat& AFormat) {
    QByteArray header;
    header.append("RIFF");
    // The RIFF size counts everything after its own eight bytes: 4 for "WAVE" + 8 + 16 + 8 = 36,
    // in a blank file of 44 bytes.
    AppendU32(header, RiffHeaderSize - 8 + ChunkHeaderSize + PcmFormatSize + ChunkHeaderSize);
    header.append("WAVE");
    header.append("fmt ");
    AppendU32(header, PcmFormatSize);
    AppendU16(header, PcmFormatTag);
    AppendU16(header, quint16(AFormat.Channels));
    AppendU32(header, quint32(AFormat.SampleRate));
    AppendU32(header, quint32(AFormat.ByteRate()));
    AppendU16(header, quint16(AFormat.BlockAlign()));
    AppendU16(header, quint16(AFormat.BitsPerSample));
    header.append("data");
    // No samples yet; FixWaveSizes fills in both sizes once samples are appended.
    AppendU32(header, 0);
    QFile file(APath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(header) == header.size();
}

std::optional<TVqWaveInfo> ReadWaveInfo(const QString& APath) {
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TVqWaveInfo info;
    info.FileSize = file.size();
    const QByteArray riff = file.read(RiffHeaderSize);
    if (riff.size() != RiffHeaderSize || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE")
        return std::nullopt;
    info.RiffSize = ReadU32(riff.constData() + 4);
    bool hasFormat = false;
    // Chunks are walked until "data"; a file that ends first, or a "data" chunk before "fmt ", is
    // refused.
    for (;;) {
        const QByteArray chunk = file.read(ChunkHeaderSize);
        if (chunk.size() != ChunkHeaderSize)
            return std::nullopt;
        const QByteArray id = chunk.left(4);
        const quint32 size = ReadU32(chunk.constData() + 4);
        if (id == "data") {
            if (!hasFormat)
                return std::nullopt;
            info.DataOffset = file.pos();
            info.DataSize = size;
            return info;
        }
        if (id == "fmt ") {
            // Peeked, not read, so that the seek below skips the whole chunk by its declared size,
            // including any extension past 16 bytes.
            const QByteArray fmt = file.peek(PcmFormatSize);
            if (size < PcmFormatSize || fmt.size() != PcmFormatSize ||
                ReadU16(fmt.constData()) != PcmFormatTag)
                return std::nullopt;
            info.Format.Channels = ReadU16(fmt.constData() + 2);
            info.Format.SampleRate = int(ReadU32(fmt.constData() + 4));
            info.Format.BitsPerSample = ReadU16(fmt.constData() + 14);
            if (!ValidFormat(info.Format))
                return std::nullopt;
            hasFormat = true;
        }
        // Chunks are padded to an even size.
        if (!file.seek(file.pos() + size + (size & 1)))
            return std::nullopt;
    }
}

bool FixWaveSizes(const QString& APath) {
    const std::optional<TVqWaveInfo> info = ReadWaveInfo(APath);
    if (!info || info->FileSize < info->DataOffset)
        return false;
    const qint64 blockAlign = info->Format.BlockAlign();
    // Example: DataOffset 44, a file of 1001 bytes and block align 2 give 957 / 2 * 2 = 956 data
    // bytes, so the file is cut to 1000 bytes.
    const qint64 dataSize = (info->FileSize - info->DataOffset) / blockAlign * blockAlign;
    const qint64 fileSize = info->DataOffset + dataSize;
    // Both sizes are 32-bit fields; a file larger than the RIFF size can hold is left untouched.
    if (fileSize - 8 > qint64(UINT32_MAX))
        return false;
    QFile file(APath);
    // The RIFF size again counts everything after its first eight bytes, and the data size sits in
    // the four bytes just before the samples.
    return file.open(QIODevice::ReadWrite) && file.resize(fileSize) &&
           WriteU32At(file, 4, quint32(fileSize - 8)) &&
           WriteU32At(file, info->DataOffset - 4, quint32(dataSize));
}

QString FormatAudioTime(qint64 AMilliseconds) {
    // Rounds to the nearest second: 59 500 ms gives 60 s, shown as 01:00; minutes are padded to
    // two digits but not capped.
    const qint64 seconds = (AMilliseconds + 500) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool AudioFileNameAllowed(const QString& AName) {
    static const QString Forbidden = QStringLiteral("*/:<>?\\|");
    for (const QChar c : AName)
        if (Forbidden.contains(c))
            return false;
    return true;
}

QString WaveFileName(const QString& AName) {
    // Only the last dot counts: "a.b.mp3" gives "a.b.wav", and "notes" gives "notes.wav".
    const qsizetype dot = AName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? AName : AName.left(dot)) + QStringLiteral(".wav");
}
