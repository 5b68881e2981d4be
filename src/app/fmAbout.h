#pragma once

#include "KdvThemeForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;

// What a module of the process says about itself: its name, version and full path.
struct TVqModuleInfo {
    QString Name;
    QString Version;
    QString Path;
};

// The modules loaded into the process (the program and the shared libraries it mapped), read
// from AMapsFile (/proc/self/maps). The program's own modules carry the program's version,
// others the version in their file name after ".so." (else none).
QList<TVqModuleInfo> LoadedModules(const QString& AMapsFile = QStringLiteral("/proc/self/maps"));

// "About": the program's names and version, the configuration file in use, the database it
// works on, two notices, and on a second page the version of every module loaded.
class TfrmAbout : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* AParent = nullptr);

    // The module the window is about (the program's file until set).
    const QString& Filename() const { return FFilename; }
    void SetFilename(const QString& AValue) { FFilename = AValue; }
    // What the "Database Access Type" line says: the engine and server of the connection in use.
    void SetDatabaseAccess(const QString& AValue);
    // Shows the module list ("File &Versions").
    void ShowFileVersions();
    // Sorts the module list by AColumn: again by the same column reverses the order.
    void SortBy(int AColumn);

    // Creates the window over AParent, shows it modally and frees it.
    static void ShowAbout(QWidget* AParent, const QString& ADatabaseAccess);

    QStackedWidget* pcAbout;
    QLabel* lblPROGRAM_GROUP;
    QLabel* lblMODULE_NAME;
    QLabel* lblVERSION_NO;
    QWidget* pnlParentAppInfo;
    QLabel* lblParentAppInfo;
    QLabel* lblVelqoraIni;
    QLabel* lblDBAccessTypes;
    QPlainTextEdit* memNotice1;
    QPlainTextEdit* memNotice2;
    QPushButton* btnFileVersions;
    QTreeWidget* lvFileVersions;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QWidget* createAboutPage();
    QWidget* createVersionsPage();

    QString FFilename;
    int iSortColumn = 0;
    bool bSortDescending = false;
};
