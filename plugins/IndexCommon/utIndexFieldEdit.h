#pragma once

#include <QVariant>

struct TIndexField;
class QWidget;

// The box that shows, edits or searches one field, named "edt" + its column: a line edit in
// capitals for text, a date box that may stay blank for a date, a check box for a flag.
QWidget* CreateFieldEditor(const TIndexField& AField, QWidget* AParent);
// The box's value: null for empty text or a blank date; a date at midnight.
QVariant FieldEditorValue(const QWidget* AEditor, const TIndexField& AField);
void SetFieldEditorValue(QWidget* AEditor, const TIndexField& AField, const QVariant& AValue);
