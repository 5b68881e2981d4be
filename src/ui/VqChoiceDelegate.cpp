/*
 * Picks each cell's editor from the model. A choice column of a TVqDataSetModel gets a combo box
 * filled from ColumnChoices, with each choice's Value as item data. Other cells get Qt's default
 * editor, and a line edit on a sized string field is capped at the field's Size. setEditorData and
 * setModelData repeat the same choiceModel test, which is what keeps their casts to QComboBox
 * consistent with createEditor.
 */
#include "VqChoiceDelegate.h"

#include "VqDataSetModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
const TVqDataSetModel* choiceModel(const QModelIndex& AIndex) {
    const auto* model = qobject_cast<const TVqDataSetModel*>(AIndex.model());
    // Null for any other model or for a column without choices, which sends every method down Qt's
    // default path.
    return model && model->IsChoiceColumn(AIndex.column()) ? model : nullptr;
}
} // namespace

QWidget* TVqChoiceDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                         const QModelIndex& AIndex) const {
    if (const TVqDataSetModel* model = choiceModel(AIndex)) {
        auto* list = new QComboBox(AParent);
        for (const TVqChoice& choice : model->ColumnChoices(AIndex.column()))
            list->addItem(choice.Text, choice.Value);
        return list;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
    const auto* model = qobject_cast<const TVqDataSetModel*>(AIndex.model());
    auto* line = qobject_cast<QLineEdit*>(editor);
    const TVqField* field =
        model && line && model->DataSet()
            ? model->DataSet()->FindField(model->ColumnFieldName(AIndex.column()))
            : nullptr;
    // Only a string field with a positive Size is capped; for example, Size 30 limits typing to 30
    // characters.
    if (field && field->DataType() == QMetaType::QString && field->Size() > 0)
        line->setMaxLength(field->Size());
    return editor;
}

void TVqChoiceDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    // FindChoice gives -1 for a value that is none of the choices, which leaves the combo with no
    // current item.
    if (const TVqDataSetModel* model = choiceModel(AIndex))
        static_cast<QComboBox*>(AEditor)->setCurrentIndex(
            FindChoice(model->ColumnChoices(AIndex.column()), AIndex.data(Qt::EditRole)));
    else
        QStyledItemDelegate::setEditorData(AEditor, AIndex);
}

void TVqChoiceDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                     const QModelIndex& AIndex) const {
    if (!choiceModel(AIndex))
        return QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    // A value that is none of the choices stays until one is chosen.
    const auto* list = static_cast<QComboBox*>(AEditor);
    if (list->currentIndex() >= 0)
        AModel->setData(AIndex, list->currentData(), Qt::EditRole);
}
