#pragma once

#include "VqWindowFactories.h"
#include "dmAttachments.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class TVqDataSetModel;
class TVqGridSorter;

// Who may delete attachments; the values are those of AccessLevelToOrdinal.
enum class TVqAccessDelete { None = 0, Limited = 1, Full = 2 };

// The attachments of one record: the list, and the commands that add (from files, the
// clipboard, a web address or the capture windows), open, save, delete and comment on them.
// The frame owns its store; the host binds it to the attachment table and the record.
// Commands do nothing while the frame is not on the screen or a transfer is running.
class TfraAttachments : public QWidget {
    Q_OBJECT
public:
    explicit TfraAttachments(QWidget* AParent = nullptr);
    ~TfraAttachments() override;

    TdtmAttachments& dtmAttachments() const { return *FStore; }
    void SetConnection(TVqSQLDatabase* AValue) { FStore->SetConnection(AValue); }
    void SetTableName(const QString& AValue) { FStore->SetTableName(AValue); }
    void SetAttachedToFKeyFields(const QString& AValue) { FStore->SetAttachedToFKeyFields(AValue); }
    // Lists the attachments of the record AValue (none for an empty value).
    void SetAttachedToFKey(const QString& AValue);
    void SetUserFKey(const QString& AValue);
    bool EditingEnabled() const { return FEditingEnabled; }
    void SetEditingEnabled(bool AValue);
    TVqAccessDelete AccessDelete() const { return FAccessDelete; }
    void SetAccessDelete(TVqAccessDelete AValue);

    // The commands, as the buttons, menus and keys run them.
    void AddFromFile();
    void AddFromClipboard();
    void AddURL();
    void AddFromScanner();
    void AddFromRecorder();
    void AddFromCamera();
    void OpenAttachment();
    void SaveAs();
    void DeleteAttachment();
    void EditComments();
    void Refresh();

    QTableView* wdgrAttachments;
    QWidget* FlowPanel;
    QPushButton* btnAdd;
    QPushButton* btnOpen;
    QPushButton* btnSaveAs;
    QPushButton* btnDelete;
    QPushButton* btnEditComments;
    QPushButton* btnRefresh;
    QMenu* pmGridMenu;
    QAction* miOpen;
    QAction* miSaveAs;
    QAction* miDelete;
    QAction* miEditComments;
    QMenu* pmAddSourceMenu;
    QAction* miAddFromFile;
    QAction* miAddFromScanner;
    QAction* miAddFromClipboard;
    QAction* miAddURL;
    QAction* miAddFromRecorder;
    QAction* miAddFromCamera;
    QFrame* pnlProgress;
    QLabel* lblProgress;
    QProgressBar* pbProgress;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void createGrid();
    void createButtons();
    void createMenus();
    void createProgress();
    // Enables the buttons and menu items by the rights, the list and its current row.
    void updateButtons();
    // Whether a command that is AEnabled may run now: the frame is on the screen and no
    // transfer is running.
    bool canAct(bool AEnabled) const;
    // Runs ACommand; an error is shown to the user. The grid gets the focus back either way.
    void run(const std::function<void()>& ACommand);
    // Runs a transfer with the progress panel over the frame. Meanwhile the display is kept
    // painted but the user can neither act nor close the window: the transfer may hold a
    // database transaction open.
    void transfer(const std::function<void(const TVqProgressEvent&)>& AWork);
    // Stores AFiles as new attachments in one transaction: all of them or none; each gets
    // AComments when given.
    void storeFiles(const QStringList& AFiles, const QString& AComments = {});
    // Asks for a picture's file name until it is one a file may have; nothing when cancelled.
    std::optional<QString> askPictureName(const QString& ADefault, const QString& APrompt);
    // Opens a capture window and stores the picture it saved under a name the user gives.
    void addCapturedPicture(TVqWindowKind AKind, const QString& ADefault, const QString& APrompt);
    void focusGrid();

    std::unique_ptr<TdtmAttachments> FStore;
    TVqDataSetModel* FModel;
    TVqGridSorter* FSorter;
    bool FEditingEnabled = true;
    TVqAccessDelete FAccessDelete = TVqAccessDelete::Full;
    bool FTransferring = false;
};
