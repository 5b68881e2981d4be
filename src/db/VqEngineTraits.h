#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QSqlDatabase;
class TVqBlobStream;
class TVqBulkWriter;
class TVqRecordLockStore;
class TVqRowQuery;
class TVqSQLDatabase;
struct TVqConnectionParams;

// The engines a site can be kept on, as the Provider of a connection string names them.
enum class TVqEngine { SQLite, PostgreSQL };

// How an engine declares a column that needs more than a type (TVqEngineTraits::SequenceColumn,
// LargeObjectColumn).
struct TVqEngineColumn {
    QString Type;           // the column's type where the column is created or added
    QStringList Statements; // what the column needs besides, run once it is there
};

// Everything in which the engines differ, in one place: the data layer asks the engine of a
// connection (TVqSQLDatabase::Traits, EngineTraits) and never compares engines itself. Each
// method says why the engines differ there.
class TVqEngineTraits {
public:
    virtual ~TVqEngineTraits() = default;
    virtual TVqEngine Engine() const = 0;

    // --- Connections and sessions

    // Each engine has its own Qt SQL driver.
    virtual QString DriverName() const = 0;
    // Where and how a new session connects. SQLite opens the site's file and waits up to the
    // lock timeout (without limit when it is -1) for other writers' locks; PostgreSQL reaches a
    // server, which lists the session under the program's name so that an administrator can
    // tell whose sessions are whose (the lock timeout is a session setting there).
    virtual void SetUpConnection(QSqlDatabase& ADb, const TVqConnectionParams& AParams,
                                 int ALockTimeout) const = 0;
    // Statements run first on every new session: both engines keep these settings per session.
    // SQLite: WAL journal and a large page cache and memory map make transactions and reads
    // faster; PostgreSQL: how long a statement waits for other sessions' locks.
    virtual QStringList SessionStatements(int ALockTimeout) const = 0;
    // SQLite keeps no SQL functions in the database file: each session registers the program's
    // own (TVqSQLDatabase::AddSessionFunctions); PostgreSQL's are created with the schema.
    virtual bool FunctionsPerSession() const = 0;
    // A PostgreSQL server may drop a session that the driver still calls open (a restart, a
    // lost network); a session on an SQLite file cannot break that way.
    virtual bool SessionBroken(const QSqlDatabase& ADb) const = 0;
    // Whether the site's database is known to be there before connecting. An SQLite site is a
    // file that can be looked for (and that connecting would create, empty); a PostgreSQL
    // database is found only by connecting, which reports a missing one.
    virtual bool SiteExists(const TVqConnectionParams& AParams) const = 0;
    // The name the site's database goes by: an SQLite site's file name without its folder and
    // extension, a PostgreSQL site's database on the server.
    virtual QString DatabaseName(const TVqConnectionParams& AParams) const = 0;
    // Where the database lies, for messages: the SQLite file, or the PostgreSQL server and
    // database ("host:port/database"); never the password.
    virtual QString ServerText(const TVqConnectionParams& AParams) const = 0;

    // --- Statements

    // SQLite takes the write lock at the start, so two writers never deadlock on an upgrade;
    // PostgreSQL locks rows as it goes.
    virtual QString BeginStatement() const = 0;
    // The placeholder of the Nth value (from 1) in statement text: SQLite's library binds "?"
    // by position, PostgreSQL's protocol numbers them "$1", "$2"...
    virtual QString Placeholder(int ANumber) const = 0;
    // Whether statements that return rows read them forward only. The PostgreSQL driver streams
    // forward-only results row by row, and any other statement on the session while rows are
    // left loses them; callers read and write as they go, so there it reads them all at once.
    virtual bool ForwardOnlyResults() const = 0;
    // A name as the engine's catalog holds an unquoted one: PostgreSQL folds unquoted names to
    // lower case, and the schema creates them unquoted; SQLite keeps names as written and
    // matches them without regard to case.
    virtual QString FoldedName(const QString& AName) const = 0;
    // The statement a dataset's open runs, straight through the engine's own library, which
    // decodes values once without the driver's per-value conversions.
    virtual std::unique_ptr<TVqRowQuery> MakeRowQuery(const QSqlDatabase& ASession) const = 0;
    // How a bulk load writes its rows, each engine's fastest way: SQLite one compiled
    // statement run per row in the library, PostgreSQL COPY batches.
    virtual std::unique_ptr<TVqBulkWriter> MakeBulkWriter(TVqSQLDatabase& ADatabase,
                                                          const QString& ATable,
                                                          const QStringList& AColumns) const = 0;
    // Statements before a large load, outside its transaction, on a connection no other holds.
    // SQLite's write-ahead log would take every new page once more and copy it into the file
    // afterwards; its rollback journal keeps only the pages that were there before the load.
    virtual QStringList StatementsBeforeBulkLoad() const = 0;
    // Statements after a large load, outside its transaction. PostgreSQL answers searches from
    // the indexes alone only for pages it knows to be visible to everyone, and plans them from
    // statistics; a fresh load has neither yet. SQLite goes back to its write-ahead log.
    virtual QStringList StatementsAfterBulkLoad() const = 0;
    // How the bytes of a large-object column (LargeObjectColumn) of ATable are streamed, its
    // byte count kept in ASizeColumn.
    virtual std::unique_ptr<TVqBlobStream> MakeBlobStream(TVqSQLDatabase& ADatabase,
                                                          const QString& ATable,
                                                          const QString& AColumn,
                                                          const QString& ASizeColumn) const = 0;
    // The record locks of a site. PostgreSQL has session-level advisory locks that end with
    // the session; SQLite has none, so a row in a small lock file beside the site's file is
    // the lock (see VqRecordLock.h).
    virtual std::shared_ptr<TVqRecordLockStore>
    MakeLockStore(const QString& AConnectString, const TVqConnectionParams& AParams,
                  const QString& ADatabaseName) const = 0;
    // Whether a routine the program does not know is called as a function of the database.
    // PostgreSQL keeps functions that a site writes itself and lists their parameters in its
    // catalog; SQLite has no stored routines, so there such a name is simply unknown.
    virtual bool CallsDatabaseFunctions() const = 0;

