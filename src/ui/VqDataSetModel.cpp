/*
 * Presents a TVqDataSet as a Qt table model and keeps an attached QTableView on the data set's
 * current row. The columns come from SetColumns or, when none are set, from the visible fields.
 * FShown is the list in use and is rebuilt by Reset. data() renders pictures, check boxes, choice
 * columns and plain fields, and setData converts typed text back to the field's type before
 * writing it through Edit. Row moves go both ways: Scrolled moves the view, a view row change
 * moves the data set, and a refused move puts the view back.
 */
#include "VqDataSetModel.h"

#include "VqChoiceDelegate.h"
#include "VqErrors.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace {
bool isNumber(const TVqField& AField) {
    const QMetaType::Type type = AField.DataType();
    // Only these three types count as numbers for editing and parsing.
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}

// The value an editor starts from: numbers are typed as text, whichever type the engine
// delivered them in, and an empty cell gets the editor of its field's type.
QVariant editedValue(const TVqField& AField, const QVariant& AValue) {
    if (isNumber(AField))
        return AValue.isNull() ? QString() : AValue.toString();
    // A null value becomes a default value of the field's type, so the delegate still picks the
    // editor that fits that type.
    return AValue.isNull() ? QVariant(QMetaType(AField.DataType())) : AValue;
}

// The value typed into a cell of AField, as the field holds it: a cleared cell holds no value,
// and a number typed as text is stored as a number.
QVariant typedValue(const TVqField& AField, const QVariant& AValue) {
    // Values that are not text, such as those from date or check editors, pass through unchanged.
    if (AValue.typeId() != QMetaType::QString)
        return AValue;
    // Empty text becomes null for a field of any type.
    if (AValue.toString().isEmpty())
        return QVariant();
    if (!isNumber(AField))
        return AValue;
    QVariant number = AValue.toString().trimmed();
    // Trimmed so that " 12 " converts. Text such as "12x" fails the conversion and raises
    // EVqError, which setData reports through OperationFailed.
    if (!number.convert(QMetaType(AField.DataType())))
        throw EVqError(QStringLiteral("'%1' is not a valid number.").arg(AValue.toString()));
    return number;
}

bool sameValue(const QVariant& A, const QVariant& B) {
    // Values are compared as text with nulls kept apart: 1 and "1" match, but null and "" differ.
    return A.isNull() == B.isNull() && A.toString() == B.toString();
}
} // namespace

int FindChoice(const QList<TVqChoice>& AChoices, const QVariant& AValue) {
    // Compared as text so an integer key matches a string key; the first match wins, and -1 means
    // none.
    const QString value = AValue.toString();
    for (int i = 0; i < AChoices.size(); ++i)
        if (AChoices[i].Value.toString() == value)
            return i;
    return -1;
}

TVqDataSetModel::TVqDataSetModel(TVqDataSet* ADataSet, QObject* AParent)
    : QAbstractTableModel(AParent), FDataSet(ADataSet) {
    // A changed row set rebuilds the columns and resets the model.
    connect(ADataSet, &TVqDataSet::RowsChanged, this, &TVqDataSetModel::Reset);
    connect(ADataSet, &TVqDataSet::RowChanged, this,
            [this](int ARow) { emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1)); });
    connect(ADataSet, &TVqDataSet::Scrolled, this, [this] {
        emit CurrentRowChanged(CurrentRow());
        SyncViewToDataSet();
    });
    // Built here so columnCount is right before the first reset.
    FShown = EffectiveColumns();
}

QList<TVqGridColumn> TVqDataSetModel::EffectiveColumns() const {
    // Explicit columns win even without a data set; with neither, the list is empty.
    if (!FColumns.isEmpty() || !FDataSet)
        return FColumns;
    QList<TVqGridColumn> all;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i)->Visible())
            all.append({FDataSet->Fields(i)->FieldName()});
    return all;
}

QString TVqDataSetModel::ColumnFieldName(int ASection) const {
    return ASection >= 0 && ASection < FShown.size() ? FShown[ASection].FieldName : QString();
}

void TVqDataSetModel::SetEditable(bool AValue) {
    FEditable = AValue;
    ApplyEditingToView();
}

void TVqDataSetModel::SetDetails(const QList<TVqDataSet*>& ADetails) {
    // Each detail is held by QPointer, so one destroyed later is skipped in SetCurrentRow.
    FDetails.clear();
    for (TVqDataSet* detail : ADetails)
        FDetails.append(detail);
}

bool TVqDataSetModel::IsChoiceColumn(int ASection) const {
    return ASection >= 0 && ASection < FShown.size() && FShown[ASection].Choices;
}

QList<TVqChoice> TVqDataSetModel::ColumnChoices(int ASection) const {
    return IsChoiceColumn(ASection) ? FShown[ASection].Choices() : QList<TVqChoice>();
}

