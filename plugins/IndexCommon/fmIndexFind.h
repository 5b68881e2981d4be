#pragma once

#include "KdvThemeForm.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TVqDataSetModel;
class TdtmIndex;
struct TIndexField;

// Finds an entry of an index by its search boxes (names from their start or by sound, dates by
// the day) and picks it (OK or a double click), or adds a new one.
class TfrmIndexFind : public TKdvThemeForm {
    Q_OBJECT
public:
    TfrmIndexFind(TdtmIndex& AIndex, QWidget* AParent = nullptr);

    // Fills the search boxes by column.
    void SetCriteria(const QHash<QString, QVariant>& AValues);
    // The number of the entry picked or added; empty until then.
    const QString& Number() const { return FNumber; }

    void btnSearchClick();
    void btnOKClick();
    void btnAddClick();

private:
    // The values of the search boxes by column; null for empty boxes.
    QHash<QString, QVariant> criteria() const;

    TdtmIndex& FIndex;
    QList<QPair<const TIndexField*, QWidget*>> FCriteria;
    QCheckBox* ckSoundex;
    QPushButton* btnSearch;
    QTableView* grdFound;
    TVqDataSetModel* dsFound;
    QLabel* lblFound;
    QPushButton* btnOK;
    QPushButton* btnAdd;
    QPushButton* btnCancel;
    QString FNumber;
};
