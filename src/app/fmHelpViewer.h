#pragma once

#include "KdvThemeForm.h"

#include <QTextBrowser>

#include <memory>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class TVqChmFile;

// The page view of the help viewer: pages, pictures and style sheets come from inside the help
// file (URLs of the "chm" scheme), never from the disk or the network.
class TVqChmBrowser : public QTextBrowser {
    Q_OBJECT
public:
    TVqChmBrowser(std::unique_ptr<TVqChmFile> AChmFile, QWidget* AParent);
    ~TVqChmBrowser() override;
    QVariant loadResource(int AType, const QUrl& AName) override;
    const TVqChmFile& ChmFile() const { return *FChmFile; }

private:
    std::unique_ptr<TVqChmFile> FChmFile;
};

// A help file's own window, not modal: its contents tree, its keyword index and the page view
// with Back and Forward. Deleted when closed.
class TfrmHelpViewer : public TKdvThemeForm {
    Q_OBJECT
public:
    // Opens AChmFile in a new window owned by AOwner and shows it. Raises EVqError "The help file
    // F could not be read." when the file is not a readable help file.
    static TfrmHelpViewer* Open(QWidget* AOwner, const QString& AChmFile);
    // The URL that shows APage of the help file, from its root.
    static QUrl PageUrl(const QString& APage);

    QTreeWidget* tvContents;
    QLineEdit* edtIndex;
    QListWidget* lstIndex;
    TVqChmBrowser* txtPage;
    QAction* actBack;
    QAction* actForward;

private:
    TfrmHelpViewer(std::unique_ptr<TVqChmFile> AChmFile, QWidget* AOwner);
    void FillContents();
    void FillIndex();
    void FilterIndex(const QString& AText);
    void OpenIndexEntry(QListWidgetItem* AItem);
    void OpenContentsEntry(QTreeWidgetItem* AItem);
    void FollowLink(const QUrl& AUrl);
    void SelectContentsOf(const QUrl& AUrl);
};
