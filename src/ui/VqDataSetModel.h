#pragma once

#include "VqDataSet.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>

class QTableView;

// A grid column: the field, its width in characters, its title (empty: the field's label),
// and whether it is drawn as a picture from the image list (the field holds the index).
struct TVqGridColumn {
    QString FieldName;
    int Width = 0;
    QString Title;
    bool Picture = false;
};

// A grid that shows rows without editing them: whole rows selected, one at a time, no row
// headers.
QTableView* NewReadOnlyGrid(QWidget* AParent, const QString& AName);

// Shows a dataset in a QTableView and keeps the view's current row and the dataset's current
// row together, both ways.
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

    // Sets the view's model, column widths (characters times the width of a digit, or the
    // title's width when that is wider) and the two-way current-row link.
    void AttachToView(QTableView* AView);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

    // The dataset's current row, 0-based; -1 when there is none.
    int CurrentRow() const;
    void SetCurrentRow(int ARow);

signals:
    void CurrentRowChanged(int ARow);
    // Moving to the row the user chose failed (the row being left could not be posted).
    void OperationFailed(const QString& AMessage);

private:
    QList<TVqGridColumn> EffectiveColumns() const;
    void Reset();
    void SyncViewToDataSet();

    QPointer<TVqDataSet> FDataSet;
    QList<TVqGridColumn> FColumns;
    QList<TVqGridColumn> FShown;
    QList<QIcon> FImages;
    QPointer<QTableView> FView;
};
