/*
 * Opens a shop's export file and reads it as records of text values; the package and the extension
 * decide whether it is a tab-delimited text file or a dBASE table. Each reader checks the whole
 * file and measures its fields in its constructor. Fail throws EImportFileError at the first
 * fault, so a file that opens has already passed every check. Next then walks the records again
 * from the start, and Value gives the current record's fields by position. LoadImportFile copies
 * an opened file into an in-memory table with one string field per column, each as wide as that
 * column's longest value.
 */
#include "utImportFiles.h"

#include "VqVirtualTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <shapefil.h>

namespace {
// Compared exactly, case included, with the package name the caller passes.
const QString LeadsOnline = QStringLiteral("Leads Online");
const QString LeadsOnlineFL = QStringLiteral("Leads Online FL");
const QString PawnMaster = QStringLiteral("PawnMaster");

// Every error text names the file in single quotes, with the platform's separators.
QString quoted(const QString& APath) {
    return u'\'' + QDir::toNativeSeparators(APath) + u'\'';
}

// Lines of a file, ended by CR, CRLF or LF, read a block at a time.
class TLineReader {
public:
    // Reads from the device's current position, so the caller seeks first.
    explicit TLineReader(QIODevice& ADevice) : FDevice(ADevice) {}

    // The next line without its end; false at the end of the file.
    bool Next(QByteArray& ALine) {
        // Each turn either finds a line end in the buffer or appends another block. The buffer
        // keeps only the unread tail, because fill drops whatever FPos has passed.
        for (;;) {
            const qsizetype end = findEnd();
            if (end >= 0) {
                // A CR at the end of the block may be the first half of a CRLF.
                if (FBuffer[end] == '\r' && end + 1 == FBuffer.size() && fill())
                    continue;
                // Example: with the buffer "ab\r\ncd" and FPos 0, the line is "ab" and FPos moves
                // past both the CR and the LF, to 4.
                ALine = FBuffer.mid(FPos, end - FPos);
                FPos = end + 1;
                if (FBuffer[end] == '\r' && FPos < FBuffer.size() && FBuffer[FPos] == '\n')
                    ++FPos;
                return true;
            }
            // With no more data, a last line that has no end is still returned. An empty remainder
            // ends the reading, so a file that ends in a line end gives no extra empty line.
            if (!fill()) {
                if (FPos >= FBuffer.size())
                    return false;
                ALine = FBuffer.mid(FPos);
                FPos = FBuffer.size();
                return true;
            }
        }
    }

private:
    // The first CR or LF at or after FPos; -1 when the rest of the buffer holds neither.
    qsizetype findEnd() const {
        for (qsizetype i = FPos; i < FBuffer.size(); ++i)
            if (FBuffer[i] == '\r' || FBuffer[i] == '\n')
                return i;
        return -1;
    }
    // Appends the next block; false at the end of the file.
    bool fill() {
        // Reads blocks of 64 KiB. The consumed part before FPos is dropped only when a block
        // arrives, so FPos stays valid once the device is exhausted.
        const QByteArray block = FDevice.read(1 << 16);
        if (block.isEmpty())
            return false;
        FBuffer.remove(0, FPos);
        FPos = 0;
        FBuffer += block;
        return true;
    }

    QIODevice& FDevice;
    QByteArray FBuffer;
    qsizetype FPos = 0;
};

// Also true for an empty list. Both readers use it to pass over records that have no value at all.
bool allEmpty(const QStringList& AValues) {
    return std::all_of(AValues.begin(), AValues.end(),
                       [](const QString& AValue) { return AValue.isEmpty(); });
}

// --- Tab-delimited text ----------------------------------------------------------------------

class TTextImportFile final : public TImportFile {
public:
    // A file that cannot be opened throws here, before the encoding is chosen.
    explicit TTextImportFile(const QString& APath) : TImportFile(APath), FFile(APath) {
        if (!FFile.open(QIODevice::ReadOnly))
            Fail(0, FFile.errorString());
        // Values are decoded one at a time, each whole.
        FDecoder = isUtf8()
                       ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                       : QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
        // Runs at once, so the count and the widths are known before Next reads any record.
        scan();
    }

