/*
 * Lists the attachments of one record in a read-only grid beside a column of buttons, and runs the
 * add, open, save, delete, comment and refresh commands against a store the frame owns. The grid's
 * model and sorter both read the store's list query, and that query's RowsChanged and Scrolled
 * signals drive updateButtons, which enables every control from the editing flag, the delete right
 * and the current row. Each command first passes canAct, then runs inside run, which shows store
 * errors and gives the grid the focus back. Work that moves attachment bytes goes through
 * transfer, which shows a progress panel, lets only painting events through and keeps the host
 * window from closing until the work ends.
 */
#include "fraAttachments.h"

#include "KdvThemeForm.h"
#include "VqBusyCursor.h"
#include "VqDataSetModel.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqGridSortLib.h"
#include "VqPrompts.h"
#include "VqSQLDatabase.h"
#include "VqTempFolder.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Shared by the open dialog in AddFromFile and the save dialog in SaveAs; the pattern * matches
// any name.
const QString FileFilter = QStringLiteral("All files (*)");
// %1 becomes the full path of a file that AddFromFile leaves out.
const QString TooLarge = QStringLiteral("[%1] is too large to be added as an attachment.");
const QString NoBitmap = QStringLiteral("No bitmap images are in the clipboard.");
const QString BadFileName =
    QStringLiteral("A filename cannot contain any of the following characters: \n\r\t\\ / : * ? "
                   "\" < > | ");
// askPictureName rejects a name that holds any one of these characters, testing each character of
// the name against this set.
const QString ForbiddenInFileName = QStringLiteral("\\/:*?\"<>|");
// Passed to QImage::save on Qt's 0 to 100 scale, where lower values give smaller files; only
// clipboard images are encoded here.
constexpr int JpegQuality = 60;

// The Qt parent owns the new button and deletes it with itself.
QPushButton* button(QWidget* AParent, const char* AName, const QString& ACaption,
                    const QString& AHint) {
    auto* b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(AName));
    b->setToolTip(AHint);
    // Enter belongs to the grid (Open), not to a default button of the host window.
    b->setAutoDefault(false);
    return b;
}

// Creates the action owned by AParent; callers add it to a menu or widget themselves.
QAction* action(QObject* AParent, const char* AName, const QString& AText) {
    auto* a = new QAction(AText, AParent);
    a->setObjectName(QLatin1String(AName));
    return a;
}

