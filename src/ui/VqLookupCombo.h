#pragma once

#include <QString>

class QComboBox;
class TVqDataSet;

// Makes ACombo a pick list over ADataSet: one item per row, showing the trimmed text of
// ADisplayField (the row's key when that is empty) with the row's AKeyField as the item's data.
// The item whose key was current before stays current where it is still listed. Signals are
// held while the list is rebuilt.
void FillLookupCombo(QComboBox* ACombo, const TVqDataSet& ADataSet, const QString& ADisplayField,
                     const QString& AKeyField);
