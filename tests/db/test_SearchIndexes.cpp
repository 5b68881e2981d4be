#include "TestSite.h"
#include "VqDBLib.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <iterator>
#include <sqlite3.h>

namespace {

// Last names with no soundex or prefix in common with SMITH, as two syllables.
const char* const Heads[] = {"BRO", "JO",  "WIL", "DAV", "MIL", "AND", "TAY", "THO",
                             "MOO", "JAC", "WHI", "HAR", "MAR", "GAR", "ROB", "CLA",
                             "LEW", "LEE", "WAL", "HAL", "ALL", "YOU", "KIN", "WRI",
                             "LOP", "HIL", "GRE", "ADA", "BAK", "NEL", "CAR", "MIT"};
const char* const Tails[] = {"WN", "NES", "SON", "IS",  "LER", "ERS", "LOR", "MAS", "RE",
                             "KS", "TE",  "RIS", "TIN", "CIA", "INS", "RK",  "EY"};

const int RowCount = 4000;

// 20 rows are SMITH and 10 more Smith, as entered without capitals; 5 rows are a SMYTHE, which
// sounds the same but is spelt otherwise.
QString LastName(int ARow) {
    if (ARow % 200 == 0)
        return QStringLiteral("SMITH");
    if (ARow % 400 == 100)
        return QStringLiteral("Smith");
    if (ARow % 800 == 700)
        return QStringLiteral("SMYTHE");
    const int h = ARow % int(std::size(Heads));
    const int t = (ARow / int(std::size(Heads))) % int(std::size(Tails));
    return QString::fromLatin1(Heads[h]) + QString::fromLatin1(Tails[t]);
}

void InsertTickets(TVqSQLDatabase& ADb) {
    TVqTransaction transaction(ADb);
    for (int row = 0; row < RowCount; ++row)
        ADb.ExecSQL(QStringLiteral("INSERT INTO PAWN_FRM (UNIQUEKEY, PAWNTICKNO, LNAME, FNAME) "
                                   "VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("K%1").arg(row, 8, 10, QLatin1Char('0')),
                     QStringLiteral("T%1").arg(row), LastName(row), QStringLiteral("JOHN")});
    transaction.Commit();
}

// The engine's plan of a statement, one line per step.
QString Plan(TTestSite& ASite, const QString& ASql) {
    const bool pg = ASite.Engine() == TVqEngine::PostgreSQL;
    QSqlQuery q = ASite.Db().RunSql((pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + ASql);
    QStringList lines;
    while (q.next())
        lines.append(q.value(pg ? 0 : 3).toString());
    return lines.join(QLatin1Char('\n'));
}

// The searches of the ticket window by last name: each finds its rows without regard to case
// and reads them through its index at a size where a full scan would cost more.
TEST(SearchIndexes, LastNameSearchesUseTheirIndexes) {
    TTestSite site;
    site.CreateSchema();
    InsertTickets(site.Db());
    site.Exec("ANALYZE");

    const bool pg = site.Engine() == TVqEngine::PostgreSQL;
    const struct {
        const char* Where;
        const char* SQLiteIndex;
        const char* PostgreSQLIndex;
        int Count;
    } cases[] = {
        {"LNAME LIKE 'SMI%'", "sx_pawn_frm_lname", "sx_pawn_frm_lname_like", 30},
        {"LNAME LIKE 'smi%'", "sx_pawn_frm_lname", "sx_pawn_frm_lname_like", 30},
        {"LNAME = 'smith'", "sx_pawn_frm_lname", "sx_pawn_frm_lname", 30},
        {"SOUNDEX(LNAME) = SOUNDEX('SMYTH')", "snx_pawn_frm_lname", "snx_pawn_frm_lname", 35},
    };
    for (const auto& c : cases) {
        const QString where = QString::fromLatin1(c.Where);
        const QString plan =
            Plan(site, QStringLiteral("SELECT PAWNTICKNO, LNAME FROM PAWN_FRM WHERE ") + where);
        const QRegularExpression index(
            QStringLiteral("\\b%1\\b").arg(pg ? c.PostgreSQLIndex : c.SQLiteIndex));
        EXPECT_TRUE(index.match(plan).hasMatch()) << c.Where << "\n" << plan.toStdString();
        EXPECT_EQ(
            QueryScalar(site.Db(), QStringLiteral("SELECT COUNT(*) FROM PAWN_FRM WHERE ") + where)
                .toInt(),
            c.Count)
            << c.Where;
    }
}

// Tickets for the list's first pages: numbers in the order of the rows, one row in 16 of a last
// name starting with B, and two tickets of such a name with no number at all.
void InsertNumberedTickets(TVqSQLDatabase& ADb, int AFrom, int ATo) {
    TVqTransaction transaction(ADb);
    for (int row = AFrom; row < ATo; ++row)
        ADb.ExecSQL(QStringLiteral("INSERT INTO PAWN_FRM (UNIQUEKEY, PAWNTICKNO, LNAME, FNAME) "
                                   "VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("K%1").arg(row, 8, 10, QLatin1Char('0')),
                     row < 2 ? QVariant()
                             : QVariant(QStringLiteral("T%1").arg(row, 7, 10, QLatin1Char('0'))),
                     row < 2 || row % 16 == 5 ? QStringLiteral("BAKER") : LastName(row),
                     QStringLiteral("JOHN")});
    transaction.Commit();
}

// The keys a statement returns, in its order.
QStringList Keys(TTestSite& ASite, const QString& ASql) {
    QSqlQuery q = ASite.Db().RunSql(ASql);
    QStringList keys;
    while (q.next())
        keys.append(q.value(0).toString());
    return keys;
}

// What running a statement took, counted rather than timed: SQLite's virtual machine steps, or
// the rows all of PostgreSQL's plan nodes produced or read and passed over.
qint64 Work(TTestSite& ASite, const QString& ASql) {
    if (ASite.Engine() == TVqEngine::PostgreSQL) {
        QSqlQuery q = ASite.Db().RunSql(QStringLiteral("EXPLAIN (ANALYZE, FORMAT JSON) ") + ASql);
        q.next();
        qint64 rows = 0;
        const std::function<void(const QJsonObject&)> add = [&](const QJsonObject& ANode) {
            rows += qint64(
                (ANode[u"Actual Rows"].toDouble() + ANode[u"Rows Removed by Filter"].toDouble()) *
                ANode[u"Actual Loops"].toDouble());
            for (const auto& child : ANode[u"Plans"].toArray())
                add(child.toObject());
        };
        add(QJsonDocument::fromJson(q.value(0).toString().toUtf8())
                .array()
                .first()
                .toObject()[u"Plan"]
                .toObject());
        return rows;
    }
    QSqlQuery q = ASite.Db().RunSql(ASql);
    while (q.next()) {
    }
    const QVariant handle = q.result()->handle();
    EXPECT_STREQ(handle.typeName(), "sqlite3_stmt*");
    return sqlite3_stmt_status(*static_cast<sqlite3_stmt* const*>(handle.constData()),
                               SQLITE_STMTSTATUS_VM_STEP, 0);
}

// The first page of the ticket list is the same whichever way the engine finds it: by walking
// the index of the first sort key, or by sorting every match. A table alias keeps the plain
// statement, the yardstick. The conditions match many tickets (the walk fills the page), some
// (the walk falls short), few (no walk), and tickets without a number (which SQLite sorts
// first, and the walk leaves out).
TEST(SearchIndexes, FirstPagesAreTheSameWhicheverWayTheyAreFound) {
    TTestSite site;
    site.CreateSchema();
    InsertNumberedTickets(site.Db(), 0, 4000);
    site.Exec("ANALYZE");
    for (const char* where : {"LNAME LIKE 'B%'", "LNAME LIKE 'SMI%'", "LNAME = 'SMYTHE'",
                              "FNAME = 'JOHN'", "LNAME LIKE 'BAK%' AND PAWNTICKNO IS NOT NULL"})
        for (const char* order : {"PAWNTICKNO, UNIQUEKEY", "PAWNTICKNO DESC, UNIQUEKEY",
                                  "LNAME, UNIQUEKEY", "LNAME DESC, UNIQUEKEY DESC"}) {
            const QString plainOrder =
                QString::fromLatin1(order)
                    .replace(QStringLiteral("UNIQUEKEY"), QStringLiteral("f.UNIQUEKEY"))
                    .replace(QStringLiteral("PAWNTICKNO"), QStringLiteral("f.PAWNTICKNO"))
                    .replace(QStringLiteral("LNAME"), QStringLiteral("f.LNAME"));
            const QStringList paged = Keys(
                site, QStringLiteral("SELECT TOP 10 UNIQUEKEY FROM PAWN_FRM WHERE %1 ORDER BY %2")
                          .arg(where, order));
            const QStringList plain = Keys(
                site,
                QStringLiteral("SELECT TOP 10 f.UNIQUEKEY FROM PAWN_FRM f WHERE %1 ORDER BY %2")
                    .arg(where, plainOrder));
            EXPECT_FALSE(plain.isEmpty()) << where;
            EXPECT_EQ(paged, plain) << where << " ORDER BY " << order;
        }
}

// A search matching a share of the tickets costs what its page costs, however many tickets the
// table holds, where sorting its matches (SQLite's own choice) costs four times as much in a
// table four times larger.
TEST(SearchIndexes, APageOfManyMatchesCostsTheSameInALargerTable) {
    TTestSite site;
    site.CreateSchema();
    const QString paged = QStringLiteral("SELECT TOP 10 UNIQUEKEY FROM PAWN_FRM WHERE LNAME LIKE "
                                         "'B%' ORDER BY PAWNTICKNO, UNIQUEKEY");
    const QString plain = QStringLiteral("SELECT TOP 10 f.UNIQUEKEY FROM PAWN_FRM f WHERE f.LNAME "
                                         "LIKE 'B%' ORDER BY f.PAWNTICKNO, f.UNIQUEKEY");
    // Every ticket has a number.
    InsertNumberedTickets(site.Db(), 2, 2000);
    site.Exec("ANALYZE");
    const qint64 pagedSmall = Work(site, paged), plainSmall = Work(site, plain);
    InsertNumberedTickets(site.Db(), 2000, 8000);
    site.Exec("ANALYZE");
    const qint64 pagedLarge = Work(site, paged), plainLarge = Work(site, plain);
    // PostgreSQL may walk the index on its own.
    if (site.Engine() == TVqEngine::SQLite) {
        EXPECT_GT(plainLarge, 3 * plainSmall) << plainSmall << " " << plainLarge;
    }
    EXPECT_LT(pagedLarge * 10, pagedSmall * 13) << pagedSmall << " " << pagedLarge;
}

} // namespace
