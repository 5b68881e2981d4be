/*
 * Tests the import's customer, ticket and item routines by running them by name on a prepared
 * routine dataset, setting inputs by parameter name and reading one output back. gtest builds a
 * new fixture for each test, so each test starts from its own seeded site. Every helper funnels
 * into the static Run, which takes a connection so that worker threads can run routines on
 * connections of their own. Number rebuilds the numbers the site's counters hand out, so each
 * expectation is written as a counter type and a sequence. The last test runs customer and ticket
 * together in one transaction per record on four connections at once.
 */
#include "ErrorOf.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqMSAccess.h"
#include "VqRoutines.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {
using TInputs = QList<QPair<QString, QVariant>>;

// The routines are run as the import runs them: by name, inputs set by name on a prepared
// routine dataset.
class ImportRoutines : public testing::Test {
protected:
    // The routine's output AOutput after a run with AInputs.
    QString Run(const char* ARoutine, const TInputs& AInputs, const char* AOutput) {
        return Run(Site.Db(), ARoutine, AInputs, AOutput);
    }
    // Static so that threads can pass their own connection. Inputs are set by name after Prepare,
    // then the routine runs. A null AOutput runs it only for its effects and returns an empty
    // string, which is how the item routine is called.
    static QString Run(TVqSQLDatabase& ADb, const char* ARoutine, const TInputs& AInputs,
                       const char* AOutput) {
        TVqMSStoredProc proc;
        proc.SetConnection(&ADb);
        proc.SetStoredProcName(QLatin1String(ARoutine));
        proc.Prepare();
        for (const auto& [name, value] : AInputs)
            proc.ParamByName(name).SetValue(value);
        proc.ExecProc();
        return AOutput ? proc.ParamByName(QLatin1String(AOutput)).AsString() : QString();
    }
    QString Customer(const TInputs& AInputs) {
        return Run("vqsp_ImportPawnCustomer", AInputs, "MNINO");
    }
    QString Ticket(const TInputs& AInputs) {
        return Run("vqsp_ImportPawnTicket", AInputs, "PAWNNO");
    }
    QVariant Scalar(const QString& ASql, const QVariantList& AValues = {}) {
        return QueryScalar(Site.Db(), ASql, AValues);
    }
    int Count(const char* ATable) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(ATable))).toInt();
    }
    // The number the site's counter of AType gives as its ASequence-th this year.
    static QString Number(const char* AType, int ASequence) {
        return TSeededSite::Agency() +
               QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0') +
               QLatin1String(AType) + QString::number(ASequence).rightJustified(6, u'0');
    }
    // Looks up the property type's key by its exact description, so cases can pass either a key or
    // a description.
    QString PropertyType(const char* ADescription) {
        return Scalar("SELECT UniqueKey FROM CfgPropertyType WHERE Description = :d",
                      {QLatin1String(ADescription)})
            .toString();
    }

    TSeededSite Site;
    // Prepended to most ticket inputs. Its MBINO is the shop the ticket cases reuse as
    // "VPD26MBI000007".
    const TInputs Shop{{"MBINO", "VPD26MBI000007"}, {"MBINAME", "CORNER PAWN"}};
};