// Draws the sunken horizontal line that separates groups of buttons.
QFrame* separator(QWidget* AParent) {
    auto* line = new QFrame(AParent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// The grid is built before the menus, because createMenus adds the Enter and Del actions to
// wdgrAttachments. updateButtons, which touches every button and action, runs only after all of
// them exist. The grid gets stretch factor 1, so the button column keeps its own width.
TfraAttachments::TfraAttachments(QWidget* AParent)
    : QWidget(AParent), FStore(std::make_unique<TdtmAttachments>()) {
    setObjectName(QStringLiteral("fraAttachments"));
    createGrid();
    createButtons();
    createMenus();
    createProgress();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wdgrAttachments, 1);
    layout->addWidget(FlowPanel);

    TVqMSQuery& list = FStore->qryAttachmentList;
    connect(&list, &TVqDataSet::RowsChanged, this, [this] {
        // The store adds the icons of file types as it meets them.
        FModel->SetImageList(FStore->AttachmentIcons());
        updateButtons();
    });
    // A new current row can change the delete right under Limited, which depends on who added that
    // row.
    connect(&list, &TVqDataSet::Scrolled, this, &TfraAttachments::updateButtons);
    // Sets the enabled states before the host binds the store to a table and a record.
    updateButtons();
}

TfraAttachments::~TfraAttachments() = default;

void TfraAttachments::createGrid() {
    wdgrAttachments = NewReadOnlyGrid(this, QStringLiteral("wdgrAttachments"));
    // Whole rows are chosen, so Tab goes on to the buttons rather than to the next cell.
    wdgrAttachments->setTabKeyNavigation(false);
    QHeaderView* rows = wdgrAttachments->verticalHeader();
    // Rows are made a fifth taller. Multiplying first keeps integer precision: 23 * 6 / 5 gives
    // 27, while 23 / 5 * 6 would give 24.
    rows->setDefaultSectionSize(rows->defaultSectionSize() * 6 / 5);
    FModel = new TVqDataSetModel(&FStore->qryAttachmentList, this);
    // The icon column has no title: a blank one, as an empty title would show the field's name.
    FModel->SetColumns({{QStringLiteral("IconIndex"), 4, QStringLiteral(" "), true},
                        {QStringLiteral("FileName"), 43, QStringLiteral("File Name")},
                        {QStringLiteral("SizeDisplay"), 15, QStringLiteral("Size")},
                        {QStringLiteral("DateAdded"), 20, QStringLiteral("Date Added")},
                        {QStringLiteral("Comments"), 37, QStringLiteral("Comments")}});
    FModel->AttachToView(wdgrAttachments);
    FSorter = new TVqGridSorter(this, wdgrAttachments);
    FSorter->setObjectName(QStringLiteral("GridSorter"));
    // Ties on the clicked column are broken by name, then date, then key, so rows with equal
    // values keep a fixed order.
    FSorter->SetSecondarySortFields(QStringLiteral("FileName, DateAdded, UniqueKey"));
    // The size shown is worked out on the client; the byte count sorts it.
    FSorter->SetAltSortDefs({QStringLiteral("IconIndex=FileName"),
                             QStringLiteral("SizeDisplay=Size"),
                             QStringLiteral("Comments=CAST(COMMENTS AS varchar(50))")});
    // A double-click reaches OpenAttachment, which checks miOpen's enabled state, so
    // double-clicking an empty grid does nothing.
    connect(wdgrAttachments, &QAbstractItemView::doubleClicked, this,
            &TfraAttachments::OpenAttachment);
}

void TfraAttachments::createButtons() {
    FlowPanel = new QWidget(this);
    FlowPanel->setObjectName(QStringLiteral("FlowPanel"));
    // Keeps the button column at least 46 pixels wide when the frame is narrow.
    FlowPanel->setMinimumWidth(46);
    btnAdd =
        button(FlowPanel, "btnAdd", QStringLiteral("&Add..."), QStringLiteral("Add an attachment"));
    btnOpen =
        button(FlowPanel, "btnOpen", QStringLiteral("&Open"), QStringLiteral("Open attachment"));
    btnSaveAs = button(FlowPanel, "btnSaveAs", QStringLiteral("&Save As..."),
                       QStringLiteral("Save attachment"));
    btnDelete = button(FlowPanel, "btnDelete", QStringLiteral("&Delete"),
                       QStringLiteral("Delete attachment"));
    btnEditComments = button(FlowPanel, "btnEditComments", QStringLiteral("&Edit Comments..."),
                             QStringLiteral("Edit attachment comments"));
    btnRefresh = button(FlowPanel, "btnRefresh", QStringLiteral("&Refresh"),
                        QStringLiteral("Refresh attachment list"));
    // The menu opens at the button's lower left corner in screen coordinates. Its actions then run
    // the add commands, which check their own enabled state again.
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        if (canAct(btnAdd->isEnabled()))
            pmAddSourceMenu->popup(btnAdd->mapToGlobal(QPoint(0, btnAdd->height())));
    });
    connect(btnOpen, &QPushButton::clicked, this, &TfraAttachments::OpenAttachment);
    connect(btnSaveAs, &QPushButton::clicked, this, &TfraAttachments::SaveAs);
    connect(btnDelete, &QPushButton::clicked, this, &TfraAttachments::DeleteAttachment);
    connect(btnEditComments, &QPushButton::clicked, this, &TfraAttachments::EditComments);
    connect(btnRefresh, &QPushButton::clicked, this, &TfraAttachments::Refresh);
    // The stack runs Add, a line, the four row commands, a line, then Refresh. The final stretch
    // holds the buttons at the top.
    auto* column = new QVBoxLayout(FlowPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(btnAdd);
    column->addWidget(separator(FlowPanel));
    for (QPushButton* b : {btnOpen, btnSaveAs, btnDelete, btnEditComments})
        column->addWidget(b);
    column->addWidget(separator(FlowPanel));
    column->addWidget(btnRefresh);
    column->addStretch();
}

