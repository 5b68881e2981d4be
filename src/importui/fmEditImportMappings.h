#pragma once

#include "KdvThemeForm.h"
#include "VqMSAccess.h"

class QTableView;
class TVqDataSetModel;

// "Edit Import Mappings": the stores of multi-shop files mapped to registered businesses, with
// a mapping removed or redone.
class TEditImportMappings : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TEditImportMappings(const QString& AUserName, QWidget* AParent = nullptr);

    void DeleteMappingButtonClick();
    void ReconfigureMappingButtonClick();

    TVqMSQuery PawnBusinessesQuery;

private:
    QString field(const char* AName) const;

    QTableView* MappingsGrid;
    TVqDataSetModel* FModel;
    QString FUserName;
};

// Shows the store mappings modally.
void EditMappings(QWidget* AParent, const QString& AUserName);
