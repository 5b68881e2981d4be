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

// Finds an entry of an index by its search boxes (text from its start, names also by sound, dates
// by the day) and picks it (OK or a double click), or adds a new one.
class TfrmIndexFind : public TKdvThemeForm {
    Q_OBJECT
public:
    TfrmIndexFind(TdtmIndex& AIndex, QWidget* AParent = nullptr);

    // What is known of the entry sought, by column: the search boxes show theirs, and an entry
    // added from here starts from all of them (the boxes' values winning).
    void SetValues(const QHash<QString, QVariant>& AValues);
    // True when a search box holds something to search for.
    bool HasCriteria() const;
    // The number of the entry picked or added; empty until then.
    const QString& Number() const { return FNumber; }

    void btnSearchClick();
    void btnOKClick();
    void btnAddClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The values of the search boxes by column; null for empty boxes.
    QHash<QString, QVariant> criteria() const;

    TdtmIndex& FIndex;
    QList<QPair<const TIndexField*, QWidget*>> FCriteria;
    QHash<QString, QVariant> FKnown;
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
