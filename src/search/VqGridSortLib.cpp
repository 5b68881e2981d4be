#include "VqGridSortLib.h"

#include "VqDataSetModel.h"
#include "VqMSAccess.h"
#include "VqPrompts.h"
#include "VqSQLDatabase.h"
#include "VqSqlClauses.h"
#include "VqSqlText.h"
#include "VqSqlTokenizer.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>

namespace {
const QString Ascending = QStringLiteral(" ASC");
const QString Descending = QStringLiteral(" DESC");

// The items of an ORDER BY list, trimmed and in upper case. Only commas outside parentheses
// separate items, so a function call with several arguments stays one item.
QStringList SortItems(const QString& AExpression) {
    QStringList items;
    QString item;
    int depth = 0;
    const auto takeItem = [&] {
        if (const QString text = item.trimmed().toUpper(); !text.isEmpty())
            items.append(text);
        item.clear();
    };
    for (const TVqSqlToken& token : TokenizeSql(AExpression)) {
        if (token.kind == TVqSqlToken::Symbol) {
            if (token.text == u"(")
                ++depth;
            else if (token.text == u")")
                --depth;
            else if (token.text == u"," && depth == 0) {
                takeItem();
                continue;
            }
        }
        item += token.text;
    }
    takeItem();
    return items;
}

// The column an item sorts by: the item without its direction.
QString ItemColumn(const QString& AItem) {
    for (const QString& direction : {Ascending, Descending})
        if (AItem.endsWith(direction))
            return AItem.chopped(direction.size()).trimmed();
    return AItem;
}

// The item sorting the other way round.
QString Inverted(const QString& AItem) {
    if (AItem.endsWith(Descending))
        return AItem.chopped(Descending.size()) + Ascending;
    if (AItem.endsWith(Ascending))
        return AItem.chopped(Ascending.size()) + Descending;
    return AItem + Descending;
}

// Long text: a text column of no declared size. Its type is known once the query has run.
bool IsMemo(const TVqField& AField) {
    return AField.Index() >= 0 && AField.DataType() == QMetaType::QString && AField.Size() <= 0;
}
} // namespace

TVqGridSorter::TVqGridSorter(QObject* AOwner, QTableView* AGrid) : QObject(AOwner), FGrid(AGrid) {
    auto* model = AGrid ? qobject_cast<TVqDataSetModel*>(AGrid->model()) : nullptr;
    FDataSet = model ? qobject_cast<TVqMSQuery*>(model->DataSet()) : nullptr;
    if (!FDataSet)
        throw EVqError(QStringLiteral("A grid sorter needs a grid that shows a query."));
    // The query sorts, never the view. Switching the view's sorting off also hides the arrow,
    // so the arrow is switched on afterwards.
    AGrid->setSortingEnabled(false);
    QHeaderView* header = AGrid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &TVqGridSorter::SectionClicked);
    // A reopened query or a new column list rebuilds the header.
    connect(model, &QAbstractItemModel::modelReset, this, &TVqGridSorter::UpdateTitleImages);
}

QTableView* TVqGridSorter::Grid() const {
    return FGrid;
}

