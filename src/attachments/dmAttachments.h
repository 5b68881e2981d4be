#pragma once

#include "VqErrors.h"
#include "VqMSAccess.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class TVqBlobStream;
class TVqSQLDatabase;

// One attachment as the list shows it.
struct TVqAttachmentInfo {
    QString UniqueKey;
    QString FileName;
    qint64 Size = 0;
    QDateTime DateAdded;
    QString Comments;
    QString AddedByFKey;
    QIcon Icon;
};
using TVqAttachmentInfoList = QList<TVqAttachmentInfo>;

// A transfer's progress: the whole percentage done (0 to 100) and what is being done.
using TVqProgressEvent = std::function<void(int APercent, const QString& AMessage)>;

// A web link that could not be opened.
class EVqURLOpenError : public EVqError {
public:
    using EVqError::EVqError;
};

// The attachments of one record, kept in the database in an attachment table of the record
// type (for pawn tickets PawnAttachments, tied by PawnTickNo): the list, adding files, pictures
// and web links, writing one back to a file, and opening one with the program the desktop
// associates with it. Bytes travel between disk and database in chunks of ChunkSize, never
// whole in memory. No widgets: the attachments frame shows it.
class TdtmAttachments : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 ChunkSize = 512000;
    // The most bytes one attachment may have on any engine.
    static constexpr qint64 MaxFileSize = 2147483648LL;
    static const QString ProgressMessage; // "Processing attachment..."

    explicit TdtmAttachments(QObject* AParent = nullptr);
    ~TdtmAttachments() override;

    TVqSQLDatabase* Connection() const { return FConnection; }
    void SetConnection(TVqSQLDatabase* AValue);
    // The attachment table; a name that is not a plain SQL name raises EVqError.
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& AValue);
    // The key columns of the attached-to record, ";"-separated (default "AttachedToFKey").
    const QString& AttachedToFKeyFields() const { return FKeyFields; }
    void SetAttachedToFKeyFields(const QString& AValue) { FKeyFields = AValue; }
    // The attached-to record's key values, ";"-separated in the order of the key columns. An
    // empty value closes the list; another opens the list of that record.
    const QString& AttachedToFKey() const { return FKeyValues; }
    void SetAttachedToFKey(const QString& AValue);
    // The key of the user who adds attachments (their personnel number).
    const QString& UserFKey() const { return FUserFKey; }
    void SetUserFKey(const QString& AValue) { FUserFKey = AValue; }
    // Further columns of the table for the list, comma-separated.
    const QString& AdditionalFieldsForDisplay() const { return FAdditionalFields; }
    void SetAdditionalFieldsForDisplay(const QString& AValue);

    // The list: Description, FileName, DateAdded, Comments, AddedByFKey, UniqueKey, Size,
    // SizeDisplay and IconIndex (into AttachmentIcons), ordered by FileName.
    TVqMSQuery qryAttachmentList;
    int RecordCount() const;
    bool DataSetActive() const { return qryAttachmentList.Active(); }
    // The icons of the file types listed, by IconIndex.
    const QList<QIcon>& AttachmentIcons() const { return FIcons; }
    // The attachment of the list's current row (empty when there is none).
    TVqAttachmentInfo CurrentAttachment();
    // Every listed attachment, in list order.
    TVqAttachmentInfoList AttachmentList();

    // The most bytes one attachment can hold on the connection: MaxFileSize or less where the
    // engine keeps less in one value.
    qint64 MaxAttachmentSize();

    // A new, empty attachment row of the record (its file name empty until a file is stored);
    // its key.
    QString CreateAttachmentRecord();
    // Stores the file AFileName in the row AKey (its name becomes the row's FileName); false
    // when there is no such row. Runs in the caller's transaction, or one of its own.
    bool LoadAttachmentFromFile(const QString& AKey, const QString& AFileName,
                                const TVqProgressEvent& AProgress = {});
    // Writes the attachment AKey to AFileName (an empty attachment gives an empty file); false
    // when there is no such row.
    bool SaveAttachmentToFile(const QString& AKey, const QString& AFileName,
                              const TVqProgressEvent& AProgress = {});
    // Opens the attachment AKey: the address of a web link, else a read-only copy of the file,
    // in the program's private temporary folder, with the desktop's program for its type. Raises
    // EVqError "Attachment not found", EVqURLOpenError for a link that cannot be opened, and
    // EVqError "Error opening file ..." for a file (programs and launchers are never run).
    void OpenAttachment(const QString& AKey, const TVqProgressEvent& AProgress = {});
    // Gives the attachment AKey the comments AComments.
    void SetComments(const QString& AKey, const QString& AComments);
    // Adds a web link attachment for AURL in a transaction of its own; its key.
    QString AddURLAttachment(const QString& AURL);
    // Adds the JPEG picture AJpeg under AFileName in a transaction of its own; its key.
    QString AddImageAttachment(const QByteArray& AJpeg, const QString& AFileName);

    // Reads the list again, on the same row where it is still listed.
    void RefreshDataSet();
    bool LocateAttachment(const QString& AKey);

    // AName without the characters \ / : * ? < > |
    static QString CleanFileName(const QString& AName);
    // AName (in AFolder when given) if no file has it, else the first free one with " (n)"
    // before the extension, n = 2, 3, ...
    static QString UniqueFileName(const QString& AName, const QString& AFolder = {});
    // "n bytes", "n.nn KB", "n.nn MB", "n.nn GB", the number right-aligned in 15 characters.
    static QString SizeDisplay(qint64 ASize);
    // A file name the table can keep: at most 75 characters, the extension kept.
    static QString FittedFileName(const QString& AName);
    // Whether the desktop may be handed AUrl: http, https, ftp and mailto only.
    static bool OpenableUrl(const QUrl& AUrl);

    // How files and addresses are handed to the desktop (QDesktopServices::openUrl until set;
    // tests record instead). False when the desktop could not open it.
    using TOpener = std::function<bool(const QUrl&)>;
    static void SetOpener(const TOpener& AOpener);

    // Events: after a new row was started (its key), before a list row is deleted, after the
    // list was opened, refreshed, posted or deleted from.
    void SetOnAttachmentAdded(const std::function<void(const QString&)>& AEvent) {
        FOnAttachmentAdded = AEvent;
    }
    void SetOnAttachmentBeforeDelete(const std::function<void()>& AEvent) {
        FOnAttachmentBeforeDelete = AEvent;
    }
    void SetOnAttachmentsUpdated(const std::function<void()>& AEvent) {
        FOnAttachmentsUpdated = AEvent;
    }

private:
    void buildListSql();
    int iconIndex(const QString& AFileName);
    void listUpdated();
    // Runs AWork in the connection's transaction, or in one of its own that it commits.
    void inTransaction(const std::function<void()>& AWork);
    // Adds ABytes as a new attachment AFileName with AComments in a transaction of its own;
    // the list then shows it. Its key.
    QString addBytes(const QString& AFileName, const QByteArray& ABytes, const QString& AComments);
    std::unique_ptr<TVqBlobStream> stream() const;
    // The file name of the row AKey; nothing when there is no such row.
    std::optional<QString> storedFileName(const QString& AKey);

    TVqSQLDatabase* FConnection = nullptr;
    QString FTableName;
    QString FKeyFields = QStringLiteral("AttachedToFKey");
    QString FKeyValues;
    QString FUserFKey;
    QString FAdditionalFields;
    QList<QIcon> FIcons;
    QHash<QString, int> FIconCache; // extension in capitals -> icon index
    std::function<void(const QString&)> FOnAttachmentAdded;
    std::function<void()> FOnAttachmentBeforeDelete;
    std::function<void()> FOnAttachmentsUpdated;
};
