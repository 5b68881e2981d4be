#pragma once

#include "VqEngineTraits.h"
#include "VqKeyFirstTop.h"

#include <QList>
#include <QString>
#include <QStringList>

// The site database declared once: every table, index and view, from which the statements of
// each engine are derived.

enum class TVqColumnType {
    Key,         // a UniqueKey (22 characters) or other text compared with letter case
    Text,        // VARCHAR(Size), compared without letter case
    Memo,        // long text, compared without letter case
    Integer,     // whole number
    BigInt,      // 64-bit whole number
    YesNo,       // 0 or 1
    Float,       // double precision
    DateTime,    // date and time; date-only values at midnight
    Blob,        // bytes
    LargeObject, // bytes streamed in chunks, of any size (TVqEngineTraits::LargeObjectColumn)
    Sequence,    // whole number the database gives each new row inserted without one, rising
                 // in insert order (TVqEngineTraits::SequenceColumn)
};

struct TVqColumnDecl {
    QString Name;
    TVqColumnType Type = TVqColumnType::Text;
    int Size = 0;
    bool NotNull = false;
    QString Default; // an SQL literal valid on every engine ("0", "'X'"); empty for none
};

enum class TVqIndexKind {
    Plain,   // equality and order
    Unique,  // no two rows alike
    Search,  // text searched by equality and by prefix (LIKE 'ABC%'), without letter case
    Soundex, // SOUNDEX(column) = SOUNDEX(...)
};

struct TVqIndexDecl {
    QStringList Columns;
    TVqIndexKind Kind = TVqIndexKind::Plain;
    // Columns carried in the index (after the key on SQLite, INCLUDE on PostgreSQL), so that a
    // search that needs only them is answered from the index without reading the table.
    QStringList Covering;
};

struct TVqTableDecl {
    QString Name;
    QList<TVqColumnDecl> Columns;
    QStringList PrimaryKey;
    QList<TVqIndexDecl> Indexes;
};

// A view written in the program's canonical SQL; "{DaysAgo:N}" stands for the current date
// and time less N days.
struct TVqViewDecl {
    QString Name;
    QString Select;
};

// Column builders, so that declarations read like the table they describe.
TVqColumnDecl Key(const QString& AName);
// Text compared with letter case (names made of keys).
TVqColumnDecl ExactText(const QString& AName, int ASize);
TVqColumnDecl Text(const QString& AName, int ASize);
TVqColumnDecl Memo(const QString& AName);
TVqColumnDecl Integer(const QString& AName);
TVqColumnDecl BigInt(const QString& AName);
TVqColumnDecl YesNo(const QString& AName, bool ADefault = false);
TVqColumnDecl Float(const QString& AName);
TVqColumnDecl DateTime(const QString& AName);
TVqColumnDecl Blob(const QString& AName);
TVqColumnDecl LargeObject(const QString& AName);
// Declare a unique index on it too: that keeps the numbers apart, and SQLite finds the highest
// one through it.
TVqColumnDecl Sequence(const QString& AName);
TVqColumnDecl NotNull(TVqColumnDecl AColumn);
TVqColumnDecl WithDefault(TVqColumnDecl AColumn, const QString& ADefault);

// Index builders: columns separated by commas.
TVqIndexDecl Index(const QString& AColumns);
TVqIndexDecl UniqueIndex(const QString& AColumns);
TVqIndexDecl SearchIndex(const QString& AColumn);
TVqIndexDecl SoundexIndex(const QString& AColumn);
// AIndex carrying AColumns (separated by commas) as well.
TVqIndexDecl Covering(TVqIndexDecl AIndex, const QString& AColumns);

// The table groups, each declared in a file of its own.
QList<TVqTableDecl> SiteTables();       // connections, locks, schema version
QList<TVqTableDecl> ConfigTables();     // agencies, numbering, shared settings, code lists
QList<TVqTableDecl> AccessTables();     // employees, users, sign-in, access levels, searches
QList<TVqTableDecl> PawnTables();       // tickets, items, hits, last entries, event log
QList<TVqTableDecl> RecordsTables();    // name and business index, offense and arrest records
QList<TVqTableDecl> ImportTables();     // import configuration and staging
QList<TVqTableDecl> AttachmentTables(); // attachment stores
QList<TVqViewDecl> SiteViews();

class TVqSchema {
public:
    // The schema this program version works with.
    static const TVqSchema& Current();

    // The version number recorded in a site created from this schema.
    static int Version();

    const QList<TVqTableDecl>& Tables() const { return FTables; }
    const QList<TVqViewDecl>& Views() const { return FViews; }
    // By name without regard to case; null when there is none.
    const TVqTableDecl* FindTable(const QString& AName) const;
    // A table's key and columns for the dialect's key-first rewrite (VqKeyFirstTop.h).
    TVqTableKey TableKey(const QString& ATable) const;

    // Everything that creates an empty site on the engine, in order.
    QStringList CreateStatements(TVqEngine AEngine) const;
    // What the engine needs before any table: PostgreSQL's collation and SQL functions (SQLite
    // sessions get their functions when they open).
    static QStringList EngineStatements(TVqEngine AEngine);
    static QStringList CreateTableStatements(const TVqTableDecl& ATable, TVqEngine AEngine);
    // A table's indexes alone: bulk loads drop them first and build them once at the end.
    static QStringList CreateIndexStatements(const TVqTableDecl& ATable, TVqEngine AEngine);
    // What adds the named columns of ATable to a site whose table lacks them, with the indexes
    // that use them. Raises when the declaration has no such column.
    static QStringList AddColumnStatements(const TVqTableDecl& ATable, const QStringList& AColumns,
                                           TVqEngine AEngine);
    static QStringList DropIndexStatements(const TVqTableDecl& ATable, TVqEngine AEngine);
    static QString CreateViewStatement(const TVqViewDecl& AView, TVqEngine AEngine);

private:
    TVqSchema();
    QList<TVqTableDecl> FTables;
    QList<TVqViewDecl> FViews;
};
