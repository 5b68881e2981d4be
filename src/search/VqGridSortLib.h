#pragma once

#include "VqErrors.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QTableView;
class TVqDataSetModel;
class TVqMSQuery;

// A column that cannot be sorted: a memo without an alternative definition, or no data field.
class EGridSorterError : public EVqError {
public:
    using EVqError::EVqError;
};

// Sorts a grid by its column titles: the database sorts the whole result, because the sorter
// rewrites the ORDER BY clause of the grid's query and runs it again. The first click on a
// column sorts ascending, the next click on the same column flips the direction, and the sorted
// column shows the header's arrow.
//
// The grid must show a TVqMSQuery through a TVqDataSetModel (AttachToView) before the sorter is
// created. The sorter owns the header's clicks and its sort arrow; the view never sorts by
// itself.
class TVqGridSorter : public QObject {
    Q_OBJECT
public:
    using TVqGridSorterEvent = std::function<void(TVqGridSorter& AGridSorter)>;

    // Raises EVqError when the grid does not show a query through the dataset model.
    TVqGridSorter(QObject* AOwner, QTableView* AGrid);

    QTableView* Grid() const;
    TVqMSQuery* DataSet() const { return FDataSet; }

    // The current sort key as set: a field name or the name of an alternative definition.
    const QString& SortFieldName() const { return FSortFieldName; }
    bool SortDescending() const { return FSortDescending; }
    // The name of the current sort: the bracketed label of an alternative definition, else the
    // title of the column showing the field, else the field's display label.
    const QString& SortFieldDisplayLabel() const { return FSortFieldDisplayLabel; }
    // The ORDER BY expression last applied.
    const QString& SortExpression() const { return FSortExpression; }

    // "NAME=definition" lines. A definition is "[Label]expression" or a bare expression; the
    // expression may list several columns, each with ASC or DESC.
    const QStringList& AltSortDefs() const { return FAltSortDefs; }
    void SetAltSortDefs(const QStringList& AValue) { FAltSortDefs = AValue; }
    // Comma-separated columns appended to every sort so that equal keys keep a stable order.
    const QString& SecondarySortFields() const { return FSecondarySortFields; }
    void SetSecondarySortFields(const QString& AValue) { FSecondarySortFields = AValue; }

    // Fired before a title click sorts.
    void SetBeforeSort(TVqGridSorterEvent AEvent) { FBeforeSort = std::move(AEvent); }
    // Fired after every sort, title click or not.
    void SetAfterSort(TVqGridSorterEvent AEvent) { FAfterSort = std::move(AEvent); }

    // Sorts by a field or an alternative definition. Raises EGridSorterError "Field cannot be
    // sorted." for a memo field and "Field not found." for a missing or non-data field; the
    // current sort is then unchanged. An open query is run again only when its order changes.
    void SetSortOrder(const QString& ASortFieldName, bool ASortDescending);
    // What a click on the title of the column showing AFieldName does: the sorted column flips
    // its direction, another column sorts ascending; an unsortable column is reported to the
    // user and leaves the sort as it was.
    void TitleButtonClick(const QString& AFieldName);

private:
    void SectionClicked(int ASection);
    // Puts the header's arrow on the sorted column, or shows none when no column shows the key.
    void UpdateTitleImages();
    TVqDataSetModel* Model() const;
    // The field that column ASection of the grid shows; empty when there is none.
    QString ColumnFieldName(int ASection) const;
    // The title of the grid's column showing AFieldName, which is what the user knows the
    // column by; empty when no column shows it.
    QString ColumnTitle(const QString& AFieldName) const;
    // The definition of the alternative named AName; nothing when there is none.
    std::optional<QString> AltSortDef(const QString& AName) const;
    void ApplyOrderBy(const QString& AExpression);

    QPointer<QTableView> FGrid;
    // The query belongs to a data module, which outlives the windows and their sorters.
    TVqMSQuery* FDataSet = nullptr;
    QString FSortFieldName;
    bool FSortDescending = false;
    QString FSortFieldDisplayLabel;
    QString FSortExpression;
    QStringList FAltSortDefs;
    QString FSecondarySortFields;
    TVqGridSorterEvent FBeforeSort, FAfterSort;
};
