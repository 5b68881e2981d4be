/*
 * Parses an INI file once, at construction, into a hash of sections that each hold a hash of keys.
 * Each line is decoded as UTF-8 on its own, so a decoding error can name its line. A key repeated
 * inside one section raises an error. The Read functions only look names up in that hash, after
 * folding case the same way the parser did. ReadInteger is built on ReadString, and ReadBool on
 * ReadInteger, and each falls back to its default.
 */
#include "VqIniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Decoded line by line so that the message can say where the damage is; stateless, so a sequence
// cut off at the end of a line is damage rather than held back. A NUL character counts as damage
// too: it is how a UTF-16 file without a byte-order mark shows up.
QString DecodeLine(const QByteArray& ALine, const QString& AFileName, int ALineNo) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(ALine);
    if (decoder.hasError() || text.contains(QChar(0)))
        throw EVelqoraIniError(
            QStringLiteral("The configuration file '%1' is not UTF-8 text (line %2).")
                .arg(AFileName)
                .arg(ALineNo));
    return text;
}

} // namespace

TVqIniFile::TVqIniFile(const QString& AFileName) {
    QFile file(AFileName);
    // A missing file leaves FSections empty, so every read returns its default.
    if (!file.exists())
        return;
    // When open fails, bytes stays empty and file.error() holds the reason, so the one check below
    // covers a failed open as well as a failed read.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError)
        throw EVelqoraIniError(QStringLiteral("Cannot read the configuration file '%1': %2.")
                                   .arg(AFileName, file.errorString()));

    QString sectionName; // as written, for messages
    QString sectionKey;  // case-folded
    bool inSection = false;
    int lineNo = 0;
    // Splitting on '\n' leaves the '\r' of CRLF endings on each line; trimmed() removes it. A
    // final '\n' yields a last empty piece, which is skipped as blank. lineNo counts from 1 to
    // match editors.
    for (const QByteArray& raw : bytes.split('\n')) {
        ++lineNo;
        const QString line = DecodeLine(raw, AFileName, lineNo).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // For "[Main]", close is 5 and mid(1, 4) gives "Main". Without a ']' the rest of the
            // line is the name, and any text after ']' is dropped. "[]" is a valid section with an
            // empty name.
            sectionName = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            sectionKey = sectionName.toCaseFolded();
            inSection = true;
            continue;
        }
        // The first '=' splits the line: "Conn=a=b" has the key "Conn" and the value "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0)
            continue;
        const QString keyName = line.left(equals).trimmed();
        // A repeated section header reuses the same inner hash, so a key written under both
        // headers is caught as a duplicate.
        QHash<QString, TEntry>& section = FSections[sectionKey];
        const QString key = keyName.toCaseFolded();
        const auto previous = section.constFind(key);
        if (previous != section.cend())
            throw EVelqoraIniError(
                QStringLiteral("The key '%1' appears more than once in section [%2] of the "
                               "configuration file '%3' (lines %4 and %5).")
                    .arg(keyName, sectionName, AFileName)
                    .arg(previous->Line)
                    .arg(lineNo));
        // A line such as "=x" is stored under the empty key.
        section.insert(key, TEntry{line.mid(equals + 1).trimmed(), lineNo});
    }
}

QString TVqIniFile::ReadString(const QString& ASection, const QString& AKey,
                               const QString& ADefault) const {
    const auto section = FSections.constFind(ASection.toCaseFolded());
    if (section == FSections.cend())
        return ADefault;
    const auto entry = section->constFind(AKey.toCaseFolded());
    return entry == section->cend() ? ADefault : entry->Value;
}

int TVqIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const {
    bool ok = false;
    // The empty default makes a missing key fail toInt, so ADefault is returned. Text such as
    // "12abc" or "0x1F" also fails, because the base is fixed at 10.
    const int value = ReadString(ASection, AKey, QString()).toInt(&ok, 10);
    return ok ? value : ADefault;
}

bool TVqIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
    // "2" reads as true. "yes" fails ReadInteger, which then returns ADefault turned into 1 or 0.
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}
