#pragma once

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class TPawnPurge;

// The main window's Pawn Ticket Purge tab: the gun items eligible for purging, Retain for the
// selected one and Purge for all of them.
class TfraPawnPurge : public QWidget {
    Q_OBJECT
public:
    // AOpen is the main window's Open (a double click opens the item's ticket).
    explicit TfraPawnPurge(QAction* AOpen, QWidget* AParent = nullptr);
    ~TfraPawnPurge() override;

    // The signed-in user, named in the purge's log row.
    void SetUser(const QString& AValue) { FUser = AValue; }
    // Reads the list again (opening it the first time) and offers Retain and Purge by whether
    // it has rows; the grid takes the focus when it has.
    void Refresh();
    // Back from the item's ticket: the list is read again and put on the item AKey where it is
    // still listed.
    void ReturnTo(const QString& AKey);

    QWidget* pnlPurge;
    QLabel* lblNoEligRecs;
    QPushButton* btnPurge;
    QPushButton* btnRetain;
    QTableView* dbgPawnPurge;

private:
    void btnRetainClick();
    void btnPurgeClick();
    // Shows the label or the grid, and enables both buttons, by whether the list has rows.
    void showListState();

    std::unique_ptr<TPawnPurge> FPurge;
    QString FUser;
};
