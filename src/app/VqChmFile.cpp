/*
 * Reads compiled HTML help files through chmlib and parses their sitemaps and page titles. The
 * constructor opens the file and takes the contents file, index file and title from the #SYSTEM
 * object. Where a record is missing, it falls back to the first .hhc or .hhk object. Read returns
 * any object's bytes by path. ParseSitemap turns contents or index HTML into entries with a depth,
 * and HtmlTitle extracts a page's title; both decode through DecodeText and DecodeEntities.
 */
#include "VqChmFile.h"

#include "VqErrors.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <chm_lib.h>

#include <algorithm>
#include <optional>

namespace {
// Record codes of the system object that this viewer reads.
constexpr quint16 kSystemContentsFile = 0;
constexpr quint16 kSystemIndexFile = 1;
constexpr quint16 kSystemTitle = 3;

QByteArray ObjectPath(const QString& APath) {
    // chmlib object paths start with a slash: "index.html" becomes "/index.html", passed as UTF-8.
    return (APath.startsWith(u'/') ? APath : u'/' + APath).toUtf8();
}

// Sitemaps and pages are UTF-8 when this program's build wrote them; older help files are in a
// Windows code page, which Latin-1 reads closely enough for captions.
QString DecodeText(const QByteArray& AText) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(AText);
    // Any invalid UTF-8 makes the whole text be read again as Latin-1, so a file is never half
    // decoded.
    return utf8.hasError() ? QString::fromLatin1(AText) : text;
}

