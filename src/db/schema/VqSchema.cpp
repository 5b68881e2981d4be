/*
 * Turns the declared tables, indexes and views into the SQL statements of one engine. The builder
 * functions fill TVqColumnDecl and TVqIndexDecl values, and the table groups hold them. TVqSchema
 * gathers those groups once, in Current(). CreateStatements then emits the engine's own
 * statements, then each table with its column follow-ups and its indexes, and last the views,
 * which the dialect rewrites. Index names come from the index's kind, table and columns, and
 * DropIndexStatements reads them back out of the create statements, so creating and dropping
 * indexes stay in step.
 */
#include "VqSchema.h"

#include "VqErrors.h"
#include "VqSqlDialect.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
TVqColumnDecl column(const QString& AName, TVqColumnType AType, int ASize = 0) {
    TVqColumnDecl c;
    c.Name = AName;
    c.Type = AType;
    c.Size = ASize;
    return c;
}

// Splits at commas and trims each piece: "TYPE, AGENCY, YEAR" gives TYPE, AGENCY and YEAR, and
// empty pieces between two commas are dropped.
QStringList splitColumns(const QString& AColumns) {
    QStringList result;
    for (const auto& c : AColumns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.append(c.trimmed());
    return result;
}

// Column names are quoted in the statements that create them, as some are keywords (PRIMARY,
// USER); each as the engine folds unquoted names, so unquoted names in queries still match.
QString quoted(const QString& AName, TVqEngine AEngine) {
    return QLatin1Char('"') + EngineTraits(AEngine).FoldedName(AName) + QLatin1Char('"');
}

// Key and Text both become VARCHAR(Size), but only Text and Memo get the engine's case-insensitive
// collation, so Key columns compare with letter case. Text("NAME", 50) gives VARCHAR(50) COLLATE
// followed by the engine's collation name. The final return is reached only by a value outside the
// enum.
QString columnType(const QString& ATable, const TVqColumnDecl& AColumn, TVqEngine AEngine) {
    const TVqEngineTraits& traits = EngineTraits(AEngine);
    const QString noCase = QStringLiteral(" COLLATE ") + traits.NoCaseCollation();
    switch (AColumn.Type) {
    case TVqColumnType::Key:
        return QStringLiteral("VARCHAR(%1)").arg(AColumn.Size);
    case TVqColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(AColumn.Size) + noCase;
    case TVqColumnType::Memo:
        return QStringLiteral("TEXT") + noCase;
    case TVqColumnType::Integer:
    case TVqColumnType::YesNo:
        return QStringLiteral("INTEGER");
    case TVqColumnType::BigInt:
        return QStringLiteral("BIGINT");
    case TVqColumnType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case TVqColumnType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case TVqColumnType::Blob:
        return traits.BlobType();
    case TVqColumnType::LargeObject:
        return traits.LargeObjectColumn(ATable, AColumn.Name).Type;
    case TVqColumnType::Sequence:
        return traits.SequenceColumn(ATable, AColumn.Name).Type;
    }
    return QString();
}

// Shared by CREATE TABLE and ADD COLUMN: the quoted name, the type, then NOT NULL, then DEFAULT
// with the literal inserted as written. NotNull(WithDefault(Integer("FailedLogins"), "0")) ends in
// INTEGER NOT NULL DEFAULT 0.
QString columnDefinition(const QString& ATable, const TVqColumnDecl& AColumn, TVqEngine AEngine) {
    QString definition =
        quoted(AColumn.Name, AEngine) + u' ' + columnType(ATable, AColumn, AEngine);
    if (AColumn.NotNull)
        definition += QStringLiteral(" NOT NULL");
    if (!AColumn.Default.isEmpty())
        definition += QStringLiteral(" DEFAULT ") + AColumn.Default;
    return definition;
}

// What a sequence or large-object column needs once it is there; nothing for other columns.
QStringList columnStatements(const QString& ATable, const TVqColumnDecl& AColumn,
                             TVqEngine AEngine) {
    switch (AColumn.Type) {
    case TVqColumnType::Sequence:
        return EngineTraits(AEngine).SequenceColumn(ATable, AColumn.Name).Statements;
    case TVqColumnType::LargeObject:
        return EngineTraits(AEngine).LargeObjectColumn(ATable, AColumn.Name).Statements;
    default:
        return {};
    }
}

// Prefix, table and key columns joined by underscores; covering columns are not part of the name.
// UniqueIndex("TYPE, AGENCY, YEAR, ServerKey") on CfgNextNumber gives
// ux_CfgNextNumber_TYPE_AGENCY_YEAR_ServerKey.
QString indexName(const TVqTableDecl& ATable, const TVqIndexDecl& AIndex) {
    static const QHash<TVqIndexKind, QString> prefixes{{TVqIndexKind::Plain, "ix"},
                                                       {TVqIndexKind::Unique, "ux"},
                                                       {TVqIndexKind::Search, "sx"},
                                                       {TVqIndexKind::Soundex, "snx"}};
    return prefixes.value(AIndex.Kind) + u'_' + ATable.Name + u'_' + AIndex.Columns.join(u'_');
}

QStringList indexStatements(const TVqTableDecl& ATable, const TVqIndexDecl& AIndex,
                            TVqEngine AEngine) {
    // The name goes unquoted into the statement, in lower case; DropIndexStatements takes it from
    // the statement text.
    const QString name = indexName(ATable, AIndex).toLower();
    QStringList columns;
    for (const auto& c : AIndex.Columns)
        columns.append(quoted(c, AEngine));
    const QString list = columns.join(QStringLiteral(", "));
    QStringList carried;
    for (const auto& c : AIndex.Covering)
        carried.append(quoted(c, AEngine));
    // Extra columns follow the key as further key columns on both engines (not in PostgreSQL's
    // INCLUDE list): a condition on them is then checked in the index without reading past it,
    // and an index led by the ticket list's order gives that whole order with no sort. An index
    // on an expression carries its column too, to answer the search from the index alone.
    const auto keyed = [](const QString& AKey, const QStringList& AFollowing) {
        // keyed("a", {}) gives (a); keyed("a", {"b", "c"}) gives (a, b, c).
        if (AFollowing.isEmpty())
            return QStringLiteral("(%1)").arg(AKey);
        return QStringLiteral("(%1, %2)").arg(AKey, AFollowing.join(QStringLiteral(", ")));
    };
    // Appends the index's covering columns after any extra key columns the caller passes.
    const auto withCarried = [&](const QString& AKey, const QStringList& AExtra) {
        return keyed(AKey, AExtra + carried);
    };
    switch (AIndex.Kind) {
    case TVqIndexKind::Plain:
        // Index("PERNO") on EmpMast gives CREATE INDEX ix_empmast_perno ON EmpMast with the quoted
        // PERNO as the key.
        return {QStringLiteral("CREATE INDEX %1 ON %2 %3")
                    .arg(name, ATable.Name, withCarried(list, {}))};
    case TVqIndexKind::Unique:
        // Covering columns are left out here, so uniqueness is checked on the listed columns
        // alone.
        return {QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(name, ATable.Name, list)};
    case TVqIndexKind::Search:
        // Where LIKE does not ignore case on its own, prefix searches run on upper-cased text in
        // byte order (see the dialect), which needs an index of its own.
        if (EngineTraits(AEngine).LikeIgnoresCase())
            return {QStringLiteral("CREATE INDEX %1 ON %2 %3")
                        .arg(name, ATable.Name, withCarried(list, {}))};
        // SearchIndex("NAME") with nothing carried gives two statements: one on the column, and
        // one named with a _like suffix whose key is upper(name) in the C collation. When columns
        // are carried, the column itself follows the expression and the carried columns come after
        // it.
        return {QStringLiteral("CREATE INDEX %1 ON %2 %3")
                    .arg(name, ATable.Name, withCarried(list, {})),
                QStringLiteral("CREATE INDEX %1_like ON %2 %3")
                    .arg(name, ATable.Name,
                         withCarried(QStringLiteral("(upper(%1)) COLLATE \"C\"").arg(list),
                                     carried.isEmpty() ? QStringList() : columns))};
    // SoundexIndex("LNAME") covered by "A, B" is keyed on SOUNDEX(lname), then A, B, then LNAME;
    // with nothing carried, the key is the code alone.
    case TVqIndexKind::Soundex:
        // A search compares codes for equality, which leaves the rows of one code in the order of
        // the columns that follow: the carried ones come first, so that their order is had
        // without a sort; the column itself, which the search reads, comes after them.
        return {QStringLiteral("CREATE INDEX %1 ON %2 %3")
                    .arg(name, ATable.Name,
                         keyed(QStringLiteral("(SOUNDEX(%1))").arg(list),
                               carried.isEmpty() ? QStringList() : carried + columns))};
    }
    return {};
}

// "{DaysAgo:N}" in a view: the current local date and time less N days.
QString expandViewPlaceholders(const QString& ASelect, TVqEngine AEngine) {
    // Each pass replaces the first remaining match and searches again from the start, so
    // "{DaysAgo:7} ... {DaysAgo:30}" becomes two engine expressions. The loop ends only once the
    // text has no placeholder left.
    static const QRegularExpression daysAgo(QStringLiteral("\\{DaysAgo:(\\d+)\\}"));
    QString result = ASelect;
    QRegularExpressionMatch m;
    while ((m = daysAgo.match(result)).hasMatch()) {
        const QString days = m.captured(1);
        result.replace(m.capturedStart(), m.capturedLength(), EngineTraits(AEngine).DaysAgo(days));
    }
    return result;
}
} // namespace