TVqField* TVqDataSetModel::EditedField(int ASection) const {
    if (!FDataSet || ASection < 0 || ASection >= FShown.size())
        return nullptr;
    const TVqGridColumn& col = FShown[ASection];
    // A choice column may show one field and keep its key in ChoiceField; editing, flags and the
    // edit value all use the stored field.
    return FDataSet->FindField(col.ChoiceField.isEmpty() ? col.FieldName : col.ChoiceField);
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
    // A row being inserted shows as one extra row at index RecordCount, matching CurrentRow.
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
        // A picture column answers only DecorationRole, using the integer value as an index into
        // FImages. For example, value 2 with three images shows FImages[2], while an index out of
        // range or a null image shows nothing.
        if (ARole != Qt::DecorationRole || value.isNull())
            return QVariant();
        const int image = value.toInt();
        return image >= 0 && image < FImages.size() && !FImages[image].isNull()
                   ? QVariant(FImages[image])
                   : QVariant();
    }
    if (col.CheckBox)
        return ARole == Qt::CheckStateRole
                   ? QVariant(value.toInt() != 0 ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    if (col.Choices) {
        const TVqField* stored = EditedField(AIndex.column());
        // The key comes from the stored field when there is one, else from the shown value.
        // EditRole returns this key for the delegate's FindChoice.
        const QVariant key = stored ? FDataSet->FieldValueAt(AIndex.row(), stored) : value;
        if (ARole == Qt::EditRole)
            return key;
        if (ARole != Qt::DisplayRole)
            return QVariant();
        const QList<TVqChoice> choices = col.Choices();
        const int chosen = FindChoice(choices, key);
        // A key that is none of the choices falls back to the formatted shown value.
        return chosen >= 0 ? choices[chosen].Text : field->FormatValue(value);
    }
    if (ARole == Qt::DisplayRole)
        return field->FormatValue(value);
    if (ARole == Qt::EditRole)
        return editedValue(*field, value);
    return QVariant();
}

Qt::ItemFlags TVqDataSetModel::flags(const QModelIndex& AIndex) const {
    const Qt::ItemFlags result = QAbstractTableModel::flags(AIndex);
    const TVqField* field = FEditable && AIndex.isValid() ? EditedField(AIndex.column()) : nullptr;
    // Pictures are never editable. A read-only data set or field, or a field that is not fkData,
    // gets only the base flags.
    if (!field || FDataSet->ReadOnly() || field->ReadOnly() ||
        field->FieldKind() != TVqFieldKind::fkData || FShown[AIndex.column()].Picture)
        return result;
    // A check box column is toggled by click rather than through an editor.
    return result |
           (FShown[AIndex.column()].CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool TVqDataSetModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    const Qt::ItemFlags can = flags(AIndex);
    const bool check = can.testFlag(Qt::ItemIsUserCheckable);
    // A checkable cell accepts only CheckStateRole; any other cell must be editable and accepts
    // only EditRole.
    if (check ? ARole != Qt::CheckStateRole
              : !can.testFlag(Qt::ItemIsEditable) || ARole != Qt::EditRole)
        return false;
    TVqField* field = EditedField(AIndex.column());
    try {
        const QVariant value =
            check ? QVariant(AValue.toInt() == Qt::Checked ? 1 : 0) : typedValue(*field, AValue);
        // The data set must be on the edited row before its field is compared or written.
        SetCurrentRow(AIndex.row());
        // An editor closed without a change leaves the row as it is.
        if (sameValue(field->Value(), value))
            return true;
        FDataSet->Edit();
        field->SetValue(value);
    } catch (const EAbort&) {
        // After a refusal the view returns to the data set's current row. EAbort stays silent,
        // while EVqError is reported.
        SyncViewToDataSet();
        return false;
    } catch (const EVqError& e) {
        SyncViewToDataSet();
        emit OperationFailed(e.Message());
        return false;
    }
    return true;
}

QVariant TVqDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    // Vertical headers and roles other than display keep Qt's default text.
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection >= FShown.size())
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    const TVqGridColumn& col = FShown[ASection];
    if (!col.Title.isEmpty())
        return col.Title;
    const TVqField* field = FDataSet ? FDataSet->FindField(col.FieldName) : nullptr;
    // A column without a title falls back to the field's DisplayLabel, then to the bare field
    // name.
    return field ? field->DisplayLabel() : col.FieldName;
}

int TVqDataSetModel::CurrentRow() const {
    if (!FDataSet || !FDataSet->Active())
        return -1;
    if (FDataSet->State() == TDataSetState::dsInsert)
        return FDataSet->RecordCount();
    // RecNo counts from 1 and rows from 0, so RecNo 1 is row 0.
    return FDataSet->RecNo() - 1;
}

void TVqDataSetModel::SetCurrentRow(int ARow) {
    // Nothing happens when the data set is already on the row, so a view echoing the data set's
    // own scroll causes no move.
    if (!FDataSet || !FDataSet->Active() || ARow == CurrentRow())
        return;
    // Before the details follow the new row, where a refusal would leave them behind.
    for (const QPointer<TVqDataSet>& detail : FDetails)
        if (detail && detail->Active())
            detail->CheckBrowseMode();
    // For example, row 4 becomes RecNo 5.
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
    // Connected after setModel, because setModel gives the view a new selection model.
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
    ApplyEditingToView();
    SyncViewToDataSet();
}

void TVqDataSetModel::ApplyEditingToView() {
    if (!FView || !FEditable)
        return;
    FView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The choice delegate is installed only once, and the view is its parent.
    if (!qobject_cast<TVqChoiceDelegate*>(FView->itemDelegate()))
        FView->setItemDelegate(new TVqChoiceDelegate(FView));
}

void TVqDataSetModel::SyncViewToDataSet() {
    if (!FView || !FView->selectionModel())
        return;
    const int row = CurrentRow();
    // Nothing changes when there is no current row or the view is already on it, which ends the
    // round trip between the view's currentRowChanged and SetCurrentRow.
    if (row < 0 || FView->currentIndex().row() == row)
        return;
    // The current column is kept, or column 0 when the view had none, and the whole row is
    // selected.
    FView->selectionModel()->setCurrentIndex(
        index(row, std::max(0, FView->currentIndex().column())),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QTableView* NewReadOnlyGrid(QWidget* AParent, const QString& AName) {
    auto* grid = new QTableView(AParent);
    grid->setObjectName(AName);
    // No editing and no row header. AttachToView with an editable model later turns edit triggers
    // on.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}
