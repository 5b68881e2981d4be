/*
 * Keeps the site's schema at a recorded version: CreateSiteSchema builds the current schema in an
 * empty site, and UpgradeSiteSchema runs the migration steps after the site's version, oldest
 * first. Each step runs in a transaction of its own, and the step's row in SchemaVersion is
 * written in that same transaction. Both entry points read the version through SiteSchemaVersion
 * first, so a site is either created once or upgraded. The helpers above the step list change
 * columns, indexes and counters of existing sites from the current table declarations.
 */
#include "VqSchemaManager.h"

#include "VqErrors.h"
#include "VqImportSeed.h"
#include "VqSQLDatabase.h"
#include "VqSchema.h"
#include "VqUniqueID.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {
// The comment is cut to 200 characters, the width of SchemaVersion.Comment. The row is written
// inside the caller's transaction, so it commits together with the step it records.
void recordVersion(TVqSQLDatabase& ADatabase, int AVersion, const QString& AComment) {
    ADatabase.ExecSQL(
        QStringLiteral("INSERT INTO SchemaVersion (Version, Applied, Comment) VALUES (?, ?, ?)"),
        {AVersion, QDateTime::currentDateTime(), AComment.left(200)});
}

// Persons and businesses added through the index libraries draw their numbers from counters of
// their own: every agency that numbers pawn tickets gets them, starting at 1, where missing.
void addIndexCounters(TVqSQLDatabase& ADatabase) {
    // All PWN rows are copied out and the query is finished before any insert, so no insert into
    // CfgNextNumber runs while the select on that table is still open.
    QSqlQuery tickets = ADatabase.RunSql(
        QStringLiteral("SELECT AGENCY, YEAR, ServerKey FROM CfgNextNumber WHERE TYPE = 'PWN'"));
    QList<QVariantList> counters;
    while (tickets.next())
        counters.append({tickets.value(0), tickets.value(1), tickets.value(2)});
    tickets.finish();
    // Each PWN agency and year gets an MNI row and an MBI row, so two PWN rows give up to four
    // inserts. NOT EXISTS skips a pair that already has a counter of that type, and ServerKey
    // plays no part in that check. The values follow the placeholder order, with type, agency and
    // year repeated for the second set of names.
    for (const QVariantList& counter : counters)
        for (const QString& type : {QStringLiteral("MNI"), QStringLiteral("MBI")})
            ADatabase.ExecSQL(
                QStringLiteral("INSERT INTO CfgNextNumber (TYPE, AGENCY, YEAR, ServerKey, "
                               "NextNumber, UniqueKey) SELECT :type, :agency, :year, :server, 1, "
                               ":key WHERE NOT EXISTS (SELECT 1 FROM CfgNextNumber WHERE TYPE = "
                               ":type2 AND AGENCY = :agency2 AND YEAR = :year2)"),
                {type, counter[0], counter[1], counter[2], NewUniqueKey(), type, counter[0],
                 counter[1]});
}

// An index statement that allows for the index being there already (CREATE) or not yet (DROP):
// a step that remakes a table's indexes from the present declaration makes the indexes of
// later steps too, and finds missing those that only later steps add.
QString allowingForLaterSteps(QString AStatement) {
    // "CREATE INDEX ix ON t (x)" becomes "CREATE INDEX IF NOT EXISTS ix ON t (x)". A statement
    // with any other start, such as "CREATE UNIQUE INDEX", is returned unchanged.
    for (const QString& verb : {QStringLiteral("CREATE INDEX "), QStringLiteral("DROP INDEX ")})
        if (AStatement.startsWith(verb))
            return AStatement.insert(verb.size(), verb.startsWith(u'C')
                                                      ? QStringLiteral("IF NOT EXISTS ")
                                                      : QStringLiteral("IF EXISTS "));
    return AStatement;
}

// The ticket indexes as the schema declares them now: the names stay, the definitions change.
// The planner's figures for the new indexes (those on expressions above all) come from ANALYZE.
void remakeTicketIndexes(TVqSQLDatabase& ADatabase) {
    // The drops run before the creates, so an index that keeps its name but changes its definition
    // is rebuilt.
    const TVqTableDecl& tickets = *TVqSchema::Current().FindTable(QStringLiteral("PAWN_FRM"));
    for (const QString& statement :
         TVqSchema::DropIndexStatements(tickets, ADatabase.Engine()) +
             TVqSchema::CreateIndexStatements(tickets, ADatabase.Engine()))
        ADatabase.ExecNative(allowingForLaterSteps(statement));
    ADatabase.ExecNative(QStringLiteral("ANALYZE PAWN_FRM"));
}