TEST_F(ImportRoutines, CustomerIsFoundByAllNamesAndBirthDateOrAddedWithTheNextNumber) {
    const QDate born(1980, 2, 3);
    // Traced: case 2 matches case 1 despite letter case, padding and an afternoon time on the
    // birth date. A later birth date makes person 2, and an empty middle name makes person 3. A
    // null middle name then finds person 3, and JANE is 4. No birth date makes 5, which the repeat
    // finds again, and SMITHERS makes 6.
    const struct {
        const char* Last;
        const char* First;
        const char* Middle;
        QVariant Dob;
        // A sequence repeated from an earlier case means that case must find that person rather
        // than add one.
        int Sequence; // of the person expected: a new one or one added before
    } cases[] = {
        {"SMITH", "JOHN", "A", born, 1},
        {"smith", " John ", "a", QDateTime(born, QTime(13, 0)), 1},
        {"SMITH", "JOHN", "A", born.addDays(1), 2},
        {"SMITH", "JOHN", "", born, 3},
        {"SMITH", "JOHN", nullptr, born, 3},
        {"SMITH", "JANE", "A", born, 4},
        {"SMITH", "JOHN", "A", QVariant(), 5},
        {"SMITH", "JOHN", "A", QVariant(), 5},
        {"SMITHERS", "JOHN", "A", born, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Customer({{"LName", c.Last},
                            {"FName", c.First},
                            {"MName", c.Middle ? QVariant(c.Middle) : QVariant()},
                            {"DOB", c.Dob},
                            {"Race", "W"},
                            {"Sex", "M"}}),
                  Number("MNI", c.Sequence))
            << c.Last << ' ' << c.First << ' ' << (c.Middle ? c.Middle : "(none)") << ' '
            << c.Dob.toString().toStdString();
    // Six distinct sequences were expected, so each person was added exactly once.
    EXPECT_EQ(Count("MNI"), 6);
    // The first person is stored as given, with the birth date at midnight and race and sex side
    // by side.
    EXPECT_EQ(Scalar("SELECT LNAME || '/' || FNAME || '/' || MNAME || '/' || RACE || SEX FROM MNI "
                     "WHERE ORSKID = :n AND DOB = :d",
                     {Number("MNI", 1), QDateTime(born, QTime(0, 0))})
                  .toString(),
              "SMITH/JOHN/A/WM");
    // A blank last name is refused as missing, not stored as a space.
    EXPECT_EQ(ErrorOf([&] {
                  Customer({{"LName", " "}, {"FName", "JOHN"}});
              }),
              "Routine 'vqsp_ImportPawnCustomer': parameter 'LName' is missing.");
    EXPECT_EQ(ErrorOf([&] {
                  // Twenty-five characters against the twenty allowed.
                  Customer({{"LName", "A-NAME-LONGER-THAN-TWENTY"}});
              }),
              "Routine 'vqsp_ImportPawnCustomer': parameter 'LName' is longer than 20 "
              "characters: 'A-NAME-LONGER-THAN-TWENTY'.");
    // The refused calls added nobody.
    EXPECT_EQ(Count("MNI"), 6);
}

TEST_F(ImportRoutines, TicketIsOnePerShopShopNumberAndDayAndCopiesTheCustomer) {
    const QString person = Customer({{"LName", "DOE"}, {"FName", "JANE"}, {"Sex", "F"}});
    const QDate day(2026, 3, 4);
    const TInputs first =
        Shop + TInputs{{"ControlNum", "C100"}, {"TransDate", day}, {"TransTime", "2:05 PM"},
                       {"TransType", "PAWN"},  {"MNINO", person},  {"LName", "IGNORED"}};
    // Taken to the minute, giving a window that the stored entry time must fall in.
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm");
    EXPECT_EQ(Ticket(first), Number("PWN", 1));
    // Same shop, control and day find ticket 1, even with a lower-case control or a 9:00 time on
    // the date. Another shop, another control or the next day each draw a new number: 2, 3 and 4.
    const struct {
        const char* Shop;
        const char* Control;
        QDate Date;
        int Sequence;
    } cases[] = {
        {"VPD26MBI000007", "C100", day, 1},
        {"VPD26MBI000007", "c100", day, 1},
        {"VPD26MBI000008", "C100", day, 2},
        {"VPD26MBI000007", "C101", day, 3},
        {"VPD26MBI000007", "C100", day.addDays(1), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ticket({{"MBINO", c.Shop},
                          {"ControlNum", c.Control},
                          {"TransDate", QDateTime(c.Date, QTime(9, 0))}}),
                  Number("PWN", c.Sequence))
            << c.Shop << ' ' << c.Control << ' ' << c.Date.toString().toStdString();
    // Tickets 1 to 4, one row each.
    EXPECT_EQ(Count("PAWN_FRM"), 4);

    const QString after = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm");
    // The dataset is this test's to free, which happens after the field checks.
    TVqMSQuery* row = Site.Db().CreateDataSet();
    row->SetSQLText("SELECT * FROM PAWN_FRM WHERE PAWNTICKNO = :n");
    row->ParamByName("n").SetValue(Number("PWN", 1));
    row->Open();
    const auto text = [&](const char* AField) {
        return row->FieldByName(QLatin1String(AField))->AsString();
    };
    EXPECT_EQ(text("BORSKBID"), "VPD26MBI000007");
    EXPECT_EQ(text("BBUSINESS"), "CORNER PAWN");
    EXPECT_EQ(text("CONTROLNO"), "C100");
    EXPECT_EQ(row->FieldByName("TRANSDATE")->Value().toDateTime(), QDateTime(day, QTime(0, 0)));
    // "2:05 PM" is kept as 24-hour hours and minutes.
    EXPECT_EQ(text("TRANSTIME"), "14:05");
    EXPECT_EQ(text("TRANSTYPE"), "PAWN");
    EXPECT_EQ(text("ORSKID"), person);
    EXPECT_EQ(text("LNAME") + '/' + text("FNAME") + '/' + text("SEX"), "DOE/JANE/F");
    EXPECT_EQ(row->FieldByName("ENTERD")->Value().toDateTime(),
              QDateTime(QDate::currentDate(), QTime(0, 0)));
    const QString entered = QDate::currentDate().toString("yyyy-MM-dd ") + text("ENTERT");
    EXPECT_TRUE(before <= entered && entered <= after) << entered.toStdString();
    // With no EnterBy input the ticket is marked as entered by IMPORT.
    EXPECT_EQ(text("ENTERBY"), "IMPORT");
    delete row;

    Ticket(Shop + TInputs{{"ControlNum", "C200"}, {"TransDate", day}, {"EnterBy", "jdoe"}});
    // An EnterBy input is stored in upper case.
    EXPECT_EQ(Scalar("SELECT ENTERBY FROM PAWN_FRM WHERE CONTROLNO = 'C200'").toString(), "JDOE");
    // An MNINO that names no person is refused.
    EXPECT_EQ(ErrorOf([&] {
                  Ticket(Shop + TInputs{{"ControlNum", "C300"},
                                        {"TransDate", day},
                                        {"MNINO", "VPD26MNI999999"}});
              }),
              "Routine 'vqsp_ImportPawnTicket': no person has the MNI number 'VPD26MNI999999'.");
    // A ticket cannot be made without TransDate.
    EXPECT_EQ(ErrorOf([&] {
                  Ticket(Shop + TInputs{{"ControlNum", "C300"}});
              }),
              "Routine 'vqsp_ImportPawnTicket': parameter 'TransDate' is missing.");
}

TEST_F(ImportRoutines, TransactionTimeIsKeptAsHoursAndMinutes) {
    const struct {
        QVariant Time;
        const char* Stored; // null: refused
    } cases[] = {
        {"14:05", "14:05"},
        {"9:07", "09:07"},
        {"14:05:59", "14:05"},
        {"2:05 PM", "14:05"},
        {"12:30 am", "00:30"},
        {"0930", "09:30"},
        {QTime(7, 3, 20), "07:03"},
        {QDateTime(QDate(2026, 1, 2), QTime(23, 59)), "23:59"},
        {"", nullptr},
        {"25:99", nullptr},
        {"noon", nullptr},
    };
    // Each case gets its own control number, so no case finds an earlier case's ticket.
    int control = 0;
    for (const auto& c : cases) {
        const QString number = QString::number(++control);
        const QString error = ErrorOf([&] {
            Ticket(Shop + TInputs{{"ControlNum", number},
                                  {"TransDate", QDate(2026, 5, 6)},
                                  {"TransTime", c.Time}});
        });
        // Reads as stored time, slash, row count. For example "14:05/1" is stored, "(none)/1" is a
        // ticket without a time, and "(none)/0" means nothing was made.
        const QString stored =
            Scalar("SELECT COALESCE(MAX(TRANSTIME), '(none)') || '/' || COUNT(*) FROM PAWN_FRM "
                   "WHERE CONTROLNO = :c",
                   {number})
                .toString();
        const QString label = c.Time.toString();
        if (c.Stored) {
            EXPECT_EQ(error, "") << label.toStdString();
            EXPECT_EQ(stored, QLatin1String(c.Stored) + "/1") << label.toStdString();
        } else if (label.isEmpty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(stored, "(none)/1");
        } else {
            // A refused time fails the whole ticket, so no row exists for its control.
            EXPECT_EQ(error, QStringLiteral("Routine 'vqsp_ImportPawnTicket': parameter "
                                            "'TransTime' is not a time of day: '%1'.")
                                 .arg(label));
            EXPECT_EQ(stored, "(none)/0") << label.toStdString();
        }
    }
}

TEST_F(ImportRoutines, ANumberThatCannotBeDrawnFailsTheTicketAndStoresNothing) {
    const struct {
        const char* Break;
        const char* Reason;
    } cases[] = {
        {"UPDATE CfgNextNumber SET NextNumber = 1000000 WHERE TYPE = 'PWN'",
         "All numbers of type 'PWN' for agency 'VPD'"},
        {"DELETE FROM CfgNextNumber WHERE TYPE = 'PWN'", "Number type 'PWN' is not set up."},
    };
    for (const auto& c : cases) {
        // The break stays in place for both runs below.
        Site.Db().ExecSQL(QLatin1String(c.Break));
        // The failure must store nothing whether the routine runs on its own or inside a
        // transaction the caller then rolls back.
        for (const bool inCallersTransaction : {false, true}) {
            if (inCallersTransaction)
                Site.Db().StartTransaction();
            const QString error = ErrorOf([&] {
                Ticket(Shop + TInputs{{"ControlNum", "C1"}, {"TransDate", QDate(2026, 1, 1)}});
            });
            if (inCallersTransaction)
                Site.Db().Rollback();
            EXPECT_TRUE(error.startsWith("Routine 'vqsp_ImportPawnTicket': no PWN number could "
                                         "be drawn: ") &&
                        error.contains(QLatin1String(c.Reason)))
                << error.toStdString();
            EXPECT_EQ(Count("PAWN_FRM"), 0) << c.Break;
        }
    }
}

TEST_F(ImportRoutines, ItemsOfFirearmTypesAreGunsThatThePurgeFinds) {
    // A ticket old enough for its guns to be purged, and one of today.
    const QString old = Ticket(Shop + TInputs{{"ControlNum", "OLD"},
                                              {"TransDate", QDate::currentDate().addDays(-90)},
                                              {"TransTime", "10:15"}});
    const QString today = Ticket(Shop + TInputs{{"ControlNum", "NEW"},
                                                {"TransDate", QDate::currentDate()},
                                                {"TransTime", "11:00"}});
    const struct {
        // Refers to the locals old or today, which outlive the array.
        const QString& Ticket;
        QString Type;
        const char* Article;
        const char* Code;
    } cases[] = {
        {old, PropertyType("HANDGUN"), "HANDGUN", "G"},   {old, "rifle", "RIFLE", "G"},
        {old, PropertyType("JEWELRY"), "JEWELRY", ""},    {old, "", "", ""},
        {today, PropertyType("SHOTGUN"), "SHOTGUN", "G"},
    };
    int serial = 0;
    for (const auto& c : cases) {
        const QString serno = QStringLiteral("SN%1").arg(++serial);
        Run("vqsp_ImportPawnItem",
            {{"PAWNNO", c.Ticket},
             {"FKPropertyType", c.Type},
             {"Brand", "ACME"},
             {"ModelNo", "M1"},
             {"SerNo", serno},
             {"OAN", "O1"},
             {"Descript", "AN ITEM"},
             {"Value", "125.50"}},
            nullptr);
        // Each item copies its ticket's transaction time, 10:15 or 11:00.
        EXPECT_EQ(Scalar("SELECT COALESCE(ARTICLE, '') || '/' || COALESCE(CODE, '') || '/' || "
                         "PAWNTICKNO || '/' || TRANSTIME || '/' || BRAND || MODELNO || OAN || "
                         "DESCRIPT FROM PAWN_PRP WHERE SERNO = :s",
                         {serno})
                      .toString(),
                  QStringLiteral("%1/%2/%3/%4/ACMEM1O1AN ITEM")
                      .arg(c.Article, c.Code, c.Ticket,
                           c.Ticket == old ? QStringLiteral("10:15") : QStringLiteral("11:00")))
            << c.Type.toStdString();
        // The text "125.50" is stored as the number 125.5.
        EXPECT_EQ(Scalar("SELECT VALUE FROM PAWN_PRP WHERE SERNO = :s", {serno}).toDouble(), 125.5);
    }
    // The purge view finds only the old ticket's handgun and rifle.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vwvq_PurgablePawnRecords").toInt(), 2);
    // "rifle" was turned into the RIFLE type's key.
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM PAWN_PRP WHERE FK_PropertyType = :k", {PropertyType("RIFLE")})
            .toInt(),
        1);

    const struct {
        TInputs Inputs;
        QString Error;
    } refusals[] = {
        {{{"PAWNNO", "VPD26PWN999999"}},
         "Routine 'vqsp_ImportPawnItem': there is no pawn ticket 'VPD26PWN999999'."},
        {{{"PAWNNO", old}, {"FKPropertyType", "SPACESHIP"}},
         "Routine 'vqsp_ImportPawnItem': there is no property type 'SPACESHIP'."},
        {{{"PAWNNO", old}, {"Value", "a lot"}},
         "Routine 'vqsp_ImportPawnItem': parameter 'Value' must be a number, not 'a lot'."},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(ErrorOf([&] { Run("vqsp_ImportPawnItem", r.Inputs, nullptr); }), r.Error);
    // Only the five cases made items; the refusals added none.
    EXPECT_EQ(Count("PAWN_PRP"), int(std::size(cases)));
}
// Workstations importing the same records at the same time, each record in a transaction as
// the import runs it, share one person and one ticket per record.
TEST_F(ImportRoutines, WorkstationsImportingTheSameRecordsAtOnceShareOnePersonAndTicket) {
    constexpr int Connections = 4;
    constexpr int Records = 5;
    std::vector<QStringList> persons(Connections), tickets(Connections);
    std::vector<std::thread> workers;
    for (int c = 0; c < Connections; ++c)
        workers.emplace_back([&, c] {
            // Each thread opens its own connection, since one connection is not shared between
            // threads here.
            auto db = Site.Connect();
            for (int r = 0; r < Records; ++r) {
                // Customer and ticket for a record are committed together, one transaction per
                // record.
                TVqTransaction transaction(*db);
                const QString person = Run(*db, "vqsp_ImportPawnCustomer",
                                           {{"LName", "PARALLEL"},
                                            {"FName", QStringLiteral("R%1").arg(r)},
                                            {"DOB", QDate(1990, 1, 1)}},
                                           "MNINO");
                const QString ticket = Run(*db, "vqsp_ImportPawnTicket",
                                           {{"MBINO", "VPD26MBI000007"},
                                            {"ControlNum", QString::number(r)},
                                            {"TransDate", QDate(2026, 2, 1)},
                                            {"MNINO", person}},
                                           "PAWNNO");
                transaction.Commit();
                // Each thread writes only its own slot of the vectors, so the threads never write
                // to the same list.
                persons[c].append(person);
                tickets[c].append(ticket);
            }
        });
    for (auto& w : workers)
        w.join();
    // Every connection must have received the same person and ticket for each record as connection
    // 0.
    for (int c = 1; c < Connections; ++c) {
        EXPECT_EQ(persons[c], persons[0]);
        EXPECT_EQ(tickets[c], tickets[0]);
    }
    EXPECT_EQ(persons[0].size(), Records);
    // Five records give five people and five tickets across all four connections, not one set per
    // connection.
    EXPECT_EQ(Count("MNI"), Records);
    EXPECT_EQ(Count("PAWN_FRM"), Records);
}
} // namespace