QString DecodeEntities(QString AText) {
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = numeric.match(AText, from)).hasMatch()) {
        // An "x" after "&#" selects base 16, so "&#x41;" and "&#65;" both give "A".
        const char32_t code = match.captured(2).toUInt(nullptr, match.capturedLength(1) ? 16 : 10);
        const QString character = QString::fromUcs4(&code, 1);
        AText.replace(match.capturedStart(), match.capturedLength(), character);
        // Scanning resumes after the inserted character, so an "&" produced from "&#38;" is not
        // read as the start of another entity.
        from = match.capturedStart() + character.size();
    }
    // "&amp;" is replaced last, so "&amp;lt;" ends as the text "&lt;" rather than "<".
    return AText.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString Attribute(const QString& AAttributes, const QString& AName) {
    static const QRegularExpression attribute(
        QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    for (auto it = attribute.globalMatch(AAttributes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The first attribute whose name matches in any case wins; an absent attribute gives an
        // empty string.
        if (match.captured(1).compare(AName, Qt::CaseInsensitive) == 0)
            return DecodeEntities(match.captured(2) + match.captured(3) + match.captured(4));
    }
    return {};
}

int EnumerateObject(chmFile*, chmUnitInfo* AInfo, void* AContext) {
    static_cast<QStringList*>(AContext)->append(QString::fromUtf8(AInfo->path));
    // Returning CONTINUE makes chmlib visit every object.
    return CHM_ENUMERATOR_CONTINUE;
}
} // namespace

TVqChmFile::TVqChmFile(const QString& AFileName)
    : FFile(chm_open(QFile::encodeName(AFileName).constData())) {
    // An unopenable file raises EVqError. Because the constructor does not finish, the destructor
    // never runs on a null handle.
    if (!FFile)
        throw EVqError(QStringLiteral("The help file %1 could not be read.").arg(AFileName));
    // System records are read first, so the fallbacks below fill only what they left empty.
    ReadSystemObject();
    const QStringList paths = ObjectPaths();
    const auto firstOf = [&paths](const char* AExtension) {
        for (const QString& path : paths)
            if (path.endsWith(QLatin1String(AExtension), Qt::CaseInsensitive))
                return path;
        return QString();
    };
    if (FContentsFile.isEmpty())
        FContentsFile = firstOf(".hhc");
    if (FIndexFile.isEmpty())
        FIndexFile = firstOf(".hhk");
}

TVqChmFile::~TVqChmFile() {
    chm_close(FFile);
}

QByteArray TVqChmFile::Read(const QString& APath) const {
    chmUnitInfo info;
    if (APath.isEmpty() ||
        chm_resolve_object(FFile, ObjectPath(APath).constData(), &info) != CHM_RESOLVE_SUCCESS)
        return {};
    QByteArray content(qsizetype(info.length), Qt::Uninitialized);
    const LONGINT64 read = chm_retrieve_object(
        FFile, &info, reinterpret_cast<unsigned char*>(content.data()), 0, info.length);
    // Cut to the bytes actually retrieved, or to empty when chmlib reports a negative count.
    content.truncate(qsizetype(std::max<LONGINT64>(read, 0)));
    return content;
}

QStringList TVqChmFile::Pages() const {
    static const QRegularExpression page(QStringLiteral(R"(\.html?$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Keeps paths ending in .htm or .html, in any case.
    return ObjectPaths().filter(page);
}

QStringList TVqChmFile::ObjectPaths() const {
    QStringList paths;
    // The flags limit enumeration to normal file objects.
    chm_enumerate(FFile, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, EnumerateObject, &paths);
    return paths;
}

// The system object: a version word, then records of a code word, a length word and that many
// bytes; the texts are NUL-terminated.
void TVqChmFile::ReadSystemObject() {
    const QByteArray system = Read(QStringLiteral("#SYSTEM"));
    const auto word = [&system](qsizetype AAt) {
        // Little-endian: bytes 0x03 then 0x00 read as 3.
        return quint16(quint8(system[AAt]) | quint8(system[AAt + 1]) << 8);
    };
    // Records begin at offset 4. Each needs a full four-byte header, so a missing #SYSTEM object
    // or a short tail ends the loop at once.
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const quint16 code = word(at);
        const quint16 length = word(at + 2);
        at += 4;
        // A record claiming more bytes than remain stops the reading.
        if (at + length > system.size())
            break;
        // Only the text before the first NUL is kept. For example, a record with code 3 and length
        // 6 holding "Help" and two NULs sets FTitle to "Help"; other codes are skipped.
        const QString text = DecodeText(QByteArray(system.constData() + at, length).split('\0')[0]);
        if (code == kSystemContentsFile)
            FContentsFile = text;
        else if (code == kSystemIndexFile)
            FIndexFile = text;
        else if (code == kSystemTitle)
            FTitle = text;
        at += length;
    }
}

QList<TVqSitemapEntry> ParseSitemap(const QByteArray& AHtml) {
    static const QRegularExpression tag(QStringLiteral(R"(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<TVqSitemapEntry> entries;
    int lists = 0;
    std::optional<TVqSitemapEntry> entry;
    for (auto it = tag.globalMatch(DecodeText(AHtml)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        const QString attributes = match.captured(3);
        if (name == QLatin1String("ul")) {
            // Counts open ul tags, never below zero, even for stray closing tags.
            lists = closing ? std::max(lists - 1, 0) : lists + 1;
        } else if (name == QLatin1String("object")) {
            // An entry is kept only if it has a name when its object closes. Objects of other
            // types never start an entry, so their params are ignored.
            if (closing && entry) {
                if (!entry->Name.isEmpty())
                    entries.append(*entry);
                entry.reset();
            } else if (!closing &&
                       Attribute(attributes, QStringLiteral("type"))
                               .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0) {
                // Depth is one less than the open lists, floored at 0. An object inside the outer
                // ul gets 0, and one in a nested ul gets 1. A new sitemap object replaces any
                // entry still open.
                entry = TVqSitemapEntry{{}, {}, std::max(lists - 1, 0)};
            }
        } else if (entry) {
            // A keyword's further "Name" parameters name its topics; the first is the keyword.
            const QString param = Attribute(attributes, QStringLiteral("name"));
            const QString value = Attribute(attributes, QStringLiteral("value"));
            if (param.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 &&
                entry->Name.isEmpty())
                entry->Name = value;
            else if (param.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 &&
                     entry->Local.isEmpty())
                entry->Local = value;
        }
    }
    // Entries come back in document order.
    return entries;
}

QString HtmlTitle(const QByteArray& AHtml) {
    static const QRegularExpression title(QStringLiteral(R"(<title[^>]*>(.*?)</title>)"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // The match is non-greedy and dot matches line breaks, so it takes the first title even across
    // lines. Whitespace is collapsed, and a page with no title gives an empty string.
    return DecodeEntities(title.match(DecodeText(AHtml)).captured(1)).simplified();
}