    QStringList FieldNames() const override { return FNames; }
    int Count() const override { return FCount; }
    QList<int> FieldWidths() const override { return FWidths; }
    // The first call rewinds the file and skips the line of names. Lines whose values are all
    // empty are passed over, as scan did not count them.
    bool Next() override {
        if (!FReader) {
            FFile.seek(0);
            FReader = std::make_unique<TLineReader>(FFile);
            QByteArray header;
            FReader->Next(header);
        }
        QByteArray line;
        while (FReader->Next(line)) {
            FValues = split(line);
            if (!allEmpty(FValues))
                return true;
        }
        return false;
    }
    // Empty for a field beyond the current record's values.
    QString Value(int AField) const override { return FValues.value(AField); }

private:
    // Whether the whole file is valid UTF-8.
    bool isUtf8() {
        // A stateful decoder, so a character split across two 64 KiB reads is not taken for an
        // error. The file is left at its end, and scan seeks back.
        QStringDecoder decoder(QStringConverter::Utf8);
        while (!FFile.atEnd()) {
            const QString part = decoder(FFile.read(1 << 16));
            if (decoder.hasError())
                return false;
        }
        return true;
    }

    // Each tab-separated piece is decoded on its own, so a record has one more value than its line
    // has tabs. A line without tabs gives one value.
    QStringList split(const QByteArray& ALine) const {
        QStringList values;
        for (const QByteArray& value : ALine.split('\t'))
            values.append(FDecoder.decode(value));
        return values;
    }

    // Checks every line, counts the records and measures the fields.
    void scan() {
        // Example: the names "a\tb" followed by the lines "1\t2", "" and "3\t4" give a count of 2
        // and widths of 1. The empty line is skipped before its value count is checked.
        FFile.seek(0);
        TLineReader reader(FFile);
        QByteArray line;
        if (!reader.Next(line))
            Fail(0, QStringLiteral("the file is empty."));
        // A leading mark of three bytes is dropped so that it does not become part of the first
        // field name.
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        checkText(line, 0);
        FNames = split(line);
        // Names are trimmed, and a blank one, such as a trailing tab makes, stops the import.
        for (int i = 0; i < FNames.size(); ++i) {
            FNames[i] = FNames[i].trimmed();
            if (FNames[i].isEmpty())
                Fail(0,
                     QStringLiteral("column %1 of the first line has no field name.").arg(i + 1));
        }
        // Widths start at 1, so a column whose values are all empty still gets a field of one
        // character.
        FWidths = QList<int>(FNames.size(), 1);
        for (int record = 1; reader.Next(line); ++record) {
            checkText(line, record);
            const QStringList values = split(line);
            if (allEmpty(values))
                continue;
            if (values.size() != FNames.size())
                Fail(record, QStringLiteral("the record has %1 values; the first line names %2 "
                                            "fields.")
                                 .arg(values.size())
                                 .arg(FNames.size()));
            for (int i = 0; i < values.size(); ++i)
                FWidths[i] = std::max(FWidths[i], int(values[i].size()));
            ++FCount;
        }
        // A file of only the names, or of the names and blank lines, is refused.
        if (FCount == 0)
            Fail(0, QStringLiteral("the file has no records after its line of field names."));
    }

    // Checked on every line before it is split, so a binary file fails with the number of the line
    // where the byte sits.
    void checkText(const QByteArray& ALine, int ARecord) const {
        if (ALine.contains('\0'))
            Fail(ARecord, QStringLiteral("the line holds a NUL byte; the file is not a text "
                                         "export."));
    }

