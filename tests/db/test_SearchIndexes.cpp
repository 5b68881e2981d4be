#include "TestSite.h"
#include "VqDBLib.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <iterator>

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

} // namespace