void TfraAttachments::createMenus() {
    pmGridMenu = new QMenu(this);
    pmGridMenu->setObjectName(QStringLiteral("pmGridMenu"));
    miOpen = action(pmGridMenu, "miOpen", QStringLiteral("Open"));
    miSaveAs = action(pmGridMenu, "miSaveAs", QStringLiteral("Save As..."));
    miDelete = action(pmGridMenu, "miDelete", QStringLiteral("Delete"));
    miEditComments = action(pmGridMenu, "miEditComments", QStringLiteral("&Edit Comments..."));
    pmGridMenu->addActions({miOpen, miSaveAs, miDelete, miEditComments});
    // The default action is shown in bold and marks Open as what Enter does.
    pmGridMenu->setDefaultAction(miOpen);
    // Enter and Del act on the grid's row, so only while the grid has the focus.
    miOpen->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    miDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    // A WidgetShortcut only fires for an action added to that widget, so each action is added to
    // the grid while still staying in pmGridMenu.
    for (QAction* a : {miOpen, miDelete}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        wdgrAttachments->addAction(a);
    }
    connect(miOpen, &QAction::triggered, this, &TfraAttachments::OpenAttachment);
    connect(miSaveAs, &QAction::triggered, this, &TfraAttachments::SaveAs);
    connect(miDelete, &QAction::triggered, this, &TfraAttachments::DeleteAttachment);
    connect(miEditComments, &QAction::triggered, this, &TfraAttachments::EditComments);
    // With CustomContextMenu the grid emits a position in viewport coordinates, so the lambda maps
    // it from the viewport to screen coordinates.
    wdgrAttachments->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wdgrAttachments, &QWidget::customContextMenuRequested, this, [this](QPoint APos) {
        pmGridMenu->popup(wdgrAttachments->viewport()->mapToGlobal(APos));
    });

    pmAddSourceMenu = new QMenu(this);
    pmAddSourceMenu->setObjectName(QStringLiteral("pmAddSourceMenu"));
    miAddFromFile = action(pmAddSourceMenu, "miAddFromFile", QStringLiteral("&Add From &File..."));
    miAddFromScanner =
        action(pmAddSourceMenu, "miAddFromScanner", QStringLiteral("Add Image From &Scanner..."));
    miAddFromClipboard = action(pmAddSourceMenu, "miAddFromClipboard",
                                QStringLiteral("Add Image From &Clipboard..."));
    miAddURL = action(pmAddSourceMenu, "miAddURL", QStringLiteral("Add &URL..."));
    miAddFromRecorder = action(pmAddSourceMenu, "miAddFromRecorder",
                               QStringLiteral("Add Audio File From Recorder..."));
    miAddFromCamera =
        action(pmAddSourceMenu, "miAddFromCamera", QStringLiteral("Add Image From Camera..."));
    pmAddSourceMenu->addActions({miAddFromFile, miAddFromScanner, miAddFromClipboard, miAddURL,
                                 miAddFromRecorder, miAddFromCamera});
    // Insert and Ctrl+V add from the grid or any button of the frame.
    miAddFromFile->setShortcut(QKeySequence(Qt::Key_Insert));
    miAddFromClipboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // WidgetWithChildrenShortcut on the frame makes these keys work wherever the focus is inside
    // the frame.
    for (QAction* a : {miAddFromFile, miAddFromClipboard}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(miAddFromFile, &QAction::triggered, this, &TfraAttachments::AddFromFile);
    connect(miAddFromScanner, &QAction::triggered, this, &TfraAttachments::AddFromScanner);
    connect(miAddFromClipboard, &QAction::triggered, this, &TfraAttachments::AddFromClipboard);
    connect(miAddURL, &QAction::triggered, this, &TfraAttachments::AddURL);
    connect(miAddFromRecorder, &QAction::triggered, this, &TfraAttachments::AddFromRecorder);
    connect(miAddFromCamera, &QAction::triggered, this, &TfraAttachments::AddFromCamera);
    // The capture windows live in libraries the program may leave out.
    const auto showCaptures = [this] {
        miAddFromScanner->setVisible(WindowFactoryRegistered(TVqWindowKind::Scanner));
        miAddFromRecorder->setVisible(WindowFactoryRegistered(TVqWindowKind::SoundRecorder));
        miAddFromCamera->setVisible(WindowFactoryRegistered(TVqWindowKind::Camera));
    };
    showCaptures();
    connect(pmAddSourceMenu, &QMenu::aboutToShow, this, showCaptures);
}

