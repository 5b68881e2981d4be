#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

class TVqDataSet;

enum class TVqFieldKind { fkData, fkCalculated, fkLookup };

// One column of a dataset. Data fields come from the statement's columns; calculated fields
// are filled by the dataset's OnCalcFields handler; look-up fields show a value of another
// dataset's row found by key. Settings (labels, widths, flags) survive a reopen.
class TVqField {
public:
    TVqField(TVqDataSet* ADataSet, const QString& AFieldName, TVqFieldKind AKind);

    TVqDataSet* DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FFieldName; }
    TVqFieldKind FieldKind() const { return FKind; }
    // Position in the record buffer; -1 until the dataset is opened.
    int Index() const { return FIndex; }

    QMetaType::Type DataType() const { return FDataType; }
    void SetDataType(QMetaType::Type AType) { FDataType = AType; }
    int Size() const { return FSize; }
    void SetSize(int ASize) { FSize = ASize; }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& AValue) { FDisplayLabel = AValue; }
    // Width in characters: the set width, else the text size, else 10.
    int DisplayWidth() const;
    void SetDisplayWidth(int AValue) { FDisplayWidth = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& AValue) { FEditMask = AValue; }
    // A date format in the program's format letters ("mm/dd/yyyy"); empty uses the short date.
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& AValue) { FDisplayFormat = AValue; }
    // Given to the field of a newly inserted record.
    const QVariant& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QVariant& AValue) { FDefaultValue = AValue; }

    // Look-up definition: the value of ALookupResultField of the ALookupDataSet row whose
    // ALookupKeyFields equal this record's AKeyFields (";"-separated lists).
    void SetLookup(const QString& AKeyFields, TVqDataSet* ALookupDataSet,
                   const QString& ALookupKeyFields, const QString& ALookupResultField);
    const QString& KeyFields() const { return FKeyFields; }
    TVqDataSet* LookupDataSet() const;

    QVariant Value() const;
    void SetValue(const QVariant& AValue);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    void SetAsString(const QString& AValue) { SetValue(AValue); }
    int AsInteger() const { return Value().toInt(); }
    double AsFloat() const { return Value().toDouble(); }
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    // The value as a grid or form shows it.
    QString DisplayText() const { return FormatValue(Value()); }
    // A value of this field formatted for display (dates in the display or short format).
    QString FormatValue(const QVariant& AValue) const;

    // A stored value as this field's type (dates kept as text by an engine become date-times).
    QVariant Convert(const QVariant& ARaw) const;

private:
    friend class TVqDataSet;

    TVqDataSet* FDataSet;
    QString FFieldName;
    TVqFieldKind FKind;
    int FIndex = -1;
    QMetaType::Type FDataType = QMetaType::QString;
    int FSize = 0;
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    bool FReadOnly = false;
    bool FVisible = true;
    QString FEditMask;
    QString FDisplayFormat;
    QVariant FDefaultValue;
    QString FKeyFields;
    QPointer<TVqDataSet> FLookupDataSet;
    QString FLookupKeyFields;
    QString FLookupResultField;
};