    // --- Dialect (the rewrites of TVqSqlDialect)

    // Neither engine has SQL Server's two-argument ISNULL; each names it its own way.
    virtual QString IsNullFunction() const = 0;
    // GetDate(), the local date and time: SQLite's datetime('now') is in UTC unless asked for
    // local time; PostgreSQL's LOCALTIMESTAMP is the session's local time.
    virtual QString LocalNow() const = 0;
    // SQLite reads SQL Server's [Name] quoting as it stands; PostgreSQL does not, and there
    // the quoted name must be the folded one (FoldedName).
    virtual bool ReadsBracketNames() const = 0;
    // SQLite has no quantified comparisons; there "= ANY (subquery)" becomes "IN (subquery)".
    virtual bool HasQuantifiedComparisons() const = 0;
    // SQLite's LIKE ignores case and uses a NOCASE index. PostgreSQL refuses LIKE under the
    // case-insensitive collation of text columns, and its prefix searches use an index only in
    // byte order: the dialect upper-cases both sides and matches them under "C", and the schema
    // gives every search column an upper(column) COLLATE "C" index for that.
    virtual bool LikeIgnoresCase() const = 0;
    // The condition a first page's walk in index order tests ("%1" for the search's), where
    // the dialect is to write that walk (KeyFirstTop); empty where the engine weighs walking
    // against sorting every match itself. SQLite's planner sorts whenever the condition has an
    // index of its own, so there the walk marks the condition as true of most rows; PostgreSQL
    // weighs both ways from its statistics, and the written walk only costs it more.
    virtual QString PagedWalkCondition() const = 0;

    // --- Schema

    // Letter case is ignored by text comparisons everywhere, as users expect: SQLite's NOCASE,
    // and on PostgreSQL a case-insensitive ICU collation (made by EngineStatements).
    virtual QString NoCaseCollation() const = 0;
    // Each engine has its own type for bytes.
    virtual QString BlobType() const = 0;
    // A whole number the database gives each new row, rising in the order rows are inserted,
    // so that rows written by several workstations at once get distinct numbers without the
    // program reading the highest one first (TVqColumnType::Sequence). PostgreSQL has identity
    // columns. SQLite's only sequence is the rowid, which no column can take unless it is the
    // primary key and which VACUUM may renumber; there a trigger gives the new row one more
    // than the highest number in the table, safely, as SQLite's single writer holds the
    // database's write lock through the whole insert. (Numbers of deleted rows above the
    // highest one left come again there; the order of the rows present is what counts.)
    virtual TVqEngineColumn SequenceColumn(const QString& ATable, const QString& AColumn) const = 0;
    // A column of bytes streamed in chunks (TVqBlobStream). SQLite writes into a blob in place;
    // PostgreSQL cannot write into a bytea, so there the column keeps the id of a large object,
    // and a trigger unlinks the object when its row goes or takes another.
    virtual TVqEngineColumn LargeObjectColumn(const QString& ATable,
                                              const QString& AColumn) const = 0;
    // The value of a large-object column made from the bytes of the byte column ABytes (a
    // schema step that turns kept bytes into streamed ones).
    virtual QString LargeObjectFromBytes(const QString& ABytes) const = 0;
    // The current local date and time less ADays days: each engine writes date arithmetic its
    // own way.
    virtual QString DaysAgo(const QString& ADays) const = 0;
    // What the engine needs before any table: PostgreSQL's collation and SQL functions (SQLite
    // sessions get their functions when they open).
    virtual QStringList EngineStatements() const = 0;
};

// The traits of an engine.
const TVqEngineTraits& EngineTraits(TVqEngine AEngine);