// A UniqueKey column: 22 characters, compared with letter case.
TVqColumnDecl Key(const QString& AName) {
    return column(AName, TVqColumnType::Key, 22);
}
// The same type as Key, at a chosen width.
TVqColumnDecl ExactText(const QString& AName, int ASize) {
    return column(AName, TVqColumnType::Key, ASize);
}
TVqColumnDecl Text(const QString& AName, int ASize) {
    return column(AName, TVqColumnType::Text, ASize);
}
TVqColumnDecl Memo(const QString& AName) {
    return column(AName, TVqColumnType::Memo);
}
TVqColumnDecl Integer(const QString& AName) {
    return column(AName, TVqColumnType::Integer);
}
TVqColumnDecl BigInt(const QString& AName) {
    return column(AName, TVqColumnType::BigInt);
}
TVqColumnDecl YesNo(const QString& AName, bool ADefault) {
    // Every YesNo column gets a default literal, "1" or "0".
    return WithDefault(column(AName, TVqColumnType::YesNo), ADefault ? "1" : "0");
}
TVqColumnDecl Float(const QString& AName) {
    return column(AName, TVqColumnType::Float);
}
TVqColumnDecl DateTime(const QString& AName) {
    return column(AName, TVqColumnType::DateTime);
}
TVqColumnDecl Blob(const QString& AName) {
    return column(AName, TVqColumnType::Blob);
}
TVqColumnDecl LargeObject(const QString& AName) {
    return column(AName, TVqColumnType::LargeObject);
}

