#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The program's help hook: shows compiled HTML help files (".CHM") in the program's help viewer.
// A help file on a network file system is first copied into the run's private temporary folder
// and shown from there (a viewer reads it page by page, which over a share is slow and breaks
// when the share goes); the copy is reused by later requests. At the end the viewers are closed
// and the copies removed. One instance for the process (Instance), installed at start.
class TVqHtmlHelp {
public:
    // Viewer commands: the table of contents, and a topic by its context number.
    static constexpr unsigned DisplayToc = 1;
    static constexpr unsigned HelpContext = 15;

    // Opens AFile in a viewer over AOwner; the viewer's window.
    using TViewer = std::function<QWidget*(QWidget* AOwner, const QString& AFile)>;
    // Whether APath lies on a file system of another machine.
    using TNetworkCheck = std::function<bool(const QString& APath)>;

    // The process's hook; nullptr before Install and after Uninstall.
    static TVqHtmlHelp* Instance();
    static void Install(const TViewer& AViewer);
    // Closes the viewers and removes the copies.
    static void Uninstall();

    ~TVqHtmlHelp();

    // The application's help file, which help requests show.
    const QString& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString& AValue) { FHelpFile = AValue; }
    // Replaces the check of the file system (statfs) for tests.
    void SetNetworkCheck(const TNetworkCheck& ACheck) { FNetworkCheck = ACheck; }

    // A help request of the application: a help file of the older ".HLP" kind is left to
    // whoever else handles help (ACallHelp true); any other is shown here (ACallHelp false), its
    // table of contents unless the request is for a context. Always true.
    bool ApplicationOnHelp(unsigned ACommand, unsigned AData, bool& ACallHelp);
    // Shows the help file AHelpFileName with the viewer command ACommand over AOwner.
    void OpenHTMLHelpFile(QWidget* AOwner, const QString& AHelpFileName, unsigned ACommand,
                          unsigned AData);

    // A help file shown from a local copy.
    struct TTempHelpInfo {
        QString FileName; // as requested, full path
        QString TempFileName;
        QPointer<QWidget> HelpWindow;
    };
    const QList<TTempHelpInfo>& TempFiles() const { return slTempFiles; }

    // Whether APath lies on a network file system (NFS, SMB/CIFS, FUSE mounts, ...), or on one
    // whose kind cannot be read.
    static bool OnNetworkFileSystem(const QString& APath);
    // Copies ASource to ATarget in blocks of 4096 bytes, keeping its date and permissions;
    // false, with no partial copy left, when that fails.
    static bool CopyHelpFile(const QString& ASource, const QString& ATarget);

private:
    explicit TVqHtmlHelp(const TViewer& AViewer);
    QWidget* show(QWidget* AOwner, const QString& AFile);

    TViewer FViewer;
    TNetworkCheck FNetworkCheck = OnNetworkFileSystem;
    QString FHelpFile;
    QList<TTempHelpInfo> slTempFiles;
    // Every viewer opened, closed at the end.
    QList<QPointer<QWidget>> FViewers;
};
