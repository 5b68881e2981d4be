#pragma once

#include "KdvThemeForm.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QShowEvent;
class QTableView;
class TVqDataSet;
class TdtmImpDataMapping;
struct TVqGridColumn;

// "Advanced Configuration": the import configuration's own tables edited in grids. The stored
// procedures with the parameters of the selected one and the categories, and for the package
// current in the mapping module its procedures, import fields and the parameter feeds of the
// selected procedure. Each grid has Add, Delete, Save and Cancel; an action on one grid first
// saves the pending edits of the others, and closing saves them all (a refused row keeps the
// window open).
class TAdvancedConfigForm : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TAdvancedConfigForm(QWidget* AParent = nullptr);

    // Builds the grids over AValue's datasets; set once, before the window is shown.
    void SetMappingModule(TdtmImpDataMapping* AValue);

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    // A grid and its buttons.
    struct TGrid {
        TVqDataSet* DataSet;
        // The dataset whose current row the grid's rows belong to; none for a table of its own.
        TVqDataSet* Master;
        QTableView* View;
        QPushButton* Add;
        QPushButton* Delete;
        QPushButton* Save;
        QPushButton* Cancel;
    };

    // A captioned grid named "dbg" + AName over ADataSet with its buttons "btnAdd" + AName...
    QWidget* addGrid(const QString& AName, const QString& ACaption, TVqDataSet& ADataSet,
                     TVqDataSet* AMaster, const QList<TVqGridColumn>& AColumns,
                     const QList<TVqDataSet*>& ADetails = {});
    // Saves the other grids' pending edits, then runs AAction; a refusal is shown.
    void run(const TGrid& AGrid, const std::function<void()>& AAction);
    // Saves every pending edit but AExcept's; false, once the refusal is shown, when one is
    // refused.
    bool saveAll(const TVqDataSet* AExcept = nullptr);
    void deleteRow(const TGrid& AGrid);
    void updateButtons();

    TdtmImpDataMapping* FMappingModule = nullptr;
    QList<TGrid> FGrids;
    QLabel* lblFormatName = nullptr;
};
