/*
 * Builds the advanced configuration dialog over the data sets of a TdtmImpDataMapping. The top row
 * holds grids for stored procedures, their parameters and categories. The lower group holds grids
 * for the current export format's procedures, parameter feeds and field definitions. Each grid is
 * an editable TVqDataSetModel with Add, Delete, Save and Cancel buttons, recorded in FGrids. Every
 * button action, and closing the dialog, first runs saveAll over the other grids. SetMappingModule
 * builds the widgets, and showEvent opens the data sets once the dialog appears.
 */
#include "fmAdvancedConfig.h"

#include "VqDataSetModel.h"
#include "VqErrors.h"
#include "VqPrompts.h"
#include "dmImpDataMapping.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using TChoices = std::function<QList<TVqChoice>()>;

// The rows of ADataSet as choices: the text of ATextField, storing AKeyField; with ANone an
// empty choice first, for a value that may be left out.
TChoices rowsOf(const TVqDataSet& ADataSet, const char* ATextField, const char* AKeyField,
                bool ANone = false) {
    // The lambda holds a reference to ADataSet, so the data set must outlive the column. The
    // choices are rebuilt from the rows the data set holds each time the lambda runs.
    return [&ADataSet, ATextField, AKeyField, ANone] {
        QList<TVqChoice> choices;
        if (ANone)
            choices.append({QString(), QVariant()});
        // If either field is missing, the loop does not run, leaving only the optional empty
        // choice instead of raising an error.
        const TVqField* text = ADataSet.FindField(QLatin1String(ATextField));
        const TVqField* key = ADataSet.FindField(QLatin1String(AKeyField));
        // For example, three rows with ANone set give four choices, and the first of them stores a
        // null QVariant.
        for (int row = 0; text && key && row < ADataSet.RecordCount(); ++row)
            choices.append({ADataSet.FieldValueAt(row, text).toString().trimmed(),
                            ADataSet.FieldValueAt(row, key)});
        return choices;
    };
}

// Values that are shown as they are stored.
TChoices valuesOf(const QStringList& AValues, bool ANone = false) {
    // AValues is copied into the lambda, so the offered values are fixed when the column is made.
    return [AValues, ANone] {
        QList<TVqChoice> choices;
        if (ANone)
            choices.append({QString(), QVariant()});
        for (const QString& value : AValues)
            choices.append({value, value});
        return choices;
    };
}

TChoices specialProcessings() {
    return [] {
        // The leading empty choice with a null value lets a feed carry no special processing. Each
        // kind then shows its Name and stores its Tag.
        QList<TVqChoice> choices{{QString(), QVariant()}};
        for (const TSpecialProcessingKind& kind : TdtmImpDataMapping::SpecialProcessingKinds())
            choices.append({kind.Name, kind.Tag});
        return choices;
    };
}

TVqGridColumn column(const char* AField, int AWidth, const char* ATitle) {
    // Members not named here keep their defaults, so CheckBox and Choices stay unset unless
    // checkBox or choice sets them.
    return {.FieldName = QLatin1String(AField), .Width = AWidth, .Title = QLatin1String(ATitle)};
}

TVqGridColumn checkBox(const char* AField, const char* ATitle) {
    TVqGridColumn result = column(AField, 0, ATitle);
    result.CheckBox = true;
    return result;
}

// A choice column; AStoredField is the field the choice sets when the column shows a look-up.
TVqGridColumn choice(const char* AField, int AWidth, const char* ATitle, TChoices AChoices,
                     const char* AStoredField = nullptr) {
    TVqGridColumn result = column(AField, AWidth, ATitle);
    result.Choices = std::move(AChoices);
    // A null AStoredField gives an empty ChoiceField.
    result.ChoiceField = QLatin1String(AStoredField);
    return result;
}

QPushButton* button(QWidget* AParent, const QString& AName, const QString& ACaption) {
    auto* result = new QPushButton(ACaption, AParent);
    result->setObjectName(AName);
    // Enter belongs to the grids' editors, never to a button.
    result->setAutoDefault(false);
    return result;
}

} // namespace

TAdvancedConfigForm::TAdvancedConfigForm(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("AdvancedConfigForm"));
    setWindowTitle(QStringLiteral("Advanced Configuration"));
}

