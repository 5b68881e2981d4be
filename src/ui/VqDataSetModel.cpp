#include "VqDataSetModel.h"

#include "VqErrors.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

TVqDataSetModel::TVqDataSetModel(TVqDataSet* ADataSet, QObject* AParent)
    : QAbstractTableModel(AParent), FDataSet(ADataSet) {
    connect(ADataSet, &TVqDataSet::RowsChanged, this, &TVqDataSetModel::Reset);
    connect(ADataSet, &TVqDataSet::RowChanged, this,
            [this](int ARow) { emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1)); });
    connect(ADataSet, &TVqDataSet::Scrolled, this, [this] {
        emit CurrentRowChanged(CurrentRow());
        SyncViewToDataSet();
    });
    FShown = EffectiveColumns();
}

QList<TVqGridColumn> TVqDataSetModel::EffectiveColumns() const {
    if (!FColumns.isEmpty() || !FDataSet)
        return FColumns;
    QList<TVqGridColumn> all;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i)->Visible())
            all.append({FDataSet->Fields(i)->FieldName(), 0, QString(), false});
    return all;
}

QString TVqDataSetModel::ColumnFieldName(int ASection) const {
    return ASection >= 0 && ASection < FShown.size() ? FShown[ASection].FieldName : QString();
}

void TVqDataSetModel::SetColumns(const QList<TVqGridColumn>& AColumns) {
    FColumns = AColumns;
    Reset();
}

void TVqDataSetModel::Reset() {
    beginResetModel();
    FShown = EffectiveColumns();
    endResetModel();
    SyncViewToDataSet();
}

int TVqDataSetModel::rowCount(const QModelIndex& AParent) const {
    if (AParent.isValid() || !FDataSet || !FDataSet->Active())
        return 0;
    return FDataSet->RecordCount() + (FDataSet->State() == TDataSetState::dsInsert ? 1 : 0);
}

int TVqDataSetModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(FShown.size());
}

QVariant TVqDataSetModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid() || !FDataSet || !FDataSet->Active())
        return QVariant();
    const TVqGridColumn& col = FShown[AIndex.column()];
    const TVqField* field = FDataSet->FindField(col.FieldName);
    if (!field)
        return QVariant();
    const QVariant value = FDataSet->FieldValueAt(AIndex.row(), field);
    if (col.Picture) {
        if (ARole != Qt::DecorationRole || value.isNull())
            return QVariant();
        const int image = value.toInt();
        return image >= 0 && image < FImages.size() && !FImages[image].isNull()
                   ? QVariant(FImages[image])
                   : QVariant();
    }
    if (ARole == Qt::DisplayRole)
        return field->FormatValue(value);
    return QVariant();
}

QVariant TVqDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection >= FShown.size())
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    const TVqGridColumn& col = FShown[ASection];
    if (!col.Title.isEmpty())
        return col.Title;
    const TVqField* field = FDataSet ? FDataSet->FindField(col.FieldName) : nullptr;
    return field ? field->DisplayLabel() : col.FieldName;
}

int TVqDataSetModel::CurrentRow() const {
    if (!FDataSet || !FDataSet->Active())
        return -1;
    if (FDataSet->State() == TDataSetState::dsInsert)
        return FDataSet->RecordCount();
    return FDataSet->RecNo() - 1;
}

void TVqDataSetModel::SetCurrentRow(int ARow) {
    if (FDataSet && FDataSet->Active() && ARow != CurrentRow())
        FDataSet->SetRecNo(ARow + 1);
}

void TVqDataSetModel::AttachToView(QTableView* AView) {
    FView = AView;
    AView->setModel(this);
    AView->setSelectionBehavior(QAbstractItemView::SelectRows);
    AView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A character of width is a digit's width: the grids show numbers and capitals, which the
    // font's average character (of mixed text) underestimates.
    const int charWidth = AView->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < FShown.size(); ++i) {
        const TVqField* field = FDataSet ? FDataSet->FindField(FShown[i].FieldName) : nullptr;
        const int chars =
            FShown[i].Width > 0 ? FShown[i].Width : (field ? field->DisplayWidth() : 10);
        const int byChars =
            chars * charWidth + 2 * AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4;
        // A narrow column with a long title is widened so that the title is not cut.
        AView->setColumnWidth(i, std::max(byChars, AView->horizontalHeader()->sectionSizeHint(i)));
    }
    connect(AView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) {
                if (!ACurrent.isValid())
                    return;
                // Leaving a row posts its changes; when that fails the view goes back to it.
                try {
                    SetCurrentRow(ACurrent.row());
                } catch (const EAbort&) {
                    SyncViewToDataSet();
                } catch (const EVqError& e) {
                    SyncViewToDataSet();
                    emit OperationFailed(e.Message());
                }
            });
    SyncViewToDataSet();
}

void TVqDataSetModel::SyncViewToDataSet() {
    if (!FView || !FView->selectionModel())
        return;
    const int row = CurrentRow();
    if (row < 0 || FView->currentIndex().row() == row)
        return;
    FView->selectionModel()->setCurrentIndex(
        index(row, std::max(0, FView->currentIndex().column())),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QTableView* NewReadOnlyGrid(QWidget* AParent, const QString& AName) {
    auto* grid = new QTableView(AParent);
    grid->setObjectName(AName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}
