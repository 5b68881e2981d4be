/*
 * Tests the control-number arithmetic and the TPawnTickets rules against the pawn modules of a
 * demo site. TicketRules builds TPawnTickets with two callbacks, one for questions and one for
 * warnings, so every question and warning goes through the fixture's Answers, Asked and Warned
 * lists. The constructor opens the user's last-entry record before any test runs. The tests seed
 * PAWN_USR and PAWN_FRM rows with SQL, call the rules, and then check the tables, the open
 * datasets, and the RecordLocks count, which must be back to zero after every write or delete.
 */
#include "ErrorOf.h"
#include "PawnModules.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "VqSystemInfo.h"
#include "VqUniqueID.h"
#include "utControlNumber.h"
#include "utPawnTickets.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Cases trace the rule: "0099" becomes "0100" and keeps its leading zero, while "999" wraps to
// "000" with no extra digit. Any non-digit gives no value.
TEST(ControlNumbers, NextShopTicketNumberKeepsItsWidth) {
    const struct {
        const char* Last;
        const char* Next; // nullptr: not a whole number
    } cases[] = {{"0099", "0100"},     {"999", "000"},   {"1", "2"},
                 {"000123", "000124"}, {"12A", nullptr}, {"A", nullptr}};
    for (const auto& c : cases) {
        const std::optional<QString> next = NextControlNumber(c.Last);
        if (c.Next)
            EXPECT_EQ(next.value_or("none"), QString(c.Next)) << c.Last;
        else
            EXPECT_FALSE(next.has_value()) << c.Last;
    }
}

// The ticket rules over the pawn modules of a demo site, for the desktop user's last-entry
// record. Questions are answered from Answers (No when none is left) and recorded in Asked;
// warnings are recorded in Warned. The rules never prompt by themselves.
class TicketRules : public PawnModules {
protected:
    // User is the OS login upper-cased and cut to 15 characters, the same key the last-entry
    // record is stored under.
    TicketRules()
        : User(OsUserName().toUpper().left(15)),
          Tickets(
              *Pawn,
              [this](const QString& AQuestion) {
                  Asked.append(AQuestion);
                  // Answers are consumed from the front, and an empty queue answers No, so an
                  // unexpected extra question is declined rather than crashing.
                  return !Answers.isEmpty() && Answers.takeFirst();
              },
              [this](const QString& AText) { Warned.append(AText); }) {
        // Opening the last entry in the constructor gives every test a PAWN_USR row for User
        // before it starts.
        Tickets.OpenLastEntry(User);
    }
    // The rules must ask only through the callbacks, so the scripted prompts must have shown
    // nothing.
    void TearDown() override { EXPECT_TRUE(Prompts.Shown().isEmpty()); }

    void RememberLastEntry(const QString& AShop, const QString& AControl) {
        // Only the shop and control number vary between calls; the business name, time, type and
        // date are fixed so they can be checked on the new ticket.
        Site.Db().ExecSQL("UPDATE PAWN_USR SET BORSKBID = :s, BBUSINESS = 'RIVERSIDE LOAN', "
                          "CONTROLNO = :c, TRANSTIME = '09:15', TRANSTYPE = 'PAWN', TRANSDATE = "
                          ":d WHERE USERNAME = :u",
                          {AShop, AControl, QDateTime(QDate(2026, 3, 4), QTime()), User});
    }
    // The remembered shop, control number, time, type and date, joined by "|".
    QString LastEntry() {
        QSqlQuery q = Site.Db().RunSql("SELECT BORSKBID, BBUSINESS, CONTROLNO, TRANSTIME, "
                                       "TRANSTYPE, TRANSDATE FROM PAWN_USR WHERE USERNAME = :u",
                                       {User});
        // "none" marks a user with no last-entry row, which is distinct from a row of empty
        // values.
        if (!q.next())
            return "none";
        return q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString() +
               "|" + q.value(3).toString() + "|" + q.value(4).toString() + "|" +
               q.value(5).toDate().toString(Qt::ISODate);
    }
    int Count(const char* ATable, const char* AColumn, const QString& ANumber) {
        // The table and column names are put into the SQL text, and only the number is bound.
        return QueryScalar(Site.Db(),
                           QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :n")
                               .arg(QLatin1String(ATable), QLatin1String(AColumn)),
                           {ANumber})
            .toInt();
    }
    // Every lock row on the site is counted, not only those of one ticket.
    int Locks() { return QueryScalar(Site.Db(), "SELECT COUNT(*) FROM RecordLocks").toInt(); }