TVqColumnDecl Sequence(const QString& AName) {
    return column(AName, TVqColumnType::Sequence);
}

// Takes the declaration by value and returns the changed copy, so modifiers nest, as in
// NotNull(WithDefault(...)).
TVqColumnDecl NotNull(TVqColumnDecl AColumn) {
    AColumn.NotNull = true;
    return AColumn;
}

TVqColumnDecl WithDefault(TVqColumnDecl AColumn, const QString& ADefault) {
    AColumn.Default = ADefault;
    return AColumn;
}

// Covering starts empty; Covering() fills it afterwards.
TVqIndexDecl Index(const QString& AColumns) {
    return {splitColumns(AColumns), TVqIndexKind::Plain, {}};
}
TVqIndexDecl UniqueIndex(const QString& AColumns) {
    return {splitColumns(AColumns), TVqIndexKind::Unique, {}};
}
// The argument is used as the single column, without splitting at commas.
TVqIndexDecl SearchIndex(const QString& AColumn) {
    return {{AColumn}, TVqIndexKind::Search, {}};
}
TVqIndexDecl SoundexIndex(const QString& AColumn) {
    return {{AColumn}, TVqIndexKind::Soundex, {}};
}
TVqIndexDecl Covering(TVqIndexDecl AIndex, const QString& AColumns) {
    AIndex.Covering = splitColumns(AColumns);
    return AIndex;
}

// Groups are joined in this order, and CreateStatements creates the tables in that same order.
TVqSchema::TVqSchema() {
    for (const auto& group : {SiteTables(), ConfigTables(), AccessTables(), PawnTables(),
                              RecordsTables(), ImportTables(), AttachmentTables()})
        FTables += group;
    FViews = SiteViews();
}

// A function-local static: it is built on the first call and shared by every caller after that.
const TVqSchema& TVqSchema::Current() {
    static const TVqSchema schema;
    return schema;
}

int TVqSchema::Version() {
    return 9;
}

