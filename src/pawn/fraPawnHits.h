#pragma once

#include "utReportOutput.h"

#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QToolBar;
class QToolButton;
class TPawnHits;

// The hit review on the main window's Pawn Hits tab: the hit list with the status pictures, the
// hit's text, the toolbar, the hit menu and the status menu, and the commands of the "Pawn Hit
// Options" menu. The commands act only while the tab is in front.
class TfraPawnHits : public QWidget {
    Q_OBJECT
public:
    // AOpen and AExit are the main window's Open and Exit; AImages its status pictures.
    TfraPawnHits(QAction* AOpen, QAction* AExit, const QList<QIcon>& AImages,
                 QWidget* AParent = nullptr);
    ~TfraPawnHits() override;

    // The signed-in user as the status bar names them ("Username: [USER]"), for the printout,
    // the user name and the OFFENSE_REPORTS level, for the offense report.
    void SetUser(const QString& AUser, const QString& AUserPanel,
                 const QString& AOffenseReportsLevel);
    // The agency named on the printout.
    void SetAgencyName(const QString& AValue) { FAgencyName = AValue; }
    // Whether the tab is in front (for a user who may review hits): the commands act only then.
    void SetInFront(bool AValue);
    // Runs before a command of the "Pawn Hit Options" menu: brings the tab forward.
    void SetOnBringForward(const std::function<void()>& AHandler) { FBringForward = AHandler; }
    // Fills AMenu with the "Pawn Hit Options" items.
    void FillOptionsMenu(QMenu* AMenu);
    // Reads the hit list again, staying on the same hit.
    void Refresh();
    // Back from a hit's ticket: the list is read again and put on the hit AKey where it is
    // still listed.
    void ReturnTo(const QString& AKey);
    void FocusGrid();

    QTableView* dbgrHit;
    QPlainTextEdit* DBMemoPawnHit;
    QToolBar* ToolBar2;
    QToolButton* btnStatus;
    QMenu* pmHit;
    QMenu* pmStatus;
    QAction* actViewOffRep;
    QAction* actArchive;
    QAction* actViewArchived;
    QAction* actMarkAsConfirmed;
    QAction* actMarkAsPending;
    QAction* actMarkAsUnrelated;
    QAction* actMarkAsUnconfirmed;
    QAction* miDeleteHits;
    QAction* miRefreshHits;
    QAction* miFindHits;
    QAction* miPrintHits;

private:
    void createActions(const QList<QIcon>& AImages);
    void createMenus(QAction* AOpen, const QList<QIcon>& AImages);
    // Enables the commands by the tab, the rights and the hit in front; shows the hit's text.
    void updateActions();
    // Runs a command; what goes wrong is told to the user and the list stays as it was.
    void run(const std::function<void()>& ACommand);
    void markAs(int ACode);
    void viewOffenseReport();
    void findHits();
    void printHitReport();

    std::unique_ptr<TPawnHits> FHits;
    TvqReportOutput OffenseReport;
    std::function<void()> FBringForward;
    QString FUser;
    QString FUserPanel;
    QString FOffenseReportsLevel;
    QString FAgencyName;
    bool FInFront = false;
};