void TAdvancedConfigForm::SetMappingModule(TdtmImpDataMapping* AValue) {
    FMappingModule = AValue;
    // AValue is dereferenced at once and must not be null. The stretch factors 3/6/5 and 3/7/4
    // share each row's width among its grids.
    TdtmImpDataMapping& m = *AValue;

    auto* top = new QHBoxLayout;
    top->addWidget(addGrid(QStringLiteral("StoredProcs"),
                           QStringLiteral("Available Stored Procedures"), m.qryStoredProcs, nullptr,
                           {column("SpName", 26, "Stored Procedure")}, {&m.qryParams}),
                   3);
    // qryStoredProcs is this grid's master, so Add and updateButtons refuse a parameter while no
    // procedure exists.
    top->addWidget(
        addGrid(QStringLiteral("Params"), QStringLiteral("Parameters"), m.qryParams,
                &m.qryStoredProcs,
                {column("ParamName", 18, "Parameter Name"), checkBox("InputParam", "Input"),
                 checkBox("Required", "Required"),
                 choice("ParamDataType", 10, "Data Type",
                        valuesOf(TdtmImpDataMapping::ParamDataTypes())),
                 choice("ParamType", 11, "Type", valuesOf(TdtmImpDataMapping::ParamTypes(), true)),
                 column("DefaultValue", 14, "Default Value")}),
        6);
    top->addWidget(addGrid(QStringLiteral("Categories"), QStringLiteral("Categories"),
                           m.qryCategories, nullptr,
                           {column("Category", 16, "Category"), column("DBTableName", 22, "Table"),
                            column("ValueField", 12, "Value Field"),
                            column("FilterField", 12, "Filter Field")}),
                   5);

    auto* format = new QGroupBox(QStringLiteral("Import Format"), this);
    format->setObjectName(QStringLiteral("gbImportFormat"));
    lblFormatName = new QLabel(format);
    lblFormatName->setObjectName(QStringLiteral("lblFormatName"));
    auto* formatGrids = new QHBoxLayout;
    // The Procedure column shows qryStoredProcs' SpName and stores its Uniquekey in FkStoredProcs.
    // This grid's rows depend on qryExporter, the format shown in lblFormatName.
    formatGrids->addWidget(
        addGrid(QStringLiteral("FormatProcs"), QStringLiteral("Configured Stored Procedures"),
                m.qryFormatProcs, &m.qryExporter,
                {choice("StoreProc", 24, "Procedure",
                        rowsOf(m.qryStoredProcs, "SpName", "Uniquekey"), "FkStoredProcs"),
                 column("ProcessOrder", 6, "Order")},
                {&m.qryFormatProcParams, &m.qryParamFields}),
        3);
    formatGrids->addWidget(
        addGrid(
            QStringLiteral("ParamFields"), QStringLiteral("Parameter Feeds"), m.qryParamFields,
            &m.qryFormatProcs,
            {choice("Param", 14, "Parameter",
                    rowsOf(m.qryFormatProcParams, "ParamName", "Uniquekey"), "FkSpParam"),
             choice("Field", 16, "Import Field",
                    rowsOf(m.qryElements, "ImportFieldName", "Uniquekey", true), "FkImportField"),
             column("LocalVarName", 12, "Local Variable"),
             column("LocalVarType", 8, "Variable Type"),
             choice("SpecialProcessing", 26, "Special Processing", specialProcessings())}),
        7);
    formatGrids->addWidget(
        addGrid(QStringLiteral("Elements"), QStringLiteral("Field Definitions"), m.qryElements,
                &m.qryExporter,
                {column("ImportFieldName", 18, "Import Field"),
                 choice("Category", 14, "Category",
                        rowsOf(m.qryCategories, "Category", "Uniquekey", true), "FkCategory"),
                 checkBox("IncludeFlag", "Include")}),
        4);
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(lblFormatName);
    formatLayout->addLayout(formatGrids);

    QPushButton* close = button(this, QStringLiteral("btnClose"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(format, 1);
    layout->addLayout(buttons);
    resize(1320, 760);
}

QWidget* TAdvancedConfigForm::addGrid(const QString& AName, const QString& ACaption,
                                      TVqDataSet& ADataSet, TVqDataSet* AMaster,
                                      const QList<TVqGridColumn>& AColumns,
                                      const QList<TVqDataSet*>& ADetails) {
    auto* panel = new QWidget(this);
    auto* caption = new QLabel(ACaption, panel);
    QTableView* view = NewReadOnlyGrid(panel, QStringLiteral("dbg") + AName);
    // Tab leaves the grid for its buttons; the arrows move between cells.
    view->setTabKeyNavigation(false);
    caption->setBuddy(view);
    auto* model = new TVqDataSetModel(&ADataSet, view);
    model->SetColumns(AColumns);
    model->SetEditable(true);
    model->SetDetails(ADetails);
    model->AttachToView(view);
    connect(model, &TVqDataSetModel::OperationFailed, this,
            [](const QString& AMessage) { Prompts().error(AMessage); });

    // TGrid is copied into FGrids and into every lambda below. Its members are pointers, so all
    // the copies reach the same data set, view and buttons.
    const TGrid grid{&ADataSet,
                     AMaster,
                     view,
                     button(panel, QStringLiteral("btnAdd") + AName, QStringLiteral("Add")),
                     button(panel, QStringLiteral("btnDelete") + AName, QStringLiteral("Delete")),
                     button(panel, QStringLiteral("btnSave") + AName, QStringLiteral("Save")),
                     button(panel, QStringLiteral("btnCancel") + AName, QStringLiteral("Cancel"))};
    FGrids.append(grid);
    // Add goes through run, so the other grids are saved first. With an empty master nothing is
    // appended, and no message is shown.
    connect(grid.Add, &QPushButton::clicked, this, [this, grid] {
        run(grid, [grid] {
            // A row of a detail belongs to its master's row.
            if (!grid.Master || !grid.Master->IsEmpty())
                grid.DataSet->Append();
        });
    });
    connect(grid.Delete, &QPushButton::clicked, this, [this, grid] { deleteRow(grid); });
    connect(grid.Save, &QPushButton::clicked, this,
            [this, grid] { run(grid, [grid] { grid.DataSet->Post(); }); });
    connect(grid.Cancel, &QPushButton::clicked, this,
            [this, grid] { run(grid, [grid] { grid.DataSet->Cancel(); }); });
    // Both signals refresh the buttons of every grid, because one grid's rows decide whether its
    // details may add rows.
    for (auto signal : {&TVqDataSet::StateChanged, &TVqDataSet::RowsChanged})
        connect(&ADataSet, signal, this, &TAdvancedConfigForm::updateButtons);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {grid.Add, grid.Delete, grid.Save, grid.Cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    return panel;
}

void TAdvancedConfigForm::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    // With no mapping module, SetMappingModule was never called and no grids exist to fill.
    if (!FMappingModule)
        return;
    TdtmImpDataMapping& m = *FMappingModule;
    try {
        // Each master in this list is opened before the data sets whose grids depend on it.
        // qryExporter is not opened here; its current row is read as it stands.
        for (TVqDataSet* dataSet : std::initializer_list<TVqDataSet*>{
                 &m.qryStoredProcs, &m.qryCategories, &m.qryFormatProcs, &m.qryParams,
                 &m.qryElements, &m.qryFormatProcParams, &m.qryParamFields})
            dataSet->Open();
        lblFormatName->setText(
            m.qryExporter.IsEmpty()
                ? QString()
                : m.qryExporter.FieldByName(QStringLiteral("ExportingDescription"))->AsString());
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    updateButtons();
}

void TAdvancedConfigForm::done(int AResult) {
    // A cell being typed into keeps what was typed.
    for (const TGrid& grid : FGrids)
        if (QWidget* editor = grid.View->indexWidget(grid.View->currentIndex()))
            emit grid.View->itemDelegate()->commitData(editor);
    // When any grid cannot be saved, the dialog stays open. This holds for Close and for any other
    // path that reaches done.
    if (saveAll())
        TKdvThemeForm::done(AResult);
}

// CheckBrowseMode is called on each data set except AExcept, so an action on a grid deals with
// that grid's own pending row itself. Cancel therefore discards that row rather than saving it
// first. The loop stops at the first failure: EAbort silently, any other error with a message and
// focus moved to the failing grid.
bool TAdvancedConfigForm::saveAll(const TVqDataSet* AExcept) {
    for (const TGrid& grid : FGrids) {
        if (grid.DataSet == AExcept)
            continue;
        try {
            grid.DataSet->CheckBrowseMode();
        } catch (const EAbort&) {
            return false;
        } catch (const EVqError& e) {
            Prompts().error(e.Message());
            grid.View->setFocus();
            return false;
        }
    }
    return true;
}

void TAdvancedConfigForm::run(const TGrid& AGrid, const std::function<void()>& AAction) {
    if (!saveAll(AGrid.DataSet))
        return;
    try {
        AAction();
    } catch (const EAbort&) {
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    }
    // Focus returns to the acting grid even after a failed action. When saveAll refused, run has
    // already returned, and focus stays on the grid that failed.
    AGrid.View->setFocus();
}

void TAdvancedConfigForm::deleteRow(const TGrid& AGrid) {
    // AGrid is captured by reference; this is sound because run calls the lambda before deleteRow
    // returns.
    run(AGrid, [&AGrid] {
        if (!AGrid.DataSet->IsEmpty() &&
            Prompts().confirm(QStringLiteral("Delete the selected row?")) == TVqAnswer::Yes)
            AGrid.DataSet->Delete();
    });
}

void TAdvancedConfigForm::updateButtons() {
    for (const TGrid& grid : FGrids) {
        const bool active = grid.DataSet->Active();
        // Add follows the same master rule as the Add action. Save and Cancel are enabled only
        // while the data set is being edited.
        grid.Add->setEnabled(active && (!grid.Master || !grid.Master->IsEmpty()));
        grid.Delete->setEnabled(active && !grid.DataSet->IsEmpty());
        grid.Save->setEnabled(grid.DataSet->Editing());
        grid.Cancel->setEnabled(grid.DataSet->Editing());
    }
}
