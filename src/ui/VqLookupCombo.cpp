/*
 * Rebuilds a combo box as a pick list from a dataset's rows and keeps the previously current key
 * selected where it is still listed; an inactive dataset leaves the list empty.
 */
#include "VqLookupCombo.h"

#include "VqDataSet.h"
#include "VqField.h"

#include <QComboBox>
#include <QSignalBlocker>

void FillLookupCombo(QComboBox* ACombo, const TVqDataSet& ADataSet, const QString& ADisplayField,
                     const QString& AKeyField) {
    const QVariant current = ACombo->currentData();
    const QSignalBlocker hold(ACombo);
    ACombo->clear();
    if (!ADataSet.Active())
        return;
    const TVqField* display = ADataSet.FieldByName(ADisplayField);
    const TVqField* key = ADataSet.FieldByName(AKeyField);
    for (int row = 0; row < ADataSet.RecordCount(); ++row) {
        const QVariant value = ADataSet.FieldValueAt(row, key);
        const QString text = ADataSet.FieldValueAt(row, display).toString().trimmed();
        ACombo->addItem(text.isEmpty() ? value.toString().trimmed() : text, value);
    }
    // findData gives -1 when the old key is gone, so max falls back to the first item, or to -1 on
    // an empty list.
    ACombo->setCurrentIndex(std::max(ACombo->findData(current), ACombo->count() > 0 ? 0 : -1));
}