// Linear search; the first match wins. The pointer refers into FTables and stays valid while the
// schema exists.
const TVqTableDecl* TVqSchema::FindTable(const QString& AName) const {
    for (const auto& t : FTables)
        if (t.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Empty when the table is unknown or its primary key does not have exactly one column.
// OrderedColumns lists the leading column of each index except soundex ones, once each, in
// declaration order; for EmpMast that is PERNO and then CALLNO.
TVqTableKey TVqSchema::TableKey(const QString& ATable) const {
    const TVqTableDecl* table = FindTable(ATable);
    if (!table || table->PrimaryKey.size() != 1)
        return {};
    TVqTableKey key{table->PrimaryKey.first(), {}, {}};
    for (const auto& c : table->Columns)
        key.Columns.append(c.Name);
    // A soundex index is led by the code, not by the column.
    for (const auto& index : table->Indexes)
        if (index.Kind != TVqIndexKind::Soundex &&
            !key.OrderedColumns.contains(index.Columns.first()))
            key.OrderedColumns.append(index.Columns.first());
    return key;
}

// The order is: CREATE TABLE first, then the statements that sequence and large-object columns
// need once the table exists, then the indexes. When there is a primary key, it is the last entry
// inside the parentheses.
QStringList TVqSchema::CreateTableStatements(const TVqTableDecl& ATable, TVqEngine AEngine) {
    QStringList parts;
    QStringList numbering;
    for (const auto& c : ATable.Columns) {
        parts.append(columnDefinition(ATable.Name, c, AEngine));
        numbering += columnStatements(ATable.Name, c, AEngine);
    }
    if (!ATable.PrimaryKey.isEmpty()) {
        QStringList key;
        for (const auto& c : ATable.PrimaryKey)
            key.append(quoted(c, AEngine));
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
    }
    // The table name is written unquoted, unlike the column names.
    return QStringList{QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                           .arg(ATable.Name, parts.join(QStringLiteral(",\n  ")))} +
           numbering + CreateIndexStatements(ATable, AEngine);
}

QStringList TVqSchema::CreateIndexStatements(const TVqTableDecl& ATable, TVqEngine AEngine) {
    QStringList statements;
    for (const auto& index : ATable.Indexes)
        statements += indexStatements(ATable, index, AEngine);
    return statements;
}

// Each name is matched against the declaration without regard to case. The first unknown name
// throws, so no statements come back for a partly unknown list.
QStringList TVqSchema::AddColumnStatements(const TVqTableDecl& ATable, const QStringList& AColumns,
                                           TVqEngine AEngine) {
    QStringList statements;
    for (const QString& name : AColumns) {
        const auto column = std::find_if(
            ATable.Columns.cbegin(), ATable.Columns.cend(), [&](const TVqColumnDecl& AColumn) {
                return AColumn.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (column == ATable.Columns.cend())
            throw EVqError(QStringLiteral("%1 has no column %2").arg(ATable.Name, name));
        statements.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                              .arg(ATable.Name, columnDefinition(ATable.Name, *column, AEngine)));
        statements += columnStatements(ATable.Name, *column, AEngine);
    }
    // An index that names a new column cannot exist yet.
    const auto usesAdded = [&](const TVqIndexDecl& AIndex) {
        return std::any_of(AColumns.cbegin(), AColumns.cend(), [&](const QString& AName) {
            return AIndex.Columns.contains(AName, Qt::CaseInsensitive) ||
                   AIndex.Covering.contains(AName, Qt::CaseInsensitive);
        });
    };
    // Only indexes whose key or covering columns include an added column are created here; the
    // others are left as they are.
    for (const auto& index : ATable.Indexes)
        if (usesAdded(index))
            statements += indexStatements(ATable, index, AEngine);
    return statements;
}

// "CREATE UNIQUE INDEX ux_... ON t (...)" gives DROP INDEX ux_..., the word after INDEX. A search
// index yields two drops, one for the plain index and one for _like.
QStringList TVqSchema::DropIndexStatements(const TVqTableDecl& ATable, TVqEngine AEngine) {
    // The index name is the third word of its statement: CREATE [UNIQUE] INDEX name ON ...
    QStringList statements;
    for (const auto& create : CreateIndexStatements(ATable, AEngine)) {
        const QStringList words = create.split(u' ');
        const int at = words.indexOf(QStringLiteral("INDEX")) + 1;
        statements.append(QStringLiteral("DROP INDEX ") + words.value(at));
    }
    return statements;
}

QString TVqSchema::CreateViewStatement(const TVqViewDecl& AView, TVqEngine AEngine) {
    // Placeholders are expanded before the dialect rewrite, so the rewrite sees the engine's date
    // expression and not the placeholder.
    return TVqSqlDialect(AEngine).Rewrite(
        QStringLiteral("CREATE VIEW %1 AS\n%2")
            .arg(AView.Name, expandViewPlaceholders(AView.Select, AEngine)));
}

QStringList TVqSchema::EngineStatements(TVqEngine AEngine) {
    return EngineTraits(AEngine).EngineStatements();
}

QStringList TVqSchema::CreateStatements(TVqEngine AEngine) const {
    // Engine statements come first because the header says the collation and functions must exist
    // before any table. Views come last, after every table has been created.
    QStringList statements = EngineStatements(AEngine);
    for (const auto& t : FTables)
        statements += CreateTableStatements(t, AEngine);
    for (const auto& v : FViews)
        statements.append(CreateViewStatement(v, AEngine));
    return statements;
}
