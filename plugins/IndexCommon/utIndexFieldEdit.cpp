/*
 * Builds, reads and fills the editor widget for one index field, choosing the widget by the
 * field's kind. The three functions must agree: reading and filling cast the widget back to the
 * type that CreateFieldEditor made for that kind without checking it.
 */
#include "utIndexFieldEdit.h"

#include "VqDateEdit.h"
#include "VqIndexDescription.h"
#include "VqUpperCaseEdit.h"

#include <QCheckBox>
#include <QLineEdit>

QWidget* CreateFieldEditor(const TIndexField& AField, QWidget* AParent) {
    QWidget* editor = nullptr;
    switch (AField.Kind) {
    case TIndexFieldKind::Text: {
        auto* edit = new QLineEdit(AParent);
        // Width caps what can be typed, so a field of width 2 takes at most two characters.
        edit->setMaxLength(AField.Width);
        ForceUpperCase(edit);
        editor = edit;
        break;
    }
    case TIndexFieldKind::Date: {
        // The index's dates are birth dates, never in the future: two-digit years are read as
        // the hundred years up to this one.
        auto* box = new TVqDateEdit(AParent);
        // Subtracting 99 from the current year gives a window of exactly one hundred years that
        // ends with this year.
        box->SetCenturyStart(QDate::currentDate().year() - 99);
        editor = box;
        break;
    }
    case TIndexFieldKind::Flag:
        editor = new QCheckBox(AParent);
        break;
    }
    // The name is "edt" followed by the column, for example "edtLNAME".
    editor->setObjectName(QStringLiteral("edt") + QLatin1String(AField.Column));
    return editor;
}

QVariant FieldEditorValue(const QWidget* AEditor, const TIndexField& AField) {
    switch (AField.Kind) {
    case TIndexFieldKind::Text: {
        const QString text = static_cast<const QLineEdit*>(AEditor)->text().trimmed();
        // Whitespace-only text trims to empty and so comes back as null, just like a blank date.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case TIndexFieldKind::Date: {
        return static_cast<const TVqDateEdit*>(AEditor)->Value();
    }
    case TIndexFieldKind::Flag:
        // A flag always yields a bool and is never null.
        return static_cast<const QCheckBox*>(AEditor)->isChecked();
    }
    return QVariant();
}

void SetFieldEditorValue(QWidget* AEditor, const TIndexField& AField, const QVariant& AValue) {
    switch (AField.Kind) {
    case TIndexFieldKind::Text:
        // Blanks around a stored value are dropped, so they neither show nor count against the
        // length cap.
        static_cast<QLineEdit*>(AEditor)->setText(AValue.toString().trimmed());
        break;
    case TIndexFieldKind::Date:
        static_cast<TVqDateEdit*>(AEditor)->SetValue(AValue);
        break;
    case TIndexFieldKind::Flag:
        static_cast<QCheckBox*>(AEditor)->setChecked(AValue.toBool());
        break;
    }
}
