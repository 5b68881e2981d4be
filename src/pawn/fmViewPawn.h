#pragma once

#include "KdvThemeForm.h"
#include "utReportOutput.h"

#include <QMap>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class TVqDateEdit;
class TVqMSQuery;
class TfraAttachments;

// One pawn ticket: its header, shop and customer, its property items with their hit status, and
// its attachments. Users with full access edit the header, unlink shop and customer, work on the
// items and create further tickets here; everyone may view and print. Edits live in the shared
// ticket dataset and are written on closing, printing or creating another ticket.
class TfrmViewPawn : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmViewPawn(QWidget* AParent = nullptr);

    // What the opener hands in before showing; sPawnTickNo is read back afterwards (it changes
    // when the user creates another ticket here).
    const QString& PawnTickNo() const { return sPawnTickNo; }
    void SetPawnTickNo(const QString& AValue) { sPawnTickNo = AValue; }
    void SetUserUniqueKey(const QString& AValue) { sUserUniqueKey = AValue; }
    void SetUserAccess(const QString& AValue) { xsUserAccess = AValue; }
    void SetUser(const QString& AValue) { xsUser = AValue; }
    bool Modified() const { return xbModified; }
    void SetModified(bool AValue) { xbModified = AValue; }

    // The rights the attachments frame is given.
    bool AttachmentsEditingEnabled() const { return FAttachmentsEditing; }
    int AttachmentsAccessDelete() const { return FAttachmentsDelete; }

    void btnHeaderClick();
    void btnPropClick();
    void btnDelPropClick();
    void btnLinkPersonClick();
    void btnLinkBusClick();
    void btnClearPersonClick();
    void btnClearBusClick();
    void btnAddAnotherClick();
    void PrintClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void reject() override;

private:
    void createButtons(QWidget* ATicket);
    QGroupBox* createHeader();
    QWidget* createPerson();
    void createMenus(QMenuBar* AMenuBar);
    void FormShow();
    // Shows the ticket row's values in the header and person panels and the status bar.
    void loadTicket();
    void openTicket();
    // Ends the header edit: the panel is disabled and the item grid takes the focus; the edit
    // stays pending in the row.
    void leaveHeader();
    // Writes a value the user typed into the ticket row (in edit state while the panel is on).
    void headerChanged(const char* AField, const QVariant& AValue);
    // Posts a pending header edit; false (after telling the user) when it could not be written.
    bool postTicket();
    // Puts the ticket row into edit state (taking its record lock); false after a lock error.
    bool editTicket();
    // Copies AFields of the person or business ASource just read into the ticket row (in edit
    // state) and posts it; false when the row could not be locked or written.
    bool copyLink(const TVqMSQuery& ASource, const QList<QPair<QString, QString>>& AFields);
    // Shows the party whose number is in ANumberField through its index library (ALibrary with
    // the number); without one, users with full access pick or add one there (ALibrary with no
    // number) and AChosen links the number that comes back.
    void linkIndex(const QString& ANumberField,
                   const std::function<QString(const QString&)>& ALibrary,
                   const std::function<void(const QString&)>& AChosen);
    // Shows the ticket row as the table holds it now and gives the window the focus back.
    void refreshTicket();
    // Clears the fields of a link after the user agreed, then posts and marks the window changed.
    void clearLink(const QString& AQuestion, const QStringList& AFields);
    TVqMSQuery& Ticket() const;
    TVqMSQuery& Items() const;

    QTabWidget* pcPawn;
    QWidget* tsTicket;
    QWidget* tsAttachments;
    TfraAttachments* fraAttachments;
    QGroupBox* pnlHeader;
    QLineEdit* edtPawnTickNo;
    QLineEdit* edtControlNo;
    TVqDateEdit* dtpTransDate;
    QLineEdit* FDateText;
    QLineEdit* edtTransTime;
    QComboBox* cmbTransType;
    QWidget* FTypePopup; // the type list's drop-down
    QMap<QString, QLineEdit*> FPersonEdits;
    QTableView* DBGridProp;
    QLabel* FStatusPanels[3];
    QPushButton* btnHeader;
    QPushButton* btnSaveClose;
    QPushButton* btnClearPerson;
    QPushButton* btnLinkPerson;
    QPushButton* btnClearBus;
    QPushButton* btnLinkBus;
    QPushButton* btnProp;
    QPushButton* btnDelProp;
    QPushButton* btnAddAnother;
    QAction* miHeader;
    QAction* miClearBus;
    QAction* miClearPerson;
    QAction* miProp;
    QAction* miAttachments;

    QString sPawnTickNo;
    QString sUserUniqueKey;
    QString xsUserAccess;
    QString xsUser;
    bool xbModified = false;
    TvqReportOutput FPawnPrint;
    bool FShown = false;
    bool FLoading = false;
    // The type list's drop-down is showing, or has just closed.
    bool FTypeListOpen = false;
    bool FAttachmentsEditing = false;
    int FAttachmentsDelete = 0;
};