    QFile FFile;
    // Mutable because split, a const method, decodes with it.
    mutable QStringDecoder FDecoder;
    QStringList FNames;
    QList<int> FWidths;
    int FCount = 0;
    // Created on the first Next, which rewinds the file; null until then.
    std::unique_ptr<TLineReader> FReader;
    QStringList FValues;
};

// --- dBASE -----------------------------------------------------------------------------------

// The code page that a table's language driver byte names; Windows-1252 for none or one not
// known.
const char* codePageOf(quint8 ALanguageDriver) {
    // The name returned goes straight to QStringDecoder in readHeader. Several bytes share one
    // code page.
    switch (ALanguageDriver) {
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
        return "IBM437";
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
        return "IBM850";
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
    case 0x64:
        return "IBM852";
    case 0x26:
    case 0x65:
        return "IBM866";
    case 0x08:
    case 0x17:
    case 0x66:
        return "IBM865";
    case 0x24:
        return "IBM860";
    case 0x1C:
        return "IBM863";
    case 0x67:
        return "IBM861";
    case 0x6A:
        return "IBM737";
    case 0x6B:
        return "IBM857";
    case 0x04:
        return "macintosh";
    case 0xC8:
        return "windows-1250";
    case 0xC9:
        return "windows-1251";
    case 0xCA:
        return "windows-1254";
    case 0xCB:
        return "windows-1253";
    case 0xCC:
        return "windows-1257";
    case 0x7D:
        return "windows-1255";
    case 0x7E:
        return "windows-1256";
    case 0x13:
    case 0x7B:
        return "Shift_JIS";
    case 0x4D:
    case 0x7A:
        return "GBK";
    case 0x4E:
    case 0x79:
        return "windows-949";
    case 0x4F:
    case 0x78:
        return "Big5";
    case 0x50:
    case 0x7C:
        return "windows-874";
    default:
        return "windows-1252";
    }
}

// How a memo field's text is found in the memo file. None when the table has no memo fields;
// otherwise the layout that the version byte, or else a memo field, implies.
enum class TMemoKind { None, DBase3, DBase4, FoxPro };

class TDbfImportFile final : public TImportFile {
public:
    // The header is checked with a plain read before shapelib opens the table, so a damaged or
    // truncated file is refused with a reason. The memo file is opened before scan, because scan
    // reads the memos.
    explicit TDbfImportFile(const QString& APath) : TImportFile(APath) {
        readHeader();
        FDbf.reset(DBFOpen(QFile::encodeName(APath).constData(), "rb"));
        if (!FDbf)
            Fail(0, QStringLiteral("the file is not a dBASE table."));
        readFields();
        openMemo();
        scan();
    }

    QStringList FieldNames() const override {
        QStringList names;
        for (const TField& field : FFields)
            names.append(field.Name);
        return names;
    }
    int Count() const override { return FCount; }
    QList<int> FieldWidths() const override { return FWidths; }
    // FRow starts at -1. Deleted and wholly empty records are skipped, as scan skipped them.
    bool Next() override {
        while (++FRow < FRecords) {
            if (readRecord(FRow + 1, FValues))
                return true;
        }
        return false;
    }
    QString Value(int AField) const override { return FValues.value(AField); }

private:
    // Offset is the field's byte position within a raw record; Type is the type letter that
    // shapelib reports.
    struct TField {
        QString Name;
        char Type = 'C';
        int Offset = 0;
        int Width = 0;
    };