std::optional<QString> TVqGridSorter::AltSortDef(const QString& AName) const {
    for (const QString& line : FAltSortDefs) {
        const int equals = int(line.indexOf(u'='));
        if (equals > 0 &&
            line.left(equals).trimmed().compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return std::nullopt;
}

void TVqGridSorter::SetSortOrder(const QString& ASortFieldName, bool ASortDescending) {
    const std::optional<QString> definition = AltSortDef(ASortFieldName);
    const TVqField* field = FDataSet->FindField(ASortFieldName);
    if (!definition) {
        if (!field || field->FieldKind() != TVqFieldKind::fkData)
            throw EGridSorterError(QStringLiteral("Field not found."));
        // The name goes into the statement as it is, so it must be a plain column name.
        if (IsMemo(*field) || !IsValidSqlName(ASortFieldName))
            throw EGridSorterError(QStringLiteral("Field cannot be sorted."));
    }

    FSortFieldName = ASortFieldName;
    FSortDescending = ASortDescending;
    // The arrow follows the stored key even when running the query fails.
    const auto arrow = qScopeGuard([this] { UpdateTitleImages(); });

    QString expression = ASortFieldName;
    FSortFieldDisplayLabel = ColumnTitle(ASortFieldName);
    if (FSortFieldDisplayLabel.isEmpty())
        FSortFieldDisplayLabel = field ? field->DisplayLabel() : ASortFieldName;
    if (definition) {
        expression = definition->trimmed();
        const int close = int(expression.indexOf(u']'));
        if (expression.startsWith(u'[') && close > 0) {
            FSortFieldDisplayLabel = expression.mid(1, close - 1);
            expression = expression.mid(close + 1);
        }
    }

    QStringList items = SortItems(expression);
    QStringList columns;
    for (const QString& item : items)
        columns.append(ItemColumn(item));
    for (const QString& secondary : SortItems(FSecondarySortFields)) {
        if (!columns.contains(ItemColumn(secondary))) {
            items.append(secondary);
            columns.append(ItemColumn(secondary));
        }
    }
    if (ASortDescending)
        for (QString& item : items)
            item = Inverted(item);
    FSortExpression = items.join(u',');

    ApplyOrderBy(FSortExpression);
    if (FAfterSort)
        FAfterSort(*this);
}

void TVqGridSorter::ApplyOrderBy(const QString& AExpression) {
    // An order that sorts alike does not run the query again.
    if (SameOrderBy(FDataSet->GetOrderBy(), AExpression))
        return;
    // The grid is not painted between closing and reopening the query.
    const bool updates = FGrid && FGrid->updatesEnabled();
    if (FGrid)
        FGrid->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this, updates] {
        if (FGrid)
            FGrid->setUpdatesEnabled(updates);
    });
    FDataSet->SetOrderBy(AExpression);
}

void TVqGridSorter::TitleButtonClick(const QString& AFieldName) {
    if (FBeforeSort)
        FBeforeSort(*this);
    const bool sameColumn = AFieldName.compare(FSortFieldName, Qt::CaseInsensitive) == 0;
    try {
        SetSortOrder(AFieldName, sameColumn && !FSortDescending);
    } catch (const EGridSorterError&) {
        Prompts().information(QStringLiteral("This column cannot be sorted."));
    }
}

void TVqGridSorter::SectionClicked(int ASection) {
    // The header has moved its arrow by itself already; it goes back to the sorted column
    // whatever the click does.
    const auto arrow = qScopeGuard([this] { UpdateTitleImages(); });
    const QString fieldName = ColumnFieldName(ASection);
    if (!fieldName.isEmpty())
        TitleButtonClick(fieldName);
}

TVqDataSetModel* TVqGridSorter::Model() const {
    return FGrid ? qobject_cast<TVqDataSetModel*>(FGrid->model()) : nullptr;
}

QString TVqGridSorter::ColumnFieldName(int ASection) const {
    const TVqDataSetModel* model = Model();
    return model ? model->ColumnFieldName(ASection) : QString();
}

QString TVqGridSorter::ColumnTitle(const QString& AFieldName) const {
    const TVqDataSetModel* model = Model();
    if (!model)
        return QString();
    for (int section = 0; section < model->columnCount(); ++section)
        if (ColumnFieldName(section).compare(AFieldName, Qt::CaseInsensitive) == 0)
            return model->headerData(section, Qt::Horizontal).toString();
    return QString();
}

void TVqGridSorter::UpdateTitleImages() {
    const TVqDataSetModel* model = Model();
    if (!model)
        return;
    int sorted = -1;
    for (int section = 0; section < model->columnCount() && sorted < 0; ++section)
        if (ColumnFieldName(section).compare(FSortFieldName, Qt::CaseInsensitive) == 0)
            sorted = section;
    // Section -1 shows no arrow: the key names an alternative definition and no column.
    FGrid->horizontalHeader()->setSortIndicator(sorted, FSortDescending ? Qt::DescendingOrder
                                                                        : Qt::AscendingOrder);
}
