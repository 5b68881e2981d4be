/*
 * Shows the current row of qryEntry as a form: the number in a disabled editor at the top, and the
 * other fields in a panel enabled only while editing. The caller positions qryEntry first, on an
 * existing entry or in insert through NewEntry. An inserted row opens straight into editing, and
 * an existing one stays read-only until Edit. Save copies the editors into the row and posts it
 * through the data module, and closing the window in any way cancels whatever is left unposted.
 */
#include "fmIndexRecord.h"

#include "VqField.h"
#include "VqPrompts.h"
#include "VqRecordLock.h"
#include "dmIndex.h"
#include "utIndexFieldEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

TfrmIndexRecord::TfrmIndexRecord(TdtmIndex& AIndex, QWidget* AParent)
    : TKdvThemeForm(AParent), FIndex(AIndex) {
    setObjectName(QStringLiteral("frmIndexRecord"));
    const TIndexDescription& description = FIndex.Description();
    const TVqMSQuery& entry = FIndex.qryEntry;
    // The dataset's state, not a parameter, decides between adding an entry and showing one.
    const bool adding = entry.State() == TDataSetState::dsInsert;
    const QString noun = QLatin1String(description.Noun);
    setWindowTitle(
        adding
            ? QStringLiteral("New ") + noun
            : noun + QLatin1Char(' ') +
                  entry.FieldByName(QLatin1String(description.NumberColumn))->AsString().trimmed());

    auto* layout = new QVBoxLayout(this);
    auto* number = new QFormLayout;
    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* form = new QFormLayout(pnlEdit);
    form->setContentsMargins(0, 0, 0, 0);
    for (const TIndexField& field : description.Fields) {
        if (std::strcmp(field.Column, description.NumberColumn) == 0) {
            // The number is the index's to give; it is shown, never edited.
            FNumberEditor = {&field, CreateFieldEditor(field, this)};
            // The number editor is kept outside pnlEdit, so enabling the panel for editing never
            // enables the number.
            FNumberEditor.second->setEnabled(false);
            number->addRow(QLatin1String(field.Label), FNumberEditor.second);
            continue;
        }
        QWidget* editor = CreateFieldEditor(field, pnlEdit);
        form->addRow(QLatin1String(field.Label), editor);
        FEditors.append({&field, editor});
    }
    layout->addLayout(number);
    layout->addWidget(pnlEdit);

    btnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(adding ? QStringLiteral("Cancel") : QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnEdit, &QPushButton::clicked, this, &TfrmIndexRecord::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmIndexRecord::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    showEntry();
    btnEdit->setVisible(!adding);
    setEditing(adding);
}

void TfrmIndexRecord::showEntry() {
    const TVqMSQuery& entry = FIndex.qryEntry;
    // The number editor is filled as well, though FEditors leaves it out.
    for (const auto& [field, editor] : FEditors + QList<TEditor>{FNumberEditor})
        SetFieldEditorValue(editor, *field,
                            entry.FieldByName(QLatin1String(field->Column))->Value());
}

void TfrmIndexRecord::SetValues(const QHash<QString, QVariant>& AValues) {
    // Only columns present in AValues are set, and never the number, since FEditors leaves it out.
    for (const auto& [field, editor] : FEditors)
        if (AValues.contains(QLatin1String(field->Column)))
            SetFieldEditorValue(editor, *field, AValues.value(QLatin1String(field->Column)));
}

void TfrmIndexRecord::setEditing(bool AEditing) {
    pnlEdit->setEnabled(AEditing);
    btnEdit->setEnabled(!AEditing);
    btnSave->setEnabled(AEditing);
    if (AEditing && !FEditors.isEmpty())
        FEditors.first().second->setFocus();
}

void TfrmIndexRecord::btnEditClick() {
    try {
        // Edit can throw a lock error. The error is shown and the window stays read-only.
        FIndex.qryEntry.Edit();
    } catch (const EVqDBLockError& e) {
        Prompts().error(e.Message());
        return;
    }
    // The values are shown again from the row as it stands once it is in edit state.
    showEntry();
    setEditing(true);
}

void TfrmIndexRecord::btnSaveClick() {
    const TIndexDescription& description = FIndex.Description();
    const TIndexField& name = description.Field(description.NameColumn);
    TVqMSQuery& entry = FIndex.qryEntry;
    for (const auto& [field, editor] : FEditors) {
        const QVariant value = FieldEditorValue(editor, *field);
        // An empty name stops the save at that editor. Fields copied before it stay in the row,
        // unposted.
        if (field == &name && value.isNull()) {
            Prompts().error(QLatin1String(name.Label) + QStringLiteral(" is required."));
            editor->setFocus();
            return;
        }
        entry.FieldByName(QLatin1String(field->Column))->SetValue(value);
    }
    const QString number = FIndex.PostEntry();
    // No number could be drawn: the numbering told the user why; the entry stays open.
    if (number.isEmpty())
        return;
    FNumber = number;
    accept();
}

void TfrmIndexRecord::done(int AResult) {
    TVqMSQuery& entry = FIndex.qryEntry;
    // accept and reject both end here, so Save, Cancel, Close and Escape all pass through this
    // check and any edit or insert still pending is cancelled.
    if (entry.State() == TDataSetState::dsEdit || entry.State() == TDataSetState::dsInsert)
        entry.Cancel();
    TKdvThemeForm::done(AResult);
}
