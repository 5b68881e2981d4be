#pragma once

#include "KdvThemeForm.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>

class QPushButton;
class TdtmIndex;
struct TIndexField;

// One entry of an index, the current row of the data module's entry dataset: an existing entry
// is shown read-only until Edit (which locks it) and Save writes the corrections back; a new
// entry is edited at once and Save gives it its number.
class TfrmIndexRecord : public TKdvThemeForm {
    Q_OBJECT
public:
    TfrmIndexRecord(TdtmIndex& AIndex, QWidget* AParent = nullptr);

    // Fills the boxes by column (a new entry's values from the search).
    void SetValues(const QHash<QString, QVariant>& AValues);
    // The number of the entry saved; empty until Save succeeded.
    const QString& Number() const { return FNumber; }

    void btnEditClick();
    void btnSaveClick();

protected:
    // Closing without Save drops the changes and the lock.
    void done(int AResult) override;

private:
    void showEntry();
    void setEditing(bool AEditing);

    using TEditor = QPair<const TIndexField*, QWidget*>;

    TdtmIndex& FIndex;
    QWidget* pnlEdit;
    TEditor FNumberEditor;
    QList<TEditor> FEditors; // the fields the user may change
    QPushButton* btnEdit;
    QPushButton* btnSave;
    QPushButton* btnClose;
    QString FNumber;
};
