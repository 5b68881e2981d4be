/*
 * Keeps the attachments of one record in a database table and serves the list, adding, saving and
 * opening of them. The list query filters on key columns whose ";"-separated values are bound as
 * parameters, and it computes a size text and an icon index for each row. A new attachment is
 * first an inserted row from CreateAttachmentRecord; its name and bytes follow, the bytes through
 * an engine-specific blob stream in chunks. Opening either hands a shortcut's web address to the
 * desktop or saves a read-only copy to a private temporary folder and hands that over, unless the
 * file is a program. A connection and table name must be set before any of this; the key fields
 * must be set before the key values, since their counts are compared.
 */
#include "dmAttachments.h"

#include "VqBlobStream.h"
#include "VqEngineTraits.h"
#include "VqField.h"
#include "VqSQLDatabase.h"
#include "VqSqlText.h"
#include "VqTempFolder.h"
#include "VqUniqueID.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

namespace {
// The blob column holding the bytes and the column holding their count; the list reads the count
// with ISNULL, so a row with no count shows size 0.
const QString BytesColumn = QStringLiteral("Attachment");
const QString SizeColumn = QStringLiteral("AttachmentSize");
// The longest file name the tables keep.
constexpr int FileNameLength = 75;
// A web link is a few lines; anything longer is no link.
constexpr qint64 LongestLink = 65536;

bool openWithDesktop(const QUrl& AUrl) {
    return QDesktopServices::openUrl(AUrl);
}

// A function-local static, so an opener set by SetOpener is shared by every instance and every
// later call in the process.
TdtmAttachments::TOpener& opener() {
    static TdtmAttachments::TOpener open = openWithDesktop;
    return open;
}

// Types the desktop would run rather than show: never handed to it.
bool runnable(const QString& AFile) {
    static const char* const programs[] = {
        "application/x-desktop",      "application/x-executable",
        "application/x-sharedlib",    "application/x-pie-executable",
        "application/x-shellscript",  "application/x-ms-dos-executable",
        "application/x-msdownload",   "application/vnd.microsoft.portable-executable",
        "application/x-java-archive", "application/x-msi",
        "application/vnd.appimage",   "application/x-sh"};
    const QMimeDatabase types;
    // A file counts as runnable when its type, guessed from the name or from the content, is or
    // inherits a listed type. A program whose name claims another type can still be caught by its
    // content.
    for (const QMimeType& type :
         {types.mimeTypeForFile(AFile), types.mimeTypeForFile(AFile, QMimeDatabase::MatchContent)})
        for (const char* program : programs)
            if (type.inherits(QLatin1String(program)))
                return true;
    return false;
}

// The value URL of section InternetShortcut of a shortcut file's text; empty when none.
QString shortcutUrl(const QByteArray& AText) {
    // Section headers switch matching on and off, so a URL key in any other section is ignored.
    // Lines are trimmed, which also drops the carriage return of CRLF text.
    bool inSection = false;
    for (const QByteArray& raw : AText.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inSection =
                line.compare(QStringLiteral("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Requiring equals > 0 skips lines with an empty key. In the shortcut section, the line
        // "url = a" gives "a" (the match is case-insensitive); the first such line wins.
        if (inSection && equals > 0 &&
            line.left(equals).trimmed().compare(QStringLiteral("URL"), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

// Two decimals, right-aligned in 15 characters, then the unit: 1536 bytes gives "1.50" padded to
// 15 and then " KB".
QString formatted(double AValue, const char* AUnit) {
    return QStringLiteral("%1").arg(QString::number(AValue, 'f', 2), 15) + QLatin1String(AUnit);
}
} // namespace

const QString TdtmAttachments::ProgressMessage = QStringLiteral("Processing attachment...");

// Size comes from the query and is read-only. SizeDisplay (25 characters) and IconIndex are
// computed for each row by the calc handler. Opening, posting and deleting all report through
// listUpdated.
TdtmAttachments::TdtmAttachments(QObject* AParent) : QObject(AParent) {
    qryAttachmentList.setObjectName(QStringLiteral("qryAttachmentList"));
    qryAttachmentList.DeclareField(QStringLiteral("Size"))->SetReadOnly(true);
    qryAttachmentList.AddCalculatedField(QStringLiteral("SizeDisplay"), QMetaType::QString, 25);
    qryAttachmentList.AddCalculatedField(QStringLiteral("IconIndex"), QMetaType::Int);
    qryAttachmentList.SetOnCalcFields([this](TVqDataSet& AList) {
        AList.FieldByName(QStringLiteral("SizeDisplay"))
            ->SetValue(
                SizeDisplay(AList.FieldByName(QStringLiteral("Size"))->Value().toLongLong()));
        AList.FieldByName(QStringLiteral("IconIndex"))
            ->SetValue(iconIndex(AList.FieldByName(QStringLiteral("FileName"))->AsString()));
    });
    qryAttachmentList.SetAfterOpen([this](TVqDataSet&) { listUpdated(); });
    qryAttachmentList.SetAfterPost([this](TVqDataSet&) { listUpdated(); });
    qryAttachmentList.SetAfterDelete([this](TVqDataSet&) { listUpdated(); });
    qryAttachmentList.SetBeforeDelete([this](TVqDataSet&) {
        if (FOnAttachmentBeforeDelete)
            FOnAttachmentBeforeDelete();
    });
    // Index 0: the icon of a file of no known type.
    FIcons.append(QAbstractFileIconProvider().icon(QAbstractFileIconProvider::File));
}

TdtmAttachments::~TdtmAttachments() = default;

// Closes the list first so it is never left open on the previous connection.
void TdtmAttachments::SetConnection(TVqSQLDatabase* AValue) {
    qryAttachmentList.Close();
    FConnection = AValue;
    qryAttachmentList.SetConnection(AValue);
}

// The name is checked before anything changes, since it is spliced into SQL text. The list is
// closed and reopens on the next SetAttachedToFKey.
void TdtmAttachments::SetTableName(const QString& AValue) {
    CheckSqlName(AValue);
    qryAttachmentList.Close();
    FTableName = AValue;
    qryAttachmentList.SetUpdatingTable(AValue);
}

// Every comma-separated name is checked before the value is kept. An open list gets its SQL
// rebuilt and is reopened, so the new columns appear at once.
void TdtmAttachments::SetAdditionalFieldsForDisplay(const QString& AValue) {
    for (const QString& field : AValue.split(u',', Qt::SkipEmptyParts))
        CheckSqlName(field.trimmed());
    FAdditionalFields = AValue;
    if (qryAttachmentList.Active()) {
        buildListSql();
        qryAttachmentList.Open();
    }
}

// An empty value leaves the list closed but still reports an update, so views clear. Otherwise the
// values are bound in order: "12;A" sets Key0 to 12 and Key1 to A.
void TdtmAttachments::SetAttachedToFKey(const QString& AValue) {
    FKeyValues = AValue;
    qryAttachmentList.Close();
    if (AValue.isEmpty()) {
        listUpdated();
        return;
    }
    buildListSql();
    const QStringList values = AValue.split(u';');
    for (int i = 0; i < values.size(); ++i)
        qryAttachmentList.ParamByName(QStringLiteral("Key%1").arg(i)).SetValue(values[i]);
    qryAttachmentList.Open();
}

// Raises when the field and value counts differ. The "1 = 1" seed lets each key add its own "
// AND": fields "Branch;TicketNo" give "1 = 1 AND Branch = :Key0 AND TicketNo = :Key1".
void TdtmAttachments::buildListSql() {
    const QStringList fields = FKeyFields.split(u';');
    if (fields.size() != FKeyValues.split(u';').size())
        throw EVqError(QStringLiteral("The attachments' record has %1 key fields but %2 key "
                                      "values.")
                           .arg(fields.size())
                           .arg(FKeyValues.split(u';').size()));
    QString condition = QStringLiteral("1 = 1");
    for (int i = 0; i < fields.size(); ++i) {
        CheckSqlName(fields[i].trimmed());
        condition += QStringLiteral(" AND %1 = :Key%2").arg(fields[i].trimmed()).arg(i);
    }
    QString columns = QStringLiteral("Description, FileName, DateAdded, Comments, AddedByFKey, "
                                     "UniqueKey, ISNULL(%1, 0) AS Size")
                          .arg(SizeColumn);
    if (!FAdditionalFields.trimmed().isEmpty())
        columns += QStringLiteral(", ") + FAdditionalFields;
    qryAttachmentList.SetSQL({QStringLiteral("SELECT ") + columns,
                              QStringLiteral("FROM %1 (readuncommitted)").arg(FTableName),
                              QStringLiteral("WHERE ") + condition,
                              QStringLiteral("ORDER BY FileName")});
}

// Returns 0 for a closed list instead of asking the closed query for its count.
int TdtmAttachments::RecordCount() const {
    return qryAttachmentList.Active() ? qryAttachmentList.RecordCount() : 0;
}

void TdtmAttachments::listUpdated() {
    if (FOnAttachmentsUpdated)
        FOnAttachmentsUpdated();
}

// Caches by extension in capitals, so "a.PDF" and "b.pdf" share one lookup and one icon entry. The
// type is found from the name alone. The theme icon for the type is tried, then its generic icon;
// with neither, index 0 is used. With only the default icon present, the first ".pdf" with a theme
// icon gets index 1 and "PDF" maps to 1 from then on.
int TdtmAttachments::iconIndex(const QString& AFileName) {
    const QString extension = QFileInfo(AFileName).suffix().toUpper();
    const auto cached = FIconCache.constFind(extension);
    if (cached != FIconCache.constEnd())
        return *cached;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(AFileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    int index = 0;
    if (!icon.isNull()) {
        index = int(FIcons.size());
        FIcons.append(icon);
    }
    FIconCache.insert(extension, index);
    return index;
}

// Gives an empty info when the list is closed or has no rows. An IconIndex beyond FIcons yields a
// null icon through value().
TVqAttachmentInfo TdtmAttachments::CurrentAttachment() {
    TVqAttachmentInfo info;
    if (!qryAttachmentList.Active() || qryAttachmentList.IsEmpty())
        return info;
    const auto value = [this](const char* AField) {
        return qryAttachmentList.FieldByName(QLatin1String(AField))->Value();
    };
    info.UniqueKey = value("UniqueKey").toString();
    info.FileName = value("FileName").toString();
    info.Size = value("Size").toLongLong();
    info.DateAdded = qryAttachmentList.FieldByName(QStringLiteral("DateAdded"))->AsDateTime();
    info.Comments = value("Comments").toString();
    info.AddedByFKey = value("AddedByFKey").toString();
    info.Icon = FIcons.value(value("IconIndex").toInt());
    return info;
}

// Moves the list's cursor through rows 1 to RecordCount, then puts it back on the row it was on
// when that row number was positive.
TVqAttachmentInfoList TdtmAttachments::AttachmentList() {
    TVqAttachmentInfoList list;
    if (!qryAttachmentList.Active())
        return list;
    const int at = qryAttachmentList.RecNo();
    for (int row = 1; row <= qryAttachmentList.RecordCount(); ++row) {
        qryAttachmentList.SetRecNo(row);
        list.append(CurrentAttachment());
    }
    if (at > 0)
        qryAttachmentList.SetRecNo(at);
    return list;
}

// Makes a new stream for each call, fitted to the connection's engine. Raises before any SQL runs
// when there is no connection or table.
std::unique_ptr<TVqBlobStream> TdtmAttachments::stream() const {
    if (!FConnection || FTableName.isEmpty())
        throw EVqError(QStringLiteral("The attachments have no table to keep them in."));
    return EngineTraits(FConnection->Engine())
        .MakeBlobStream(*FConnection, FTableName, BytesColumn, SizeColumn);
}

// The smaller of MaxFileSize and what the engine keeps in one value: for an engine limit of 1 GB,
// 1 GB.
qint64 TdtmAttachments::MaxAttachmentSize() {
    return std::min(MaxFileSize, stream()->MaxSize());
}

// Joins an open transaction, so the caller's commit or rollback decides. Otherwise Commit is
// reached only when AWork returns without throwing.
void TdtmAttachments::inTransaction(const std::function<void()>& AWork) {
    if (FConnection->InTransaction()) {
        AWork();
        return;
    }
    TVqTransaction transaction(*FConnection);
    AWork();
    transaction.Commit();
}

// The row starts with size 0, the current time and the adding user. Key columns pair with key
// values up to the shorter list; each column name is checked and each value is bound as a
// parameter. FOnAttachmentAdded runs only after the insert has succeeded.
QString TdtmAttachments::CreateAttachmentRecord() {
    const QString key = NewUniqueKey();
    const QStringList fields = FKeyFields.split(u';');
    const QStringList values = FKeyValues.split(u';');
    QStringList columns{QStringLiteral("UniqueKey"), QStringLiteral("AddedByFKey"),
                        QStringLiteral("DateAdded"), SizeColumn};
    QStringList marks{QStringLiteral(":k"), QStringLiteral(":u"), QStringLiteral(":d"),
                      QStringLiteral(":s")};
    QVariantList params{key, FUserFKey, QDateTime::currentDateTime(), 0};
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        CheckSqlName(fields[i].trimmed());
        columns.append(fields[i].trimmed());
        marks.append(QStringLiteral(":f%1").arg(i));
        params.append(values[i]);
    }
    FConnection->ExecSQL(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(FTableName, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params);
    if (FOnAttachmentAdded)
        FOnAttachmentAdded(key);
    return key;
}

// Nothing means no row. An empty string is a row whose file was never stored, as
// CreateAttachmentRecord leaves it.
std::optional<QString> TdtmAttachments::storedFileName(const QString& AKey) {
    const TVqRows row = FConnection->RunPrepared(
        QStringLiteral("SELECT FileName FROM %1 WHERE UniqueKey = :k").arg(FTableName), {AKey});
    if (row.Rows.isEmpty())
        return std::nullopt;
    return row.Rows[0][0].toString();
}

// The size is checked before any write. The rename must hit exactly one row; otherwise nothing is
// written and false is returned. Progress is reported before each chunk, as the share already
// done: with chunks of 512000, a 1,200,000-byte file reports 0, 42 and 85. An empty read when
// bytes are still wanted means the file ended early or failed, and it raises inside the
// transaction.
bool TdtmAttachments::LoadAttachmentFromFile(const QString& AKey, const QString& AFileName,
                                             const TVqProgressEvent& AProgress) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EVqError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
    const qint64 size = file.size();
    if (size > MaxAttachmentSize())
        throw EVqError(QStringLiteral("[%1] is too large to be added as an attachment.")
                           .arg(QDir::toNativeSeparators(AFileName)));
    bool stored = false;
    inTransaction([&] {
        const TVqRows named = FConnection->RunPrepared(
            QStringLiteral("UPDATE %1 SET FileName = :n WHERE UniqueKey = :k").arg(FTableName),
            {FittedFileName(QFileInfo(AFileName).fileName()), AKey});
        if (named.RowsAffected != 1)
            return;
        qint64 done = 0;
        stored = stream()->Write(AKey, size, ChunkSize, [&](qint64 AMax) {
            if (AProgress)
                AProgress(int(done * 100 / size), ProgressMessage);
            const QByteArray chunk = file.read(AMax);
            if (chunk.isEmpty() && AMax > 0)
                throw EVqError(QStringLiteral("Cannot read file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
            done += chunk.size();
            return chunk;
        });
    });
    if (!stored)
        return false;
    RefreshDataSet();
    LocateAttachment(AKey);
    return true;
}

// An unknown key returns false before any file is created. A key that vanishes during the read
// cancels the save file, leaving the target untouched.
bool TdtmAttachments::SaveAttachmentToFile(const QString& AKey, const QString& AFileName,
                                           const TVqProgressEvent& AProgress) {
    const std::unique_ptr<TVqBlobStream> bytes = stream();
    const std::optional<qint64> size = bytes->Size(AKey);
    if (!size)
        return false;
    // Written beside the target and put in its place at the end: a failure leaves no half file.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EVqError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
    qint64 done = 0;
    const bool found = bytes->Read(AKey, ChunkSize, [&](const QByteArray& AChunk) {
        if (AProgress)
            AProgress(int(done * 100 / *size), ProgressMessage);
        if (file.write(AChunk) != AChunk.size())
            throw EVqError(QStringLiteral("Cannot write file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
        done += AChunk.size();
    });
    if (!found) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw EVqError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
    return true;
}

void TdtmAttachments::OpenAttachment(const QString& AKey, const TVqProgressEvent& AProgress) {
    const std::optional<QString> name = storedFileName(AKey);
    if (!name)
        throw EVqError(QStringLiteral("Attachment not found"));
    const std::unique_ptr<TVqBlobStream> bytes = stream();
    const qint64 size = bytes->Size(AKey).value_or(0);
    // Only names ending ".url" with at most LongestLink bytes are read as shortcuts. One without a
    // URL in its section falls through and is opened as a file.
    if (name->endsWith(QStringLiteral(".url"), Qt::CaseInsensitive) && size <= LongestLink) {
        QByteArray text;
        bytes->Read(AKey, ChunkSize, [&](const QByteArray& AChunk) { text += AChunk; });
        const QString address = shortcutUrl(text);
        if (!address.isEmpty()) {
            const QUrl url(address);
            // Only web and mail schemes reach the desktop; a URL with any other scheme raises
            // before the opener is called.
            if (!OpenableUrl(url))
                throw EVqURLOpenError(
                    QStringLiteral("Error opening URL \"%1\": %2")
                        .arg(address, QStringLiteral("only web and mail addresses are opened.")));
            if (!opener()(url))
                throw EVqURLOpenError(
                    QStringLiteral("Error opening URL \"%1\": %2")
                        .arg(address, QStringLiteral("the desktop has no program for it.")));
            return;
        }
    }
    // An empty attachment, or one whose size could not be read, opens nothing.
    if (size == 0)
        return;
    // Path characters are stripped and an emptied name becomes "attachment". UniqueFileName keeps
    // earlier copies from being overwritten.
    QString clean = CleanFileName(*name);
    if (clean.isEmpty())
        clean = QStringLiteral("attachment");
    const QString copy = UniqueFileName(clean, PrivateTempFolder());
    if (!SaveAttachmentToFile(AKey, copy, AProgress))
        return;
    // Only the owner may read the copy, and no one may write it, so a program opening it cannot
    // write changes into the temporary file.
    QFile::setPermissions(copy, QFileDevice::ReadOwner);
    const auto fail = [&](const QString& AReason) {
        return EVqError(QStringLiteral("Error opening file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(copy), AReason));
    };
    // The check runs on the saved copy, so its content counts as well as its name.
    if (runnable(copy))
        throw fail(QStringLiteral("it is a program, and attachments are never run."));
    if (!opener()(QUrl::fromLocalFile(copy)))
        throw fail(QStringLiteral("the desktop has no program for this type of file."));
}

// The row, its name and comments, and its bytes are committed together or not at all. Chunks are
// cut from ABytes at the running offset done.
QString TdtmAttachments::addBytes(const QString& AFileName, const QByteArray& ABytes,
                                  const QString& AComments) {
    QString key;
    {
        TVqTransaction transaction(*FConnection);
        key = CreateAttachmentRecord();
        FConnection->ExecSQL(QStringLiteral("UPDATE %1 SET FileName = :n, Comments = :c WHERE "
                                            "UniqueKey = :k")
                                 .arg(FTableName),
                             {FittedFileName(AFileName), AComments, key});
        qint64 done = 0;
        stream()->Write(key, ABytes.size(), ChunkSize, [&](qint64 AMax) {
            const QByteArray chunk = ABytes.mid(done, AMax);
            done += chunk.size();
            return chunk;
        });
        transaction.Commit();
    }
    RefreshDataSet();
    LocateAttachment(key);
    return key;
}

// The list is not refreshed here; the new comments show after RefreshDataSet.
void TdtmAttachments::SetComments(const QString& AKey, const QString& AComments) {
    FConnection->ExecSQL(
        QStringLiteral("UPDATE %1 SET Comments = :c WHERE UniqueKey = :k").arg(FTableName),
        {AComments, AKey});
}

QString TdtmAttachments::AddURLAttachment(const QString& AURL) {
    // The name is the text after the last ":" or "\", or all of it when there is neither. For
    // "a:b/c.htm", "b/c.htm" is cleaned to "c.htm"... more precisely "bc.htm", and the base "bc"
    // gives "bc.url".
    const qsizetype cut = std::max(AURL.lastIndexOf(u':'), AURL.lastIndexOf(u'\\'));
    const QFileInfo named(CleanFileName(AURL.mid(cut + 1)));
    const QString base = named.suffix().isEmpty() ? named.fileName() : named.completeBaseName();
    // The body is the shortcut format that shortcutUrl reads back, and the link doubles as the
    // comments.
    const QByteArray text =
        QStringLiteral("[%1]\r\n%2=%3")
            .arg(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), AURL)
            .toUtf8();
    return addBytes(base + QStringLiteral(".url"), text, AURL);
}

QString TdtmAttachments::AddImageAttachment(const QByteArray& AJpeg, const QString& AFileName) {
    return addBytes(AFileName, AJpeg, QString());
}

// Reports an update even when the list is closed.
void TdtmAttachments::RefreshDataSet() {
    if (qryAttachmentList.Active())
        qryAttachmentList.Refresh();
    listUpdated();
}

// False when the list is closed or has no row with that key.
bool TdtmAttachments::LocateAttachment(const QString& AKey) {
    return qryAttachmentList.Active() &&
           qryAttachmentList.Locate(QStringLiteral("UniqueKey"), {AKey});
}

// Removes only those characters: "a:b?.txt" becomes "ab.txt".
QString TdtmAttachments::CleanFileName(const QString& AName) {
    QString clean = AName;
    for (const QChar c : QStringLiteral("\\/:*?<>|"))
        clean.remove(c);
    return clean;
}

// With an empty folder the name is checked as given. Only the last extension is kept apart: when
// "a.tar.gz" exists, "a.tar (2).gz" is tried, then "(3)", until a name is free.
QString TdtmAttachments::UniqueFileName(const QString& AName, const QString& AFolder) {
    const QDir folder(AFolder);
    const auto path = [&](const QString& AFile) {
        return AFolder.isEmpty() ? AFile : folder.filePath(AFile);
    };
    if (!QFileInfo::exists(path(AName)))
        return path(AName);
    const QFileInfo info(AName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = AName.left(AName.size() - suffix.size());
    for (int n = 2;; ++n) {
        const QString candidate = path(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Sizes up to 1023 are shown as whole bytes; larger ones use the next unit with two decimals:
// 5,000,000 bytes gives "4.77 MB".
QString TdtmAttachments::SizeDisplay(qint64 ASize) {
    if (ASize < 1024)
        return QStringLiteral("%1").arg(ASize, 15) + QStringLiteral(" bytes");
    if (ASize < 1048576)
        return formatted(double(ASize) / 1024, " KB");
    if (ASize < 1073741824)
        return formatted(double(ASize) / 1048576, " MB");
    return formatted(double(ASize) / 1073741824, " GB");
}

// An 80-character name ending ".pdf" keeps its first 71 characters plus ".pdf", for 75. An
// extension longer than 25 characters is dropped and the name is simply cut to 75.
QString TdtmAttachments::FittedFileName(const QString& AName) {
    if (AName.size() <= FileNameLength)
        return AName;
    const QFileInfo info(AName);
    QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // An extension too long to keep is no extension worth keeping.
    if (suffix.size() > FileNameLength / 3)
        suffix.clear();
    return AName.left(FileNameLength - suffix.size()) + suffix;
}

bool TdtmAttachments::OpenableUrl(const QUrl& AUrl) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("ftp"), QStringLiteral("mailto")};
    // The scheme is compared in lower case, and an invalid URL is refused whatever its scheme.
    return AUrl.isValid() && schemes.contains(AUrl.scheme().toLower());
}

void TdtmAttachments::SetOpener(const TOpener& AOpener) {
    // An empty function restores the default; the setting holds for every instance.
    opener() = AOpener ? AOpener : TOpener(openWithDesktop);
}
