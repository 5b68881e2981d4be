#pragma once

#include "VqDataSet.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <functional>

class QTableView;

// A value a choice column offers: the text shown and the value stored.
struct TVqChoice {
    QString Text;
    QVariant Value;
};

// The position of the choice of AValue among AChoices; -1 when none. No value and an empty
// text are the same.
int FindChoice(const QList<TVqChoice>& AChoices, const QVariant& AValue);

// A grid column: the field, its width in characters, its title (empty: the field's label),
// and whether it is drawn as a picture from the image list (the field holds the index).
// A column may be a check box (the field holds 1 or 0) or a choice from a list: the choice sets
// ChoiceField (empty: the column's own field; for a look-up field, its key field) and the cell
// shows the text of the choice whose value is stored. The choices are asked for whenever they
// are shown, as they may follow other rows.
struct TVqGridColumn {
    QString FieldName = {};
    int Width = 0;
    QString Title = {};
    bool Picture = false;
    bool CheckBox = false;
    std::function<QList<TVqChoice>()> Choices = {};
    QString ChoiceField = {};
};

// A grid that shows rows without editing them: whole rows selected, one at a time, no row
// headers.
QTableView* NewReadOnlyGrid(QWidget* AParent, const QString& AName);

// Shows a dataset in a QTableView and keeps the view's current row and the dataset's current
// row together, both ways. An editable model lets the user change the cells of fields that are
// not read-only: the dataset moves to the row and goes into edit, and its changes are posted
// when the row is left (or by whoever asks the dataset).
class TVqDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TVqDataSetModel(TVqDataSet* ADataSet, QObject* AParent = nullptr);

    TVqDataSet* DataSet() const { return FDataSet; }
    // The columns shown; none set shows every visible field.
    void SetColumns(const QList<TVqGridColumn>& AColumns);
    const QList<TVqGridColumn>& Columns() const { return FColumns; }
    // The field shown in column ASection; empty when there is none.
    QString ColumnFieldName(int ASection) const;
    void SetImageList(const QList<QIcon>& AImages) { FImages = AImages; }
    // Off by default. An attached view gets the keys that start editing and the editor of
    // choice columns.
    void SetEditable(bool AValue);
    // The datasets that follow this one's current row: their pending changes are posted before
    // the row changes, and a refusal keeps the row.
    void SetDetails(const QList<TVqDataSet*>& ADetails);
    bool IsChoiceColumn(int ASection) const;
    // The choices of column ASection; none when it is no choice column.
    QList<TVqChoice> ColumnChoices(int ASection) const;

    // Sets the view's model, column widths (characters times the width of a digit, or the
    // title's width when that is wider) and the two-way current-row link.
    void AttachToView(QTableView* AView);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    // Moves to the row, puts it into edit and sets the field; a failure is told by
    // OperationFailed and changes nothing. Check boxes take Qt::CheckStateRole, the others
    // Qt::EditRole (for a choice column, the choice's value).
    bool setData(const QModelIndex& AIndex, const QVariant& AValue,
                 int ARole = Qt::EditRole) override;

    // The dataset's current row, 0-based; -1 when there is none.
    int CurrentRow() const;
    // Moves the dataset to ARow, posting the pending changes of the row left and of the
    // details first.
    void SetCurrentRow(int ARow);

signals:
    void CurrentRowChanged(int ARow);
    // Moving to the row the user chose, or changing a cell, failed (the row being left could
    // not be posted, the row could not be edited).
    void OperationFailed(const QString& AMessage);

private:
    QList<TVqGridColumn> EffectiveColumns() const;
    // The field that editing column ASection sets; null when there is none.
    TVqField* EditedField(int ASection) const;
    void Reset();
    void SyncViewToDataSet();
    void ApplyEditingToView();

    QPointer<TVqDataSet> FDataSet;
    QList<TVqGridColumn> FColumns;
    QList<TVqGridColumn> FShown;
    QList<QIcon> FImages;
    QPointer<QTableView> FView;
    bool FEditable = false;
    QList<QPointer<TVqDataSet>> FDetails;
};