    // The header as the file gives it, checked against the file's size: a header that
    // promises more records than the file holds is a truncated file.
    void readHeader() {
        QFile file(Path());
        if (!file.open(QIODevice::ReadOnly))
            Fail(0, file.errorString());
        const QByteArray head = file.read(32);
        if (head.size() < 32)
            Fail(0, QStringLiteral("the file is too short for a dBASE table."));
        // The first byte picks the memo layout. The versions of the first group leave FMemoKind
        // None, and any byte not listed refuses the file.
        FVersion = quint8(head[0]);
        switch (FVersion) {
        case 0x02:
        case 0x03:
        case 0xFB:
            break;
        case 0x83:
            FMemoKind = TMemoKind::DBase3;
            break;
        case 0x8B:
        case 0x8E:
        case 0x43:
        case 0x63:
        case 0xCB:
            FMemoKind = TMemoKind::DBase4;
            break;
        case 0xF5:
        case 0x30:
        case 0x31:
        case 0x32:
            FMemoKind = TMemoKind::FoxPro;
            break;
        case 0x04:
        case 0x8C:
            Fail(0, QStringLiteral("dBASE 7 tables are not read; save the table as dBASE 5, "
                                   "dBASE IV or FoxPro."));
        default:
            Fail(0, QStringLiteral("the file is not a dBASE table (its first byte is %1).")
                        .arg(FVersion, 2, 16, QLatin1Char('0')));
        }
        // The header's numbers are little-endian: the record count at offset 4, the header length
        // at 8 and the record length at 10.
        const qint64 promised = qFromLittleEndian<quint32>(head.constData() + 4);
        const int headerLength = qFromLittleEndian<quint16>(head.constData() + 8);
        FRecordLength = qFromLittleEndian<quint16>(head.constData() + 10);
        // The language driver byte at offset 29 picks the decoder for text fields and memos.
        FDecoder = QStringDecoder(codePageOf(quint8(head[29])), QStringConverter::Flag::Stateless);
        // The fixed part is 32 bytes, so a header length under 33 leaves no room for the
        // descriptors' end mark.
        if (FRecordLength < 1 || headerLength < 33)
            Fail(0, QStringLiteral("its header is damaged."));
        // The fields' widths, from their descriptors up to the end mark, must make up a record.
        const QByteArray descriptors = file.read(headerLength - 32);
        // Starts at 1 for the flag byte that begins each record. Example: fields 10 and 8 bytes
        // wide give 19, which must equal the header's record length.
        int width = 1;
        for (qsizetype at = 0; at + 32 <= descriptors.size() && descriptors[at] != '\x0D'; at += 32)
            width += quint8(descriptors[at + 16]);
        if (width != FRecordLength)
            Fail(0, QStringLiteral("its header gives records of %1 bytes, its fields %2.")
                        .arg(FRecordLength)
                        .arg(width));
        // Counts the whole records after the header. Example: a 1000-byte file with a 100-byte
        // header and 50-byte records holds 18, so a header that promises 20 is refused. A file
        // longer than promised is accepted, and only the promised records are read.
        const qint64 held = (file.size() - headerLength) / FRecordLength;
        if (held < promised)
            Fail(0, QStringLiteral("its header promises %1 records; the file holds %2.")
                        .arg(promised)
                        .arg(std::max<qint64>(held, 0)));
        FRecords = int(promised);
    }

    void readFields() {
        // Offsets come from shapelib's handle. A skipped field still takes its bytes in every
        // record, but nothing reads them, since only FFields are walked.
        for (int i = 0; i < DBFGetFieldCount(FDbf.get()); ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int size = 0;
            int decimals = 0;
            DBFGetFieldInfo(FDbf.get(), i, name, &size, &decimals);
            TField field;
            field.Type = DBFGetNativeFieldType(FDbf.get(), i);
            field.Offset = FDbf->panFieldOffset[i];
            field.Width = size;
            // The null flags of Visual FoxPro and pictures or OLE objects are not text.
            if (field.Type == '0' || field.Type == 'G' || field.Type == 'P')
                continue;
            field.Name = QString::fromLatin1(name).trimmed();
            // A memo field in a table whose version byte named no memo layout is read as a dBASE
            // III memo.
            if (isMemo(field) && FMemoKind == TMemoKind::None)
                FMemoKind = TMemoKind::DBase3;
            FFields.append(field);
        }
        // A table whose fields were all skipped is refused as well.
        if (FFields.isEmpty())
            Fail(0, QStringLiteral("the table has no fields."));
    }

    bool isMemo(const TField& AField) const {
        // dBASE IV keeps binary memos under B, which Visual FoxPro uses for doubles.
        return AField.Type == 'M' || (AField.Type == 'B' && !visualFoxPro());
    }
    bool visualFoxPro() const { return FVersion >= 0x30 && FVersion <= 0x32; }