// The panel is a child of the frame but sits in no layout, so transfer sizes and centres it by
// hand over the grid. Auto-filled background keeps the grid from showing through. It stays hidden
// between transfers.
void TfraAttachments::createProgress() {
    pnlProgress = new QFrame(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    pnlProgress->setFrameShape(QFrame::StyledPanel);
    pnlProgress->setFrameShadow(QFrame::Raised);
    pnlProgress->setAutoFillBackground(true);
    lblProgress = new QLabel(TdtmAttachments::ProgressMessage, pnlProgress);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbProgress = new QProgressBar(pnlProgress);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // Values are the percentages sent by the store's progress events.
    pbProgress->setRange(0, 100);
    auto* layout = new QVBoxLayout(pnlProgress);
    layout->addWidget(lblProgress);
    layout->addWidget(pbProgress);
    pnlProgress->hide();
}

// Binding a new record reloads the list. The sort is then applied again so the user's chosen
// column survives switching records.
void TfraAttachments::SetAttachedToFKey(const QString& AValue) {
    FStore->SetAttachedToFKey(AValue);
    // The store reads a record's list in its own order; the order the user chose comes back.
    if (FStore->DataSetActive())
        FSorter->SetSortOrder(FSorter->SortFieldName().isEmpty() ? QStringLiteral("FileName")
                                                                 : FSorter->SortFieldName(),
                              FSorter->SortDescending());
    updateButtons();
}

void TfraAttachments::SetUserFKey(const QString& AValue) {
    FStore->SetUserFKey(AValue);
    updateButtons();
}

void TfraAttachments::SetEditingEnabled(bool AValue) {
    FEditingEnabled = AValue;
    updateButtons();
}

void TfraAttachments::SetAccessDelete(TVqAccessDelete AValue) {
    FAccessDelete = AValue;
    updateButtons();
}

// Open and Save As need only rows, not editing, so a user without editing rights can still read
// attachments. Add needs editing. Edit Comments and Delete also need a row. Under
// TVqAccessDelete::None nothing may be deleted.
void TfraAttachments::updateButtons() {
    const bool open = FStore->DataSetActive();
    const bool editing = FEditingEnabled && open;
    const bool rows = open && FStore->RecordCount() > 0;
    bool mayDelete = editing && rows && FAccessDelete == TVqAccessDelete::Full;
    if (editing && rows && FAccessDelete == TVqAccessDelete::Limited) {
        // A limited right deletes only what the user added.
        const QString user = FStore->UserFKey().trimmed();
        // Both keys are compared trimmed, so user " 42 " may delete a row added by "42". An empty
        // user key never deletes under Limited.
        mayDelete = !user.isEmpty() && FStore->CurrentAttachment().AddedByFKey.trimmed() == user;
    }
    btnAdd->setEnabled(editing);
    for (QAction* a : {miAddFromFile, miAddFromScanner, miAddFromClipboard, miAddURL,
                       miAddFromRecorder, miAddFromCamera})
        a->setEnabled(editing);
    for (QPushButton* b : {btnOpen, btnSaveAs})
        b->setEnabled(rows);
    for (QAction* a : {miOpen, miSaveAs})
        a->setEnabled(rows);
    btnEditComments->setEnabled(editing && rows);
    miEditComments->setEnabled(editing && rows);
    btnDelete->setEnabled(mayDelete);
    miDelete->setEnabled(mayDelete);
    // Refresh needs only an active list, even while editing is off.
    btnRefresh->setEnabled(open);
}

// isVisible is false while the frame is off screen, for example on a hidden page. FTransferring
// stops a second command from starting while a transfer is running.
bool TfraAttachments::canAct(bool AEnabled) const {
    return AEnabled && isVisible() && !FTransferring;
}

// EAbort ends a command silently, as for a cancelled step. EVqError is shown in an error prompt.
// An exception of any other type leaves run without the focus call.
void TfraAttachments::run(const std::function<void()>& ACommand) {
    try {
        ACommand();
    } catch (const EAbort&) {
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    focusGrid();
}

// Setting the focus is skipped while the grid is hidden or disabled.
void TfraAttachments::focusGrid() {
    if (wdgrAttachments->isVisible() && wdgrAttachments->isEnabled())
        wdgrAttachments->setFocus();
}

// The filter is installed on the host window only during a transfer. Ignoring its Close event and
// returning true keeps the window open, while every other event passes through.
bool TfraAttachments::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (FTransferring && AEvent->type() == QEvent::Close && AWatched == window()) {
        AEvent->ignore();
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfraAttachments::transfer(const std::function<void(const TVqProgressEvent&)>& AWork) {
    TVqBusyCursor busy;
    // QPointer becomes null if the host window is destroyed while events are processed, so the
    // guard only removes the filter from a window that still exists.
    const QPointer<QWidget> host = window();
    host->installEventFilter(this);
    FTransferring = true;
    // The guard runs both on normal return and when AWork throws. The panel hides and closing is
    // allowed again before the error reaches run.
    const auto done = qScopeGuard([this, host] {
        FTransferring = false;
        if (host)
            host->removeEventFilter(this);
        pnlProgress->hide();
    });
    lblProgress->setText(TdtmAttachments::ProgressMessage);
    pbProgress->setValue(0);
    // Keeps at least 300 pixels of width: a hint of 220x60 becomes 300x60.
    pnlProgress->resize(pnlProgress->sizeHint().expandedTo(QSize(300, 0)));
    // The panel is a child of the frame, so matching its centre to the frame's rect centre places
    // it over the middle of the frame.
    pnlProgress->move(rect().center() - pnlProgress->rect().center());
    pnlProgress->raise();
    pnlProgress->show();
    // Painting only: a click or key now would act in the middle of the transfer.
    const auto paint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    paint();
    // The store reports progress through this callback. Each call updates the bar and text, then
    // repaints so the change shows during the blocking work.
    AWork([this, &paint](int APercent, const QString& AMessage) {
        pbProgress->setValue(APercent);
        lblProgress->setText(AMessage);
        paint();
    });
}

void TfraAttachments::storeFiles(const QStringList& AFiles, const QString& AComments) {
    // An empty list, for example when every chosen file was too large, opens no transaction and
    // shows no panel.
    if (AFiles.isEmpty())
        return;
    try {
        transfer([&](const TVqProgressEvent& AProgress) {
            // Only Commit after the loop keeps the work, so with three files a failure on the
            // third leaves none of them stored.
            TVqTransaction transaction(*FStore->Connection());
            for (const QString& file : AFiles) {
                const QString key = FStore->CreateAttachmentRecord();
                // Before the bytes, so that the list read after them shows the comments too;
                // a failure takes both back.
                if (!AComments.isEmpty())
                    FStore->SetComments(key, AComments);
                FStore->LoadAttachmentFromFile(key, file, AProgress);
            }
            transaction.Commit();
        });
    } catch (const EVqError&) {
        // The list may still show rows of the work rolled back.
        FStore->RefreshDataSet();
        // Rethrown so run shows the message to the user.
        throw;
    }
}

// The name the user typed stays in the box after a rejection, so it can be corrected. Only the
// text after the last dot is replaced: "scan1.png" becomes "scan1.jpg", "a.b.c" becomes "a.b.jpg",
// and "notes" becomes "notes.jpg".
std::optional<QString> TfraAttachments::askPictureName(const QString& ADefault,
                                                       const QString& APrompt) {
    QString name = ADefault;
    for (;;) {
        const std::optional<QString> answer =
            Prompts().inputText(QStringLiteral("Filename"), APrompt, name);
        if (!answer)
            return std::nullopt;
        name = *answer;
        if (std::none_of(name.cbegin(), name.cend(),
                         [](QChar c) { return ForbiddenInFileName.contains(c); }))
            break;
        Prompts().error(BadFileName);
    }
    // The picture is stored as JPEG whatever the name said.
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".jpg");
}

// The capture window saves into the private temporary folder. An empty File means it produced
// nothing, and the command ends.
void TfraAttachments::addCapturedPicture(TVqWindowKind AKind, const QString& ADefault,
                                         const QString& APrompt) {
    const QString file = OpenRegisteredWindow(AKind, this, PrivateTempFolder()).File;
    if (file.isEmpty())
        return;
    // The file only carries the picture over from the capture window.
    const auto remove = qScopeGuard([&file] { QFile::remove(file); });
    const std::optional<QString> name = askPictureName(ADefault, APrompt);
    if (!name)
        return;
    QFile picture(file);
    if (!picture.open(QIODevice::ReadOnly))
        throw EVqError(
            QStringLiteral("Cannot read the picture \"%1\": %2").arg(file, picture.errorString()));
    // The bytes are stored as read; only the name gets the .jpg ending here.
    FStore->AddImageAttachment(picture.readAll(), *name);
}

// Files over the store's size limit are reported one by one and skipped, and the rest are still
// stored. With a limit of 1000 bytes, a 1000-byte file passes and a 1001-byte file is reported.
void TfraAttachments::AddFromFile() {
    if (!canAct(miAddFromFile->isEnabled()))
        return;
    run([this] {
        const QStringList chosen =
            Prompts().openFiles(QStringLiteral("File to attach"), FileFilter, {}, true);
        if (chosen.isEmpty())
            return;
        const qint64 limit = FStore->MaxAttachmentSize();
        QStringList files;
        for (const QString& file : chosen) {
            if (QFileInfo(file).size() > limit)
                Prompts().information(TooLarge.arg(file));
            else
                files.append(file);
        }
        storeFiles(files);
    });
}

void TfraAttachments::AddFromClipboard() {
    if (!canAct(miAddFromClipboard->isEnabled()))
        return;
    run([this] {
        // The clipboard gives a null image when it holds no image.
        const QImage image = QGuiApplication::clipboard()->image();
        if (image.isNull()) {
            Prompts().information(NoBitmap);
            return;
        }
        const std::optional<QString> name =
            askPictureName(QStringLiteral("ClipboardImage.jpg"),
                           QStringLiteral("Enter a filename for the clipboard image attachment."));
        if (!name)
            return;
        // The image is encoded to JPEG in memory through a buffer over jpeg, with no temporary
        // file.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG", JpegQuality))
            throw EVqError(QStringLiteral("The clipboard image could not be made a JPEG picture."));
        FStore->AddImageAttachment(jpeg, *name);
    });
}

void TfraAttachments::AddURL() {
    if (!canAct(miAddURL->isEnabled()))
        return;
    run([this] {
        const std::optional<QString> url =
            Prompts().inputText(QStringLiteral("URL"), QStringLiteral("Enter URL"));
        // A cancelled prompt, or one holding only spaces, adds nothing. The address is stored
        // trimmed.
        if (url && !url->trimmed().isEmpty())
            FStore->AddURLAttachment(url->trimmed());
    });
}

void TfraAttachments::AddFromScanner() {
    if (!canAct(miAddFromScanner->isEnabled()))
        return;
    run([this] {
        addCapturedPicture(TVqWindowKind::Scanner, QStringLiteral("ScannedImage.jpg"),
                           QStringLiteral("Enter a filename for the scanned image attachment."));
    });
}

void TfraAttachments::AddFromCamera() {
    if (!canAct(miAddFromCamera->isEnabled()))
        return;
    run([this] {
        addCapturedPicture(TVqWindowKind::Camera, QStringLiteral("CameraImage.jpg"),
                           QStringLiteral("Enter a filename for the captured image attachment."));
    });
}

void TfraAttachments::AddFromRecorder() {
    if (!canAct(miAddFromRecorder->isEnabled()))
        return;
    run([this] {
        const TVqWindowResult recorded =
            OpenRegisteredWindow(TVqWindowKind::SoundRecorder, this, PrivateTempFolder());
        if (recorded.File.isEmpty())
            return;
        // The recording is deleted once storeFiles returns or throws. Its comments from the
        // recorder go onto the new attachment.
        const auto remove = qScopeGuard([&recorded] { QFile::remove(recorded.File); });
        storeFiles({recorded.File}, recorded.Comments);
    });
}

void TfraAttachments::OpenAttachment() {
    if (!canAct(miOpen->isEnabled()))
        return;
    run([this] {
        // The key is read before the transfer, which works on that row.
        const QString key = FStore->CurrentAttachment().UniqueKey;
        transfer(
            [&](const TVqProgressEvent& AProgress) { FStore->OpenAttachment(key, AProgress); });
    });
}

void TfraAttachments::SaveAs() {
    if (!canAct(miSaveAs->isEnabled()))
        return;
    run([this] {
        // A copy of the row's information is taken before the dialog, and the save uses its key.
        const TVqAttachmentInfo attachment = FStore->CurrentAttachment();
        const QString file =
            Prompts().saveFile(QStringLiteral("Save file as"), FileFilter, attachment.FileName);
        if (file.isEmpty())
            return;
        transfer([&](const TVqProgressEvent& AProgress) {
            FStore->SaveAttachmentToFile(attachment.UniqueKey, file, AProgress);
        });
    });
}

void TfraAttachments::DeleteAttachment() {
    if (!canAct(miDelete->isEnabled()))
        return;
    run([this] {
        // Only a Yes answer deletes, and the list's current row is the one removed.
        if (Prompts().confirm(QStringLiteral("Delete attachment?")) == TVqAnswer::Yes)
            FStore->qryAttachmentList.Delete();
    });
}

void TfraAttachments::EditComments() {
    if (!canAct(miEditComments->isEnabled()))
        return;
    run([this] {
        // The editor is a local modal form. It owns the memo and buttons through their parents,
        // and its layout holds the button row.
        TVqMSQuery& list = FStore->qryAttachmentList;
        // Takes the row's record lock: someone else editing it is told here.
        list.Edit();
        TVqField* comments = list.FieldByName(QStringLiteral("Comments"));
        TKdvThemeForm editor(this);
        editor.setObjectName(QStringLiteral("frmComments"));
        editor.setWindowTitle(QStringLiteral("Comments"));
        editor.resize(561, 396);
        auto* memo = new QPlainTextEdit(comments->AsString(), &editor);
        memo->setObjectName(QStringLiteral("memComments"));
        // Tab leaves the memo, so OK and Cancel are reached by keyboard.
        memo->setTabChangesFocus(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), &editor);
        ok->setObjectName(QStringLiteral("btnOK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &editor);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, &editor, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(&editor);
        layout->addWidget(memo, 1);
        layout->addLayout(buttons);
        // Cancel, Escape or closing the form cancels the edit, which ends the list's edit state.
        if (editor.exec() != QDialog::Accepted) {
            list.Cancel();
            return;
        }
        // A failed assignment or post cancels the edit so the list is not left in edit state, and
        // the error goes on to run.
        try {
            comments->SetValue(memo->toPlainText());
            list.Post();
        } catch (const EVqError&) {
            list.Cancel();
            throw;
        }
        // Reloads the list after a successful post.
        FStore->RefreshDataSet();
    });
}

void TfraAttachments::Refresh() {
    // Like every command, this does nothing while the frame is off screen or a transfer runs.
    if (canAct(btnRefresh->isEnabled()))
        run([this] { FStore->RefreshDataSet(); });
}
