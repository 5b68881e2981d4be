#include "VqVirtualTable.h"

void TVirtualTable::AddFieldDef(const QString& AName, QMetaType::Type ADataType, int ASize) {
    CheckInactive();
    FFieldDefs.append({AName, ADataType, ASize});
}

void TVirtualTable::ClearFieldDefs() {
    CheckInactive();
    FFieldDefs.clear();
}

void TVirtualTable::InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) {
    AColumns = FFieldDefs;
    // Refreshing keeps the rows: memory is their only source.
    if (Active())
        ARows = Rows();
}