    // The memo file beside the table, whatever the case of its name.
    void openMemo() {
        // A table without memo fields needs no memo file.
        if (std::none_of(FFields.begin(), FFields.end(),
                         [this](const TField& AField) { return isMemo(AField); }))
            return;
        const QFileInfo table(Path());
        const QString extension =
            FMemoKind == TMemoKind::FoxPro ? QStringLiteral("fpt") : QStringLiteral("dbt");
        const QString wanted = table.completeBaseName() + u'.' + extension;
        // Lists the table's folder so that the memo file is found whatever the case of its name.
        // When several names match, the last one listed is used.
        for (const QFileInfo& candidate : table.dir().entryInfoList(QDir::Files))
            if (candidate.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
                FMemo.setFileName(candidate.filePath());
        if (FMemo.fileName().isEmpty() || !FMemo.open(QIODevice::ReadOnly))
            Fail(0, QStringLiteral("its memo file %1 is missing.").arg(wanted.toUpper()));
        const QByteArray head = FMemo.read(32);
        // The memo header holds the block size: big-endian at offset 6 for FoxPro, little-endian
        // at offset 20 for dBASE IV. A dBASE III memo file keeps 512.
        if (FMemoKind == TMemoKind::FoxPro)
            FBlockSize = head.size() >= 8 ? qFromBigEndian<quint16>(head.constData() + 6) : 0;
        else if (FMemoKind == TMemoKind::DBase4)
            FBlockSize = head.size() >= 22 ? qFromLittleEndian<quint16>(head.constData() + 20) : 0;
        // A zero or unreadable size falls back to 64 for FoxPro and 512 otherwise.
        if (FBlockSize == 0)
            FBlockSize = FMemoKind == TMemoKind::FoxPro ? 64 : 512;
    }

    // Checks every record, counts those that are not deleted and not wholly empty, and
    // measures the fields.
    void scan() {
        // Memo fields start at width 1 rather than their pointer's width, so their width becomes
        // their longest text. Every width is at least 1.
        FWidths.clear();
        for (const TField& field : FFields)
            FWidths.append(std::max(1, isMemo(field) ? 1 : field.Width));
        QStringList values;
        // Record numbers are passed on from 1, as Fail reports them.
        for (int row = 0; row < FRecords; ++row) {
            if (!readRecord(row + 1, values))
                continue;
            for (int i = 0; i < values.size(); ++i)
                FWidths[i] = std::max(FWidths[i], int(values[i].size()));
            ++FCount;
        }
        if (FCount == 0)
            Fail(0, QStringLiteral("the table has no records."));
    }

    // The values of record ARecord (from 1); false for a deleted or wholly empty one.
    bool readRecord(int ARecord, QStringList& AValues) const {
        // shapelib gives the raw record, flag byte first. A null result stops the import and names
        // the record.
        const char* raw = DBFReadTuple(FDbf.get(), ARecord - 1);
        if (!raw)
            Fail(ARecord, QStringLiteral("the record cannot be read."));
        if (raw[0] == '*')
            return false;
        AValues.clear();
        for (const TField& field : FFields)
            AValues.append(value(field, raw + field.Offset, ARecord));
        return !allEmpty(AValues);
    }

    // Trailing spaces and NULs are padding and are cut before decoding; leading spaces stay.
    QString text(QByteArrayView ABytes) const {
        qsizetype size = ABytes.size();
        while (size > 0 && (ABytes[size - 1] == ' ' || ABytes[size - 1] == '\0'))
            --size;
        return FDecoder.decode(ABytes.first(size));
    }

    // AData points at the field's bytes within the raw record, and each type's bytes are turned
    // into text.
    QString value(const TField& AField, const char* AData, int ARecord) const {
        const QByteArrayView bytes(AData, AField.Width);
        if (isMemo(AField))
            return memo(AField, bytes, ARecord);
        switch (AField.Type) {
        case 'N':
        case 'F':
        case 'D': {
            // Writers mark a number without a value with asterisks, a date with zeros.
            const QString number = QString::fromLatin1(bytes.toByteArray()).trimmed();
            const QChar none = AField.Type == 'D' ? u'0' : u'*';
            // Example: "****", a blank number and the date "00000000" each give an empty value; "
            // 12.5" gives "12.5".
            return number.count(none) == number.size() ? QString() : number;
        }
        case 'L':
            switch (bytes.isEmpty() ? ' ' : bytes[0]) {
            case 'T':
            case 't':
            case 'Y':
            case 'y':
                return QStringLiteral("T");
            case 'F':
            case 'f':
            case 'N':
            case 'n':
                return QStringLiteral("F");
            default:
                return QString();
            }
        // A four-byte field is a little-endian binary integer; any other width is read as text.
        case 'I':
            return AField.Width == 4 ? QString::number(qFromLittleEndian<qint32>(AData))
                                     : text(bytes);
        case 'Y': {
            if (AField.Width != 8)
                return text(bytes);
            // A 64-bit integer of ten-thousandths. Example: 123450 gives "12.3450", always with
            // four decimals and a point, whatever the locale.
            const qint64 tenThousandths = qFromLittleEndian<qint64>(AData);
            return QLocale::c().toString(double(tenThousandths) / 10000.0, 'f', 4);
        }
        case 'B':
        case 'O': {
            if (AField.Width != 8)
                return text(bytes);
            // The eight bytes are the bits of a double, copied as they are. It is printed in the
            // shortest form that reads back to the same number.
            double number = 0;
            const quint64 word = qFromLittleEndian<quint64>(AData);
            std::memcpy(&number, &word, sizeof number);
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case 'T': {
            if (AField.Width != 8)
                return text(bytes);
            // A Julian day number followed by milliseconds after midnight; day 0 means no value.
            const qint32 day = qFromLittleEndian<qint32>(AData);
            const qint32 ms = qFromLittleEndian<qint32>(AData + 4);
            if (day == 0)
                return QString();
            return QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addMSecs(ms))
                .toString(Qt::ISODate);
        }
        default:
            return text(bytes);
        }
    }

    // A memo's text; empty when the record has none.
    QString memo(const TField& AField, QByteArrayView APointer, int ARecord) const {
        // The field holds the memo's first block number, either as four binary bytes or as digits.
        // A blank or non-positive number means no memo.
        qint64 block = 0;
        if (AField.Width == 4) {
            block = qFromLittleEndian<qint32>(APointer.data());
        } else {
            const QByteArray digits = APointer.toByteArray().trimmed();
            if (digits.isEmpty())
                return QString();
            bool number = false;
            block = digits.toLongLong(&number);
            if (!number)
                Fail(ARecord, QStringLiteral("field %1 holds no memo number.").arg(AField.Name));
        }
        if (block <= 0)
            return QString();
        // Example: block 3 with 512-byte blocks starts at byte 1536.
        const qint64 start = block * FBlockSize;
        // Fail throws, so each call to this ends the read.
        const auto pastEnd = [&] {
            Fail(ARecord, QStringLiteral("the memo of field %1 lies past the end of the memo "
                                         "file.")
                              .arg(AField.Name));
        };
        if (start >= FMemo.size())
            pastEnd();
        FMemo.seek(start);
        QByteArray data;
        // A FoxPro memo starts with an 8-byte header whose big-endian length at offset 4 is the
        // size of its text.
        if (FMemoKind == TMemoKind::FoxPro) {
            const QByteArray head = FMemo.read(8);
            const qint64 length =
                head.size() == 8 ? qFromBigEndian<quint32>(head.constData() + 4) : -1;
            if (length < 0 || start + 8 + length > FMemo.size())
                pastEnd();
            data = FMemo.read(length);
        } else {
            // Peeked, not read, so a dBASE IV memo without this header is read from its first byte
            // as dBASE III text.
            const QByteArray head = FMemo.peek(8);
            if (FMemoKind == TMemoKind::DBase4 && head.startsWith("\xFF\xFF\x08\x00")) {
                // The header's length counts the header's own 8 bytes, so they are taken off.
                const qint64 length = qFromLittleEndian<quint32>(head.constData() + 4) - 8;
                if (length < 0 || start + 8 + length > FMemo.size())
                    pastEnd();
                FMemo.skip(8);
                data = FMemo.read(length);
            } else {
                // dBASE III ends a memo with 0x1A.
                for (;;) {
                    // Example: with 512-byte blocks and the end byte 700 bytes in, two blocks are
                    // read and 700 bytes kept. A short read at the end of the file also stops the
                    // loop.
                    const QByteArray part = FMemo.read(FBlockSize);
                    const qsizetype end = part.indexOf('\x1A');
                    data += end < 0 ? part : part.left(end);
                    if (end >= 0 || part.size() < FBlockSize)
                        break;
                }
            }
        }
        // Decoded with the table's code page, then trimmed at both ends.
        return text(data).trimmed();
    }

    // Closed also when the constructor refuses the table.
    struct TDbfCloser {
        void operator()(DBFHandle AHandle) const { DBFClose(AHandle); }
    };
    std::unique_ptr<DBFInfo, TDbfCloser> FDbf;
    quint8 FVersion = 0;
    int FRecords = 0;
    int FRecordLength = 0;
    // Mutable, like FMemo, because the const readers decode and seek with them.
    mutable QStringDecoder FDecoder;
    TMemoKind FMemoKind = TMemoKind::None;
    // Bytes per memo block; openMemo sets it from the memo header or the fallback.
    int FBlockSize = 512;
    mutable QFile FMemo;
    QList<TField> FFields;
    QList<int> FWidths;
    int FCount = 0;
    // The zero-based row of the current record; -1 before the first Next.
    int FRow = -1;
    QStringList FValues;
};

// Compares the part after the last dot, without regard to case; "export.TXT" matches "txt".
bool hasExtension(const QString& AFileName, const char* AExtension) {
    return QFileInfo(AFileName).suffix().compare(QLatin1String(AExtension), Qt::CaseInsensitive) ==
           0;
}
} // namespace

// The package and the extension must both match; a PawnMaster .txt or a Leads Online .dbf gives
// None.
TImportFileKind ImportFileKindOf(const QString& APackage, const QString& AFileName) {
    if ((APackage == LeadsOnline || APackage == LeadsOnlineFL) && hasExtension(AFileName, "txt"))
        return TImportFileKind::TabText;
    if (APackage == PawnMaster && hasExtension(AFileName, "dbf"))
        return TImportFileKind::DBase;
    return TImportFileKind::None;
}

// The text for a file for which ImportFileKindOf gave None; a known package gets the form its
// exports take.
QString NotReadableAsMessage(const QString& APackage, const QString& AFileName) {
    if (APackage == LeadsOnline || APackage == LeadsOnlineFL)
        return QStringLiteral("%1 exports are tab-delimited text files (.TXT); %2 is not one.")
            .arg(APackage, quoted(AFileName));
    if (APackage == PawnMaster)
        return QStringLiteral("%1 exports are dBASE tables (.DBF); %2 is not one.")
            .arg(APackage, quoted(AFileName));
    return QStringLiteral("No configuration available for this file type. [%1]").arg(AFileName);
}

// A file of exactly 36 columns takes the plain Leads Online name; any other count takes the FL
// one.
QString LeadsOnlineFormatName(int AColumnCount) {
    return AColumnCount == 36 ? LeadsOnline : LeadsOnlineFL;
}

// Always throws. A record of 0 or below stands for the file as a whole and leaves the record
// number out of the text.
void TImportFile::Fail(int ARecord, const QString& AText) const {
    throw EImportFileError(
        ARecord > 0
            ? QStringLiteral("File %1, record %2: %3").arg(quoted(FPath)).arg(ARecord).arg(AText)
            : QStringLiteral("File %1: %2").arg(quoted(FPath), AText));
}

// The existence check comes first, so a missing path gets its own message. The reader's
// constructor then checks the whole file and may throw.
std::unique_ptr<TImportFile> TImportFile::Open(const QString& APath, TImportFileKind AKind) {
    if (!QFileInfo(APath).isFile())
        throw EImportFileError(QStringLiteral("File %1 does not exist.").arg(quoted(APath)));
    switch (AKind) {
    case TImportFileKind::TabText:
        return std::make_unique<TTextImportFile>(APath);
    case TImportFileKind::DBase:
        return std::make_unique<TDbfImportFile>(APath);
    case TImportFileKind::None:
        break;
    }
    // Reached for TImportFileKind::None.
    throw EImportFileError(
        QStringLiteral("No configuration available for this file type. [%1]").arg(APath));
}

// Replaces the table's field definitions. Each field is a string as wide as the file's longest
// value for that column.
void LoadImportFile(TImportFile& AFile, TVirtualTable& ATable) {
    const QStringList names = AFile.FieldNames();
    const QList<int> widths = AFile.FieldWidths();
    ATable.ClearFieldDefs();
    for (int i = 0; i < names.size(); ++i)
        ATable.AddFieldDef(names[i], QMetaType::QString, widths[i]);
    ATable.Open();
    // Values are placed by position, so field i of the table gets value i of each record.
    while (AFile.Next()) {
        ATable.Append();
        for (int i = 0; i < names.size(); ++i)
            ATable.Fields(i)->SetValue(AFile.Value(i));
        ATable.Post();
    }
    // Leaves the table at its first record.
    ATable.First();
}