// Makes the indexes of ATable whose key columns are one of AKeyColumns, as the schema declares
// them: indexes that a later version added.
void addIndexes(TVqSQLDatabase& ADatabase, const QString& ATable,
                const QList<QStringList>& AKeyColumns) {
    // This works on a copy, so pruning its indexes leaves the schema's declaration untouched. An
    // index is kept only when its Columns equal one of the given lists.
    TVqTableDecl table = *TVqSchema::Current().FindTable(ATable);
    table.Indexes.removeIf(
        [&](const TVqIndexDecl& AIndex) { return !AKeyColumns.contains(AIndex.Columns); });
    for (const QString& statement : TVqSchema::CreateIndexStatements(table, ADatabase.Engine()))
        ADatabase.ExecNative(allowingForLaterSteps(statement));
    ADatabase.ExecNative(QStringLiteral("ANALYZE ") + ATable);
}

// Staged rows get the columns of their format and staging number. Rows staged before keep no
// format and are numbered in the order of their Created time; the indexes that use the number
// come after it, as a unique index would check each row of the renumbering on its own.
void numberStagedRows(TVqSQLDatabase& ADatabase) {
    // The declared indexes are set aside while the columns are added and the rows numbered, and
    // are put back afterwards so that they are created over the finished numbers.
    TVqTableDecl staging = *TVqSchema::Current().FindTable(QStringLiteral("PawnImportStaging"));
    const QList<TVqIndexDecl> indexes = staging.Indexes;
    staging.Indexes.clear();
    for (const QString& statement : TVqSchema::AddColumnStatements(
             staging, {QStringLiteral("FKFormat"), QStringLiteral("StageSeq")}, ADatabase.Engine()))
        ADatabase.ExecNative(statement);
    // Rows are numbered by Created, and ties are broken by UniqueKey. For example, rows created at
    // 10:00, 10:05 and 10:05 get 1, 2 and 3, with the two 10:05 rows in key order. FKFormat stays
    // null for these rows.
    ADatabase.ExecNative(
        QStringLiteral("UPDATE PawnImportStaging SET StageSeq = Staged.Seq FROM (SELECT UniqueKey "
                       "AS StagedKey, ROW_NUMBER() OVER (ORDER BY Created, UniqueKey) AS Seq FROM "
                       "PawnImportStaging) Staged WHERE Staged.StagedKey = "
                       "PawnImportStaging.UniqueKey"));
    // The index on Created is dropped because the CreateIndexStatements below declare it again
    // without IF NOT EXISTS.
    ADatabase.ExecNative(QStringLiteral("DROP INDEX ix_pawnimportstaging_created"));
    staging.Indexes = indexes;
    for (const QString& statement : TVqSchema::CreateIndexStatements(staging, ADatabase.Engine()))
        ADatabase.ExecNative(statement);
}
} // namespace

