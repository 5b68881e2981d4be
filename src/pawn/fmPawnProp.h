#pragma once

#include "KdvThemeForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TVqMSQuery;

// One property item of the ticket open in the ticket window, on the shared item dataset: shown
// to everyone, edited and added to by users with full access.
class TfrmPawnProp : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmPawnProp(QWidget* AParent = nullptr);

    void SetPawnTickNo(const QString& AValue) { sPawnTickNo = AValue; }
    void SetPropertyUniqueKey(const QString& AValue) { sPropertyUniqueKey = AValue; }
    // The signed-in user's run level; the main window's when not set.
    void SetRunLevel(const QString& AValue) { FRunLevel = AValue; }

    void btnEditClick();
    void btnAddAnotherPropClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Escape closes as Exit does, with the same article question and saving.
    void reject() override;

private:
    QLineEdit* addEdit(const char* AField, const QString& ALabel, int AMaxLength, bool ACapitals);
    // Shows the values of the current item.
    void loadRow();
    // Writes a value the user changed into the current item, putting it into edit state first.
    void fieldChanged(const char* AField, const QVariant& AValue);
    TVqMSQuery& Items() const;
    // Puts the cursor into the article list, which drops down (once the window is active).
    void enterArticle();
    void dropArticleList();
    // Enter presses Edit while it is offered, otherwise Add Property.
    void updateDefaultButton();

    QWidget* pnlEdit;
    QComboBox* wwCmboArticle;
    QWidget* FArticlePopup; // the article list's drop-down
    QList<QPair<QLineEdit*, const char*>> FEdits;
    QCheckBox* ckHoldFlag;
    QPushButton* btnSaveExit;
    QPushButton* btnEdit;
    QPushButton* btnAddAnotherProp;
    QString sPawnTickNo;
    QString sPropertyUniqueKey;
    QString FRunLevel;
    bool FLoading = false;
    // The article list's drop-down is showing, or has just closed (the key or click that
    // closed it is still being handled).
    bool FArticleListOpen = false;
    bool FArticleDropPending = false;
};