    // Declaration order matters here. User, Asked, Answers and Warned are declared before Tickets,
    // so they already exist when Tickets is built and its callbacks are stored.
    const QString User;
    QStringList Asked;
    QList<bool> Answers;
    QStringList Warned;
    TPawnTickets Tickets;
};

TEST_F(TicketRules, NewTicketTakesTheNextNumberAndTheLastShop) {
    // The constructor's OpenLastEntry leaves exactly one last-entry row for this user.
    EXPECT_EQ(
        QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_USR WHERE USERNAME = :u", {User}).toInt(),
        1);
    // The padded shop number comes back trimmed, and "0099" should become "0100" on the new
    // ticket.
    RememberLastEntry(" B000003 ", "0099");
    const int before = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt();
    Answers = {true};
    const QString number = Tickets.NewPawnTicket(User);
    EXPECT_EQ(Asked, QStringList{"Use MBI from last entry?"});
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PAWN_FRM").toInt(), before + 1);
    // The ticket number starts with the agency, then the year modulo 100, then "PWN".
    EXPECT_TRUE(number.startsWith(TSeededSite::Agency() +
                                  QString::number(QDate::currentDate().year() % 100) + "PWN"))
        << number.toStdString();
    EXPECT_EQ(Pawn->tblPawn.FieldByName("PAWNTICKNO")->AsString(), number);
    QSqlQuery row = Site.Db().RunSql("SELECT BORSKBID, BBUSINESS, CONTROLNO, TRANSTIME, "
                                     "TRANSTYPE, ENTERBY, TRANSDATE FROM PAWN_FRM WHERE "
                                     "PAWNTICKNO = :n",
                                     {number});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "B000003");
    EXPECT_EQ(row.value(1).toString(), "RIVERSIDE LOAN");
    EXPECT_EQ(row.value(2).toString(), "0100");
    EXPECT_EQ(row.value(3).toString(), "09:15");
    EXPECT_EQ(row.value(4).toString(), "PAWN");
    // ENTERBY holds only the first ten characters of the user name.
    EXPECT_EQ(row.value(5).toString(), User.left(10));
    EXPECT_EQ(row.value(6).toDate(), QDate(2026, 3, 4));
    // The result is released before the next ticket is written.
    row.finish();
    EXPECT_TRUE(Warned.isEmpty());

    // A shop ticket number with a letter cannot be counted on.
    RememberLastEntry("B000003", "12A");
    // A Yes is queued again, so the shop is still taken even though the control number is refused.
    Answers = {true};
    const QString next = Tickets.NewPawnTicket(User);
    EXPECT_EQ(Warned, QStringList{"Cannot increment non-numeric character from last Shop "
                                  "Ticket #.\rPlease type in Shop Ticket # manually."});
    // The control number is left null for the user to type in, while the shop is still filled.
    EXPECT_TRUE(Pawn->tblPawn.FieldByName("CONTROLNO")->Value().isNull());
    EXPECT_EQ(Pawn->tblPawn.FieldByName("BORSKBID")->AsString(), "B000003");
    EXPECT_NE(next, number);
}