// UpgradeSiteSchema walks this list in order, so steps must stay in ascending Version.
const QList<TVqMigration>& SchemaMigrations() {
    // Version 1 is the first schema; steps to later versions are added here.
    static const QList<TVqMigration> steps{
        {2, QStringLiteral("Ticket search indexes carry the ticket list's sort keys"),
         remakeTicketIndexes},
        {3,
         QStringLiteral("Businesses have an address, city, state, zip and phone; searched by city. "
                        "Persons and businesses are numbered beside pawn tickets"),
         [](TVqSQLDatabase& ADatabase) {
             const TVqTableDecl& businesses =
                 *TVqSchema::Current().FindTable(QStringLiteral("MBI"));
             for (const QString& statement : TVqSchema::AddColumnStatements(
                      businesses, {"ADDRESS", "CITY", "STATE", "ZIP", "PHONE"}, ADatabase.Engine()))
                 ADatabase.ExecNative(statement);
             // The counters are added in the same transaction as the MBI columns, so both or
             // neither are recorded as version 3.
             addIndexCounters(ADatabase);
         }},
        {4,
         QStringLiteral("Ticket search indexes carry their columns as key columns; the "
                        "ticket-number index carries the customer and shop names"),
         remakeTicketIndexes},
        {5,
         QStringLiteral("Failed sign-ins of names without a user are counted in LoginFailures; "
                        "users and those names keep the time of their last failure"),
         [](TVqSQLDatabase& ADatabase) {
             // LoginFailures is created and Users gets its new column in one step.
             const TVqSchema& schema = TVqSchema::Current();
             for (const QString& statement :
                  TVqSchema::CreateTableStatements(
                      *schema.FindTable(QStringLiteral("LoginFailures")), ADatabase.Engine()) +
                      TVqSchema::AddColumnStatements(*schema.FindTable(QStringLiteral("Users")),
                                                     {QStringLiteral("LastFailedLogin")},
                                                     ADatabase.Engine()))
                 ADatabase.ExecNative(statement);
         }},
        {6,
         QStringLiteral("Staged import rows keep their format and a number in the order they "
                        "were staged"),
         numberStagedRows},
        {7,
         QStringLiteral("Sites get the import configuration of the Leads Online and PawnMaster "
                        "packages where they lack it"),
         SeedPawnImportConfiguration},
        {8,
         QStringLiteral("Imports find a ticket by shop, shop ticket number and day, and a person "
                        "by last and first name, through indexes of their own"),
         [](TVqSQLDatabase& ADatabase) {
             // Only the import lookup indexes are made here. The other declared indexes of these
             // tables are left as they are.
             addIndexes(ADatabase, QStringLiteral("PAWN_FRM"),
                        {{QStringLiteral("BORSKBID"), QStringLiteral("CONTROLNO"),
                          QStringLiteral("TRANSDATE")}});
             addIndexes(ADatabase, QStringLiteral("MNI"),
                        {{QStringLiteral("LNAME"), QStringLiteral("FNAME")}});
         }},
        {9,
         QStringLiteral("Attachments are streamed in chunks: on PostgreSQL their bytes become "
                        "large objects, unlinked with their rows; their byte count is kept before "
                        "them, so that SQLite writes them in place"),
         [](TVqSQLDatabase& ADatabase) {
             const TVqTableDecl& attachments =
                 *TVqSchema::Current().FindTable(QStringLiteral("PawnAttachments"));
             // The engine's own statements run before any attachment column is touched.
             const TVqEngineTraits& traits = EngineTraits(ADatabase.Engine());
             for (const QString& statement : traits.EngineStatements())
                 ADatabase.ExecNative(statement);
             // The old column is renamed first so that the new Attachment column can take its
             // name.
             ADatabase.ExecSQL(QStringLiteral(
                 "ALTER TABLE PawnAttachments RENAME COLUMN Attachment TO AttachmentBytes"));
             for (const QString& statement : TVqSchema::AddColumnStatements(
                      attachments, {QStringLiteral("AttachmentSize"), QStringLiteral("Attachment")},
                      ADatabase.Engine()))
                 ADatabase.ExecNative(statement);
             // Rows whose bytes are null keep a null Attachment and a null AttachmentSize.
             ADatabase.ExecSQL(
                 QStringLiteral("UPDATE PawnAttachments SET Attachment = %1, AttachmentSize = "
                                "LENGTH(AttachmentBytes) WHERE AttachmentBytes IS NOT NULL")
                     .arg(traits.LargeObjectFromBytes(QStringLiteral("AttachmentBytes"))));
             // The old bytes column is dropped only after every non-null row has been copied.
             ADatabase.ExecSQL(
                 QStringLiteral("ALTER TABLE PawnAttachments DROP COLUMN AttachmentBytes"));
         }},
    };
    return steps;
}

int SiteSchemaVersion(TVqSQLDatabase& ADatabase) {
    // A site without a SchemaVersion table counts as version 0. An empty table also gives 0, as
    // MAX returns NULL there.
    if (ADatabase.TableRecord(QStringLiteral("SchemaVersion")).isEmpty())
        return 0;
    QSqlQuery q = ADatabase.RunSql(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion"));
    return q.next() ? q.value(0).toInt() : 0;
}

void CreateSiteSchema(TVqSQLDatabase& ADatabase) {
    if (SiteSchemaVersion(ADatabase) != 0)
        throw EDatabaseError(QStringLiteral("The database already holds a site."));
    // Commit is reached only when every create statement and the version row succeeded.
    TVqTransaction t(ADatabase);
    for (const auto& statement : TVqSchema::Current().CreateStatements(ADatabase.Engine()))
        ADatabase.ExecNative(statement);
    recordVersion(ADatabase, TVqSchema::Version(), QStringLiteral("Site created"));
    t.Commit();
}

int UpgradeSiteSchema(TVqSQLDatabase& ADatabase, const QList<TVqMigration>& AMigrations,
                      int ATargetVersion) {
    // A negative target means the version of the current schema.
    const int target = ATargetVersion < 0 ? TVqSchema::Version() : ATargetVersion;
    const int version = SiteSchemaVersion(ADatabase);
    if (version == 0)
        throw EDatabaseError(QStringLiteral("The database holds no site to upgrade."));
    // A site at version 9 facing a target of 7 raises here, so no step runs.
    if (version > target)
        throw EDatabaseError(
            QStringLiteral("The site has schema version %1; this program knows versions up to %2.")
                .arg(version)
                .arg(target));
    int applied = 0;
    for (const auto& step : AMigrations) {
        // For a site at version 3 with target 6, only steps 4, 5 and 6 run, and the function
        // returns 3.
        if (step.Version <= version || step.Version > target)
            continue;
        // When a step throws, the exception leaves the loop, and the steps already committed stay
        // recorded.
        TVqTransaction t(ADatabase);
        step.Apply(ADatabase);
        recordVersion(ADatabase, step.Version, step.Comment);
        t.Commit();
        ++applied;
    }
    return applied;
}