// Without a remembered shop nothing is asked; declined, nothing is filled. Either way the ticket
// is added.
TEST_F(TicketRules, TheLastShopIsOfferedOnlyWhenThereIsOne) {
    const struct {
        const char* Name;
        const char* Shop;
        bool Answer;
        int Questions;
    } cases[] = {{"declined", "B000003", false, 1}, {"no shop", "", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RememberLastEntry(c.Shop, "0099");
        Asked.clear();
        // Answers is reset each pass, so an unused answer from the "no shop" case cannot carry
        // over.
        Answers = {c.Answer};
        const QString number = Tickets.NewPawnTicket(User);
        EXPECT_EQ(Asked.size(), c.Questions);
        EXPECT_EQ(Count("PAWN_FRM", "PAWNTICKNO", number), 1);
        // Every last-entry field stays null, whether the offer was declined or never made.
        for (const char* field :
             {"BORSKBID", "BBUSINESS", "CONTROLNO", "TRANSDATE", "TRANSTIME", "TRANSTYPE"})
            EXPECT_TRUE(Pawn->tblPawn.FieldByName(field)->Value().isNull()) << field;
    }
}

// The shop is always written, so an emptied shop empties the remembered one; an empty control
// number, date, time or type leaves the remembered one. The record is read again and its lock
// given back.
TEST_F(TicketRules, WriteLastEntryAlwaysWritesTheShopAndOnlyPresentValues) {
    // The lowest-numbered ticket that has a shop, so the first write has a shop to copy.
    const QString number =
        QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_FRM WHERE BORSKBID IS NOT NULL")
            .toString();
    Site.Db().ExecSQL("UPDATE PAWN_FRM SET CONTROLNO = '0042', TRANSTIME = '10:30', TRANSTYPE = "
                      "'TRADE', TRANSDATE = :d WHERE PAWNTICKNO = :n",
                      {QDateTime(QDate(2026, 5, 6), QTime(14, 0)), number});
    const QString shop =
        QueryScalar(Site.Db(), "SELECT BORSKBID FROM PAWN_FRM WHERE PAWNTICKNO = :n", {number})
            .toString()
            .trimmed();
    const QString name =
        QueryScalar(Site.Db(), "SELECT BBUSINESS FROM PAWN_FRM WHERE PAWNTICKNO = :n", {number})
            .toString()
            .trimmed();
    // The key of the open last-entry record, passed back to WriteLastEntry.
    const QString key = Tickets.LastEntryKey();
    ASSERT_FALSE(key.isEmpty());

    // WriteLastEntry copies from the ticket view, so the view is reopened on this ticket after
    // each change.
    TdtmPawn::ReopenWithParameter(Pawn->tblPawnView, "ptnum", number);
    Tickets.WriteLastEntry(key);
    EXPECT_EQ(LastEntry(), shop + "|" + name + "|0042|10:30|TRADE|2026-05-06");
    // The last-entry query shows the new name, so it was read again after the write.
    EXPECT_EQ(Pawn->qryPawnUser.FieldByName("BBUSINESS")->AsString().trimmed(), name);
    EXPECT_EQ(Locks(), 0);

    // With every field null, the shop and name are written empty, and the other fields keep their
    // earlier values.
    Site.Db().ExecSQL("UPDATE PAWN_FRM SET BORSKBID = NULL, BBUSINESS = NULL, CONTROLNO = NULL, "
                      "TRANSTIME = NULL, TRANSTYPE = NULL, TRANSDATE = NULL WHERE PAWNTICKNO = :n",
                      {number});
    TdtmPawn::ReopenWithParameter(Pawn->tblPawnView, "ptnum", number);
    Tickets.WriteLastEntry(key);
    EXPECT_EQ(LastEntry(), "||0042|10:30|TRADE|2026-05-06");
    EXPECT_TRUE(Pawn->qryPawnUser.FieldByName("BBUSINESS")->AsString().trimmed().isEmpty());
    EXPECT_EQ(Locks(), 0);
    EXPECT_TRUE(Asked.isEmpty());
}

TEST_F(TicketRules, DeleteAsksTwiceTakesTheItemsAndLeavesTheHits) {
    // Hits are keyed by PAWNREPNO, so the lowest-numbered hit report gives a ticket that has hits.
    const QString number = QueryScalar(Site.Db(), "SELECT MIN(PAWNREPNO) FROM PAWN_HIT").toString();
    const int hits = Count("PAWN_HIT", "PAWNREPNO", number);
    ASSERT_GT(Count("PAWN_PRP", "PAWNTICKNO", number), 0);
    // Yes to the first question and No to the second stops the delete, and the method returns
    // false.
    Answers = {true, false};
    EXPECT_FALSE(Tickets.DeletePawnTicket(number));
    EXPECT_EQ(Count("PAWN_FRM", "PAWNTICKNO", number), 1);
    EXPECT_EQ(Asked, (QStringList{"ARE YOU SURE YOU WANT TO DELETE RECORD " + number,
                                  "RECORD " + number + " WILL BE DELETED"}));

    // With both questions answered Yes, the ticket and its PAWN_PRP items go, while its PAWN_HIT
    // rows stay at their earlier count.
    Answers = {true, true};
    EXPECT_TRUE(Tickets.DeletePawnTicket(number));
    EXPECT_EQ(Count("PAWN_FRM", "PAWNTICKNO", number), 0);
    EXPECT_EQ(Count("PAWN_PRP", "PAWNTICKNO", number), 0);
    EXPECT_EQ(Count("PAWN_HIT", "PAWNREPNO", number), hits);
    // The locks taken for the delete are given back.
    EXPECT_EQ(Locks(), 0);
}

TEST_F(TicketRules, DeleteStopsAtARowHeldByAnotherProgram) {
    const QString number =
        QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_PRP").toString();
    const QString item = QueryScalar(Site.Db(),
                                     "SELECT MIN(UNIQUEKEY) FROM PAWN_PRP WHERE "
                                     "PAWNTICKNO = :n",
                                     {number})
                             .toString();
    QProcess holder;
    // An outside process locks one item of the ticket, and announces "LOCKED" on its output once
    // it holds the lock.
    holder.start(LOCK_HOLDER_PATH, {Site.ConnectString(), "PAWN_PRP", item});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAllStandardOutput().contains("LOCKED"));
    Answers = {true, true};
    // The error names the holding program, and neither the ticket nor its items are removed.
    const QString error = ErrorOf([&] { Tickets.DeletePawnTicket(number); });
    EXPECT_TRUE(error.contains("lock_holder")) << error.toStdString();
    EXPECT_EQ(Count("PAWN_FRM", "PAWNTICKNO", number), 1);
    EXPECT_GT(Count("PAWN_PRP", "PAWNTICKNO", number), 0);
    // The holder's input is closed and the test waits up to ten seconds for it to exit.
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

// A delete whose later statement fails undoes the earlier ones: the ticket keeps its items and
// attachments, the error is raised, and the locks are given back.
TEST_F(TicketRules, DeleteThatFailsHalfWayLeavesTheTicketWhole) {
    const QString number =
        QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_PRP").toString();
    // An attachment makes all three tables hold rows for the ticket, so a rollback can be seen in
    // each.
    Site.Db().ExecSQL("INSERT INTO PawnAttachments (UniqueKey, PAWNTICKNO, Description) "
                      "VALUES (:k, :n, 'RECEIPT')",
                      {NewUniqueKey(), number});
    const auto count = [&](const char* ATable) { return Count(ATable, "PAWNTICKNO", number); };
    const int items = count("PAWN_PRP");
    ASSERT_GT(items, 0);
    // SQLite triggers abort with RAISE(ABORT, ...), while PostgreSQL triggers need a plpgsql
    // function that raises.
    const bool sqlite = Site.Engine() == TVqEngine::SQLite;
    if (!sqlite)
        Site.Db().ExecNative("CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql "
                             "AS $$BEGIN RAISE EXCEPTION 'deletes refused'; END$$");
    // The table whose delete fails; the items go first, so they are deleted by then.
    for (const QString table : {"PAWN_FRM", "PawnAttachments"}) {
        SCOPED_TRACE(table.toStdString());
        Site.Db().ExecNative(sqlite ? "CREATE TRIGGER keep_rows BEFORE DELETE ON " + table +
                                          " BEGIN SELECT RAISE(ABORT, 'deletes refused'); END"
                                    : "CREATE TRIGGER keep_rows BEFORE DELETE ON " + table +
                                          " FOR EACH ROW EXECUTE FUNCTION refuse_delete()");
        Answers = {true, true};
        const QString error = ErrorOf([&] { Tickets.DeletePawnTicket(number); });
        EXPECT_TRUE(error.contains("deletes refused")) << error.toStdString();
        EXPECT_EQ(count("PAWN_FRM"), 1);
        EXPECT_EQ(count("PAWN_PRP"), items);
        // The attachment is still there, whichever table refused its delete.
        EXPECT_EQ(count("PawnAttachments"), 1);
        EXPECT_EQ(Locks(), 0);
        // PostgreSQL needs the table name to drop a trigger, and SQLite does not.
        Site.Db().ExecNative(sqlite ? QStringLiteral("DROP TRIGGER keep_rows")
                                    : "DROP TRIGGER keep_rows ON " + table);
    }
    // With nothing in the way the same ticket goes, all of it.
    Answers = {true, true};
    // With both triggers gone, the same ticket now deletes fully, which shows the earlier failures
    // left it complete.
    EXPECT_TRUE(Tickets.DeletePawnTicket(number));
    EXPECT_EQ(count("PAWN_FRM") + count("PAWN_PRP") + count("PawnAttachments"), 0);
}
} // namespace
