/*
 * Fills a database with demonstration rows for a pawn-ticket program: users and their access,
 * persons, shops and their import registrations, offense reports with stolen property, and pawn
 * tickets with items and hits against that property. TGenerator takes nearly every value from one
 * seeded random stream in a fixed order, so the order of its steps and draws decides the rows.
 * Later steps use the persons, shops and stolen items that earlier steps keep in memory.
 * GenerateDemoData rejects a negative ticket count and runs the generation in one transaction. For
 * large loads it also drops the indexes of the big tables before the load and rebuilds them after
 * it.
 */
#include "DemoData.h"

#include "VqBulkInsert.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqSchema.h"
#include "VqUniqueID.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <random>

namespace {
const char* const LastNames[] = {
    "SMITH",     "JOHNSON",  "WILLIAMS",  "BROWN",   "JONES",    "GARCIA",   "MILLER",   "DAVIS",
    "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",   "GONZALEZ", "WILSON",   "ANDERSON", "THOMAS",
    "TAYLOR",    "MOORE",    "JACKSON",   "MARTIN",  "LEE",      "PEREZ",    "THOMPSON", "WHITE",
    "HARRIS",    "SANCHEZ",  "CLARK",     "RAMIREZ", "LEWIS",    "ROBINSON", "WALKER",   "YOUNG",
    "ALLEN",     "KING",     "WRIGHT",    "SCOTT",   "TORRES",   "NGUYEN",   "HILL",     "FLORES",
    "GREEN",     "ADAMS",    "NELSON",    "BAKER",   "HALL",     "RIVERA",   "CAMPBELL", "MITCHELL",
    "CARTER",    "ROBERTS",  "SMYTHE",    "ASHCRAFT"};
const char* const FirstNames[] = {"JAMES",   "MARY",  "ROBERT", "PATRICIA",  "JOHN",    "JENNIFER",
                                  "MICHAEL", "LINDA", "DAVID",  "ELIZABETH", "WILLIAM", "BARBARA",
                                  "RICHARD", "SUSAN", "JOSEPH", "JESSICA",   "THOMAS",  "SARAH",
                                  "CHARLES", "KAREN", "DANIEL", "NANCY",     "MATTHEW", "LISA"};
// The number of names sets the number of shops, and each name's position (even or odd) decides how
// registerShops registers that shop.
const char* const Shops[] = {"FIRST STREET PAWN",    "GOLD AND SILVER EXCHANGE",
                             "RIVERSIDE LOAN",       "NORTHGATE PAWN & JEWELRY",
                             "CASH CONNECTION",      "DOWNTOWN TRADING POST",
                             "EASTSIDE PAWN",        "LUCKY DOLLAR PAWN",
                             "MAIN STREET BUY SELL", "SOUTH END LOANS",
                             "VALLEY PAWN SHOP",     "WEST HILLS TRADERS"};
// Towns of the shops, each with its state, the start of its zip codes and its area code.
const struct Town {
    const char* City;
    const char* State;
    // Three digits; shops add two random digits to make a five-digit zip.
    const char* Zip;
    const char* AreaCode;
} Towns[] = {{"SPRINGFIELD", "IL", "627", "217"},
             {"RIVERTON", "WY", "825", "307"},
             {"LAKEWOOD", "CO", "802", "303"},
             {"FAIRVIEW", "TN", "370", "615"}};
const char* const Streets[] = {"MAIN ST",  "OAK AVE",  "FIRST ST",  "MARKET ST",
                               "RIVER RD", "BROADWAY", "PARK BLVD", "HIGHLAND AVE"};
// Repeated entries weight the draw: PAWN is picked three times in seven.
const char* const TransactionTypes[] = {"PAWN", "PAWN", "PAWN", "BUY", "SELL", "TRADE", "LOAN"};
// Weighted the same way: W three times in eight, B two in eight.
const char* const Races[] = {"W", "W", "W", "B", "B", "A", "I", "U"};

// Descriptions and Brands have exactly four entries each, matching the pick(4) calls that index
// them.
struct Article {
    const char* Type; // property type description
    const char* Code; // item category code; G marks a gun
    const char* Descriptions[4];
    const char* Brands[4];
};

// Type is also looked up, upper-cased, among the CfgPropertyType descriptions to give each ticket
// item its property type key.
const Article Articles[] = {
    {"JEWELRY",
     "J",
     {"GOLD RING", "SILVER NECKLACE", "DIAMOND EARRINGS", "GOLD BRACELET"},
     {"KAY", "ZALES", "TIFFANY", "GENERIC"}},
    {"ELECTRONICS",
     "E",
     {"LAPTOP COMPUTER", "TABLET", "SPEAKER", "DRONE"},
     {"DELL", "APPLE", "SAMSUNG", "SONY"}},
    {"TOOLS",
     "T",
     {"CORDLESS DRILL", "CIRCULAR SAW", "IMPACT DRIVER", "TOOL SET"},
     {"DEWALT", "MILWAUKEE", "MAKITA", "CRAFTSMAN"}},
    {"MUSICAL INSTRUMENTS",
     "M",
     {"ELECTRIC GUITAR", "ACOUSTIC GUITAR", "KEYBOARD", "AMPLIFIER"},
     {"FENDER", "GIBSON", "YAMAHA", "MARSHALL"}},
    {"CAMERAS",
     "C",
     {"DIGITAL CAMERA", "CAMERA LENS", "VIDEO CAMERA", "ACTION CAMERA"},
     {"CANON", "NIKON", "SONY", "GOPRO"}},
    {"HANDGUN",
     "G",
     {"SEMI-AUTO PISTOL", "REVOLVER", "PISTOL", "DERRINGER"},
     {"GLOCK", "SMITH & WESSON", "RUGER", "SIG SAUER"}},
    {"RIFLE",
     "G",
     {"BOLT ACTION RIFLE", "LEVER ACTION RIFLE", "SEMI-AUTO RIFLE", "RIFLE"},
     {"REMINGTON", "WINCHESTER", "RUGER", "SAVAGE"}},
    {"SHOTGUN",
     "G",
     {"PUMP SHOTGUN", "DOUBLE BARREL SHOTGUN", "SEMI-AUTO SHOTGUN", "SHOTGUN"},
     {"MOSSBERG", "REMINGTON", "BENELLI", "BROWNING"}},
};

// Offense reports: what was reported, and how the property was taken.
const struct Offense {
    const char* Kind;
    const char* Entry;
} Offenses[] = {
    {"a residential burglary",
     "The victim returned home to find the rear door forced and the bedrooms searched."},
    {"a burglary of a vehicle",
     "The vehicle had been parked in the driveway overnight; the passenger window was broken."},
    {"a theft from a storage unit",
     "The lock of the storage unit had been cut and replaced with another one."},
    {"a burglary of a detached garage",
     "The side door of the garage was pried open; tool marks were found on the frame."},
    {"a theft from a construction site",
     "The job-site trailer was entered over the weekend; the padlock hasp had been cut."}};
// Entries of an investigator's follow-up log.
const char* const FollowUps[] = {
    "Checked the pawn records for the listed serial numbers; no match so far.",
    "Spoke with the victim by phone; no further property has been found missing.",
    "Canvassed the neighbors; one recalled a dark pickup truck in the area that night.",
    "Reviewed the video of a nearby business; the footage was too dark to identify anyone.",
    "Entered the serial numbers of the property into the state stolen-property file.",
    "The victim brought receipts and photographs of two of the items."};

// Hits take these in turn; 108003 is the one status never given the archive mark.
constexpr int HitStatuses[] = {108001, 108002, 108003, 108004};
// At or above this many tickets, GenerateDemoData drops and rebuilds the indexes of the big tables
// around the load.
constexpr int BulkLoadTickets = 20000;
// Demo persons and shops were first entered over this many years, this one included.
constexpr int IndexYears = 3;

// Makes all demo rows in one call of Run. It holds the database by reference and a copy of the
// options, and it seeds its main random stream from the options' seed, so the same seed gives the
// same draws in the same order.
class TGenerator {
public:
    TGenerator(TVqSQLDatabase& ADatabase, const TDemoOptions& AOptions)
        : FDb(ADatabase), FOptions(AOptions), FRandom(AOptions.Seed) {}

    // The order is required. tickets picks from the persons, shops and stolen property kept by the
    // earlier steps. continueCounters writes the counters that indexNumber recorded while persons
    // and shops ran. FToday must be set before any step runs.
    void Run() {
        // Dates count back from a fixed day per run, so the same seed gives the same rows
        // on the same day.
        FToday = QDate::currentDate();
        users();
        persons();
        shops();
        offenses();
        tickets();
        continueCounters();
    }

private:
    // Returns a uniform integer from 0 to ACount - 1; ACount must be at least 1 for the range to
    // be valid.
    static int pick(std::mt19937_64& ARandom, int ACount) {
        return std::uniform_int_distribution<int>(0, ACount - 1)(ARandom);
    }
    int pick(int ACount) { return pick(FRandom, ACount); }
    // True with probability AProbability, judged against a uniform draw in [0, 1).
    bool chance(double AProbability) {
        return std::uniform_real_distribution<double>(0, 1)(FRandom) < AProbability;
    }
    // Builds a row key from two 64-bit draws. Each is written as 16 zero-padded hex digits, so a
    // draw of 0xAB gives 00000000000000AB. The 32 upper-case hex digits then go to HexToBase64Key.
    QString key() {
        QString hex;
        for (int i = 0; i < 2; ++i)
            hex += QString::number(quint64(FRandom()), 16).rightJustified(16, QLatin1Char('0'));
        return HexToBase64Key(hex.toUpper());
    }
    // Each digit is drawn on its own, so leading zeros are kept: four digits can be "0427".
    static QString digits(std::mt19937_64& ARandom, int ACount) {
        QString s;
        for (int i = 0; i < ACount; ++i)
            s += QChar(u'0' + pick(ARandom, 10));
        return s;
    }
    QString digits(int ACount) { return digits(FRandom, ACount); }
    // An HH:MM time from 08:00 to 19:59: the hour is 8 plus 0 to 11, and both parts are padded to
    // two digits.
    QString time() {
        return QStringLiteral("%1:%2")
            .arg(8 + pick(12), 2, 10, QLatin1Char('0'))
            .arg(pick(60), 2, 10, QLatin1Char('0'));
    }
    // Midnight of the day ADaysBack days before FToday.
    QDateTime day(int ADaysBack) { return QDateTime(FToday.addDays(-ADaysBack), QTime(0, 0)); }

    // The number the site's counter of AType would have given the entry AIndex (from 0):
    // entries are spread over this year and the two before, so a year's six-digit sequence
    // lasts for the largest demo sites, and this year's counter then goes on after them.
    QString indexNumber(const char* AType, int AIndex) {
        // Index 0 falls in this year, 1 in the year before and 2 in the year before that, then the
        // years repeat. The sequence rises by one every third index, so index 7 gets sequence 3 of
        // the year before.
        const int year = FToday.year() - AIndex % IndexYears;
        const int sequence = AIndex / IndexYears + 1;
        // Only this year's sequences are recorded; indexes rise, so the last one stored is the
        // highest.
        if (year == FToday.year())
            FThisYearsLast[QLatin1String(AType)] = sequence;
        // Agency, two-digit year, type and six-digit sequence; type MNI with sequence 12 gives the
        // agency, the year, then MNI000012.
        return FOptions.AgencyAbbrev + QString::number(year % 100).rightJustified(2, u'0') +
               QLatin1String(AType) + QString::number(sequence).rightJustified(6, u'0');
    }

    // Moves each recorded counter of this agency and year to one past the last demo sequence. The
    // UPDATE changes only counter rows that already exist.
    void continueCounters() {
        for (auto it = FThisYearsLast.cbegin(); it != FThisYearsLast.cend(); ++it)
            FDb.ExecSQL(QStringLiteral("UPDATE CfgNextNumber SET NextNumber = :n WHERE TYPE = :t "
                                       "AND AGENCY = :a AND YEAR = :y AND ServerKey = ''"),
                        {it.value() + 1, it.key(), FOptions.AgencyAbbrev, FToday.year()});
    }

    // Adds two employees, each with a user. DEMO1 is the desktop user and signs in through
    // Windows. DEMO_LA has a password hash and no Windows name.
    void users() {
        // Upper-cased and cut to 15 characters; it serves as DEMO1's last name, full name and user
        // name.
        const QString os = FOptions.OsUserName.toUpper().left(15);
        TVqBulkInsert emp(
            FDb, "EmpMast",
            {"UNIQUEKEY", "PERNO", "LNAME", "FNAME", "NAME", "AGENCY", "PrimaryAgency"});
        TVqBulkInsert users(FDb, "Users",
                            {"UniqueKey", "UserName", "PerNo", "WindowsUserName",
                             "UseWindowsAuthentication", "EncryptedPassword", "PwdLastChanged",
                             "PwdChangeNow"});
        const QDateTime now = QDateTime::currentDateTime();
        emp.Add({key(), "DEMO1", os, "", os, FOptions.AgencyAbbrev, FOptions.AgencyAbbrev});
        users.Add({key(), os, "DEMO1", FOptions.OsUserName, 1, QVariant(), now, 0});
        emp.Add({key(), "DEMO2", "LIMITED", "DEMO", "LIMITED, DEMO", FOptions.AgencyAbbrev,
                 FOptions.AgencyAbbrev});
        users.Add({key(), "DEMO_LA", "DEMO2", QVariant(), 0, FOptions.LimitedPasswordHash, now, 0});
        emp.Flush();
        users.Flush();
        // The desktop user has every level of the catalogue; DEMO_LA only runs the program.
        QSqlQuery q = FDb.RunSql("SELECT DISTINCT SUITE, MODULE, SECTION FROM UAMODULES");
        TVqBulkInsert access(FDb, "ACCESSv4",
                             {"UNIQUEKEY", "PERNO", "SUITE", "MODULE", "SECTION", "LEVEL"});
        // One full-access row for each distinct suite, module and section in the catalogue.
        while (q.next())
            access.Add({key(), "DEMO1", q.value(0), q.value(1), q.value(2), "FA"});
        access.Add({key(), "DEMO2", "RMS", "PAWN", "RUN", "LA"});
        access.Flush();
    }

    void persons() {
        TVqBulkInsert mni(
            FDb, "MNI",
            {"UniqueKey", "ORSKID", "LNAME", "FNAME", "MNAME", "DOB", "RACE", "SEX", "I_REGSXPR"});
        // At least 50 persons, or one per four tickets if that is more: 1000 tickets give 250.
        const int count = std::max(50, FOptions.Tickets / 4);
        for (int i = 0; i < count; ++i) {
            // Birth dates run from 16 years back to about 71 years back: 16 years of days plus up
            // to 55 more years.
            Person p{indexNumber("MNI", i),
                     QLatin1String(LastNames[pick(std::size(LastNames))]),
                     QLatin1String(FirstNames[pick(std::size(FirstNames))]),
                     QString(QChar(u'A' + pick(26))),
                     day(365 * 16 + pick(365 * 55)),
                     QLatin1String(Races[pick(std::size(Races))]),
                     chance(0.5) ? "M" : "F"};
            // The last column is set for about one person in fifty.
            mni.Add({key(), p.Number, p.Last, p.First, p.Middle, p.Born, p.Race, p.Sex,
                     int(chance(0.02))});
            // Kept so that tickets can pick their customers from them.
            FPersons.append(p);
        }
        mni.Flush();
    }

    void shops() {
        TVqBulkInsert mbi(
            FDb, "MBI",
            {"UniqueKey", "ORSKBID", "BUSINESS", "ADDRESS", "CITY", "STATE", "ZIP", "PHONE"});
        // The addresses come from a stream of their own, so that the rows made after the shops
        // stay what the seed gave them without addresses.
        std::mt19937_64 places(FOptions.Seed);
        // One shop per name in Shops, in list order, so the shop numbers follow the list.
        for (int i = 0; i < int(std::size(Shops)); ++i) {
            FShops.append({indexNumber("MBI", i), QLatin1String(Shops[i])});
            const Town& town = Towns[pick(places, std::size(Towns))];
            const QString address =
                QStringLiteral("%1 %2")
                    .arg(100 + pick(places, 9900))
                    .arg(QLatin1String(Streets[pick(places, std::size(Streets))]));
            const QString exchange = digits(places, 3);
            const QString phone =
                QStringLiteral("(%1) %2-%3")
                    .arg(QLatin1String(town.AreaCode), exchange, digits(places, 4));
            // The zip is the town's three-digit start plus two random digits, and the phone number
            // uses the town's area code.
            mbi.Add({key(), FShops.last().Number, FShops.last().Name, address,
                     QLatin1String(town.City), QLatin1String(town.State),
                     QLatin1String(town.Zip) + digits(places, 2), phone});
        }
        mbi.Flush();
        // Needs the shops in FShops, and the site must already have both import formats.
        registerShops();
    }

    // Even shops send single-shop files, odd ones appear as stores in multi-shop files; the
    // first shop does both.
    void registerShops() {
        // Both lookups run before any row is added, so a missing format throws before anything is
        // registered.
        const QString pawnMaster = formatKey("PawnMaster");
        const QString leadsOnline = formatKey("Leads Online");
        TVqBulkInsert registrations(
            FDb, "IMPCFGBUSINESS",
            {"UNIQUEKEY", "MBINO", "BUSINESSNAME", "FKFormat", "StoreId", "StoreName"});
        for (int i = 0; i < FShops.size(); ++i) {
            const Shop& shop = FShops[i];
            if (i % 2 == 0)
                registrations.Add(
                    {key(), shop.Number, shop.Name.left(30), pawnMaster, QVariant(), QVariant()});
            // The second registration cuts the name to 30 characters for BUSINESSNAME but keeps
            // the full name as StoreName. Its StoreId is 1001 plus the index, so index 3 gives
            // 1004.
            if (i % 2 == 1 || i == 0)
                registrations.Add({key(), shop.Number, shop.Name.left(30), leadsOnline,
                                   QStringLiteral("%1").arg(1001 + i), shop.Name});
        }
        registrations.Flush();
    }

    // Returns the key of the import format with this description. A missing row gives a null
    // value, and the EVqError it throws ends the whole generation.
    QString formatKey(const char* ADescription) {
        const QVariant k = QueryScalar(
            FDb,
            QStringLiteral("SELECT UniqueKey FROM ImpCfgFormat WHERE ExportingDescription = :d"),
            {QLatin1String(ADescription)});
        if (k.isNull())
            throw EVqError(QStringLiteral("The site has no import format \"%1\".")
                               .arg(QLatin1String(ADescription)));
        return k.toString();
    }

    // Offense reports with stolen property that hits can point to, each with its narrative.
    void offenses() {
        TVqBulkInsert reports(FDb, "OFFENSE",
                              {"UNIQUEKEY", "REPORTNO", "AGENCY", "REPORTDATE", "REPORTTIME",
                               "OCCURDATE", "OCCURTIME", "NARRATIVE"});
        TVqBulkInsert property(
            FDb, "OFFPROP",
            {"UNIQUEKEY", "REPORTNO", "DESCRIPT", "SERNO", "OAN", "BRAND", "MODELNO", "VALUE"});
        // The narratives and owner-applied numbers come from a stream of their own, so that
        // the rows made after the reports stay what the seed gave them without them.
        std::mt19937_64 accounts(FOptions.Seed + 1);
        // At least 10 reports, or one per 50 tickets if that is more.
        const int count = std::max(10, FOptions.Tickets / 50);
        for (int i = 0; i < count; ++i) {
            // Report numbers are the current two-digit year, a dash and a six-digit order number,
            // so the third report is yy-000003.
            const QString number = QStringLiteral("%1-%2")
                                       .arg(FToday.year() % 100)
                                       .arg(i + 1, 6, 10, QLatin1Char('0'));
            // Reported up to three years back; the offense is dated the day before the report.
            const QDateTime reported = day(pick(3 * 365));
            const QString reportKey = key();
            const QString reportedAt = time();
            const QString occurredAt = time();
            QStringList taken;
            for (int k = 0; k < 1 + pick(3); ++k) {
                const Article& a = Articles[pick(std::size(Articles))];
                // Each stolen item is kept so that ticket hits can point at its report and its
                // key.
                FStolen.append({key(), number, QLatin1String(a.Descriptions[pick(4)])});
                const QString serial = digits(10);
                const QString brand = QLatin1String(a.Brands[pick(4)]);
                const QString model = digits(6);
                // A whole-dollar value from 50 to 2049.
                const double value = 50.0 + pick(2000);
                // Some owners engrave their driver's license number.
                const QVariant oan = pick(accounts, 4) == 0
                                         ? QVariant(QStringLiteral("DL") + digits(accounts, 8))
                                         : QVariant();
                property.Add({FStolen.last().Key, number, FStolen.last().Description, serial, oan,
                              brand, model, value});
                // One narrative line per item, with the value shown to two decimals, such as
                // $1234.00.
                taken.append(QStringLiteral("- %1 %2, model %3, serial %4, valued at $%5")
                                 .arg(brand, FStolen.last().Description, model, serial)
                                 .arg(value, 0, 'f', 2));
            }
            // The narrative draws only from the accounts stream, so how long it is and whether it
            // has follow-ups do not change what the main stream gives later.
            reports.Add({reportKey, number, FOptions.AgencyAbbrev, reported, reportedAt,
                         reported.addDays(-1), occurredAt,
                         narrative(accounts, number, reported.addDays(-1), occurredAt, taken)});
        }
        reports.Flush();
        property.Flush();
    }

    // The officer's account: what happened and what was taken. One report in five of those old
    // enough has an investigator's follow-up log, long enough to go on over a second page.
    QString narrative(std::mt19937_64& ARandom, const QString& ANumber, const QDateTime& AOccurred,
                      const QString& AAt, const QStringList& ATaken) {
        const Offense& offense = Offenses[pick(ARandom, std::size(Offenses))];
        // Multi-argument arg fills each placeholder by its number, not by where it appears: %3
        // gets the offense kind and %4 its entry, although they come after the date and time.
        QString text =
            QStringLiteral("The victim reported %3 that occurred on %1 at about %2. %4 The "
                           "following property was taken:\n%5\nNo suspect is known at this time. "
                           "The victim was given report number %6 and asked to call with any "
                           "further losses.")
                .arg(AOccurred.toString(QStringLiteral("MM/dd/yyyy")), AAt,
                     QLatin1String(offense.Kind), QLatin1String(offense.Entry),
                     ATaken.join(QLatin1Char('\n')), ANumber);
        // Follow-up entries come every two days, with at most 64 of them.
        constexpr int FollowUpDays = 2;
        constexpr int MostFollowUps = 64;
        // The one-in-five draw always happens first, so the stream moves the same way whatever the
        // date. A log also needs the offense to be more than 2 * (64 + 1) = 130 days old, so even
        // its last entry, 128 days after the offense, falls before today.
        if (pick(ARandom, 5) == 0 &&
            AOccurred.date().daysTo(FToday) > FollowUpDays * (MostFollowUps + 1)) {
            text += QStringLiteral("\n\nFollow-up:");
            // From 45 to 64 entries: 64 minus a draw of 0 to 19.
            for (int entry = 0, entries = MostFollowUps - pick(ARandom, 20); entry < entries;
                 ++entry) {
                const QDate on = AOccurred.date().addDays(FollowUpDays * (entry + 1));
                text += QStringLiteral("\n%1: %2")
                            .arg(on.toString(QStringLiteral("MM/dd/yyyy")),
                                 QLatin1String(FollowUps[pick(ARandom, std::size(FollowUps))]));
            }
        }
        return text;
    }

    // Each ticket gets a date up to three years back, a person and a shop from the earlier steps,
    // and one to five items; some items get hits against stolen property.
    void tickets() {
        QHash<QString, QString> typeKeys;
        // Property type keys are stored by upper-cased description; an article type not in the
        // table gets a null QString.
        QSqlQuery q = FDb.RunSql("SELECT Description, UniqueKey FROM CfgPropertyType");
        while (q.next())
            typeKeys.insert(q.value(0).toString().toUpper(), q.value(1).toString());
        TVqBulkInsert frm(FDb, "PAWN_FRM",
                          {"PAWNTICKNO", "BORSKBID", "BBUSINESS", "CONTROLNO", "TRANSDATE",
                           "TRANSTIME", "TRANSTYPE", "ORSKID", "LNAME", "FNAME", "MNAME", "DOB",
                           "RACE", "SEX", "ENTERD", "ENTERT", "ENTERBY", "UNIQUEKEY"});
        TVqBulkInsert prp(FDb, "PAWN_PRP",
                          {"PAWNTICKNO", "TRANSDATE", "TRANSTIME", "CODE", "UCRSTATUS", "ARTICLE",
                           "DESCRIPT", "SERNO", "OAN", "MODELNO", "BRAND", "VALUE", "UNIQUEKEY",
                           "HOLDFLAG", "FK_PropertyType"});
        TVqBulkInsert hits(FDb, "PAWN_HIT",
                           {"UNIQUEKEY", "PAWNREPNO", "PROPERTYKEY", "REPORTNO", "OFFPROPKEY",
                            "DATE", "TIME", "DESCRIPT", "HITTEXT", "HITSTATUS", "ARCHIVE"});
        // Ticket numbers restart at 1 in each year that the random dates fall in.
        QHash<int, int> sequence; // per year
        const QString enteredBy = FOptions.OsUserName.toUpper().left(10);
        for (int t = 0; t < FOptions.Tickets; ++t) {
            const QDateTime date = day(pick(3 * 365));
            const int year = date.date().year();
            // The fifth ticket dated in year yy reads agency, yy, PWN000005; numbers follow the
            // order of the draws, not the order of the dates.
            const QString number = QStringLiteral("%1%2PWN%3")
                                       .arg(FOptions.AgencyAbbrev)
                                       .arg(year % 100, 2, 10, QLatin1Char('0'))
                                       .arg(++sequence[year], 6, 10, QLatin1Char('0'));
            // There is always someone to pick: persons makes at least 50, and shops makes one per
            // entry of Shops.
            const Person& p = FPersons[pick(FPersons.size())];
            const Shop& s = FShops[pick(FShops.size())];
            const QString at = time();
            // Shops write their control numbers in digits.
            frm.Add({number, s.Number, s.Name, digits(7), date, at,
                     QLatin1String(TransactionTypes[pick(std::size(TransactionTypes))]), p.Number,
                     p.Last, p.First, p.Middle, p.Born, p.Race, p.Sex, date.addDays(pick(3)),
                     time(), enteredBy, key()});
            // The item count is drawn once, when the loop starts, as 1 to 5.
            for (int i = 0, items = 1 + pick(5); i < items; ++i) {
                const Article& a = Articles[pick(std::size(Articles))];
                const bool gun = QLatin1String(a.Code) == u"G";
                const QString itemKey = key();
                const QString description = QLatin1String(a.Descriptions[pick(4)]);
                // Only guns can be put on hold, about one in ten; an owner-applied number appears
                // on about one item in ten.
                prp.Add({number, date, at, QLatin1String(a.Code), "S", QLatin1String(a.Type),
                         description, digits(10), chance(0.1) ? QVariant(digits(8)) : QVariant(),
                         digits(6), QLatin1String(a.Brands[pick(4)]), 10.0 + pick(1500), itemKey,
                         int(gun && chance(0.1)), typeKeys.value(QLatin1String(a.Type))});
                // The first items all hit and statuses take turns, so even a small site
                // shows every status.
                if (hits.Count() < qint64(std::size(HitStatuses)) || chance(0.02)) {
                    // FStolen is never empty here, because offenses makes at least 10 reports and
                    // the item loop always runs once for each.
                    const Stolen& st = FStolen[pick(FStolen.size())];
                    // The number of hits added so far picks the status, so the first four hits get
                    // the four statuses in order.
                    const int status = HitStatuses[hits.Count() % std::size(HitStatuses)];
                    hits.Add(
                        {key(), number, itemKey, st.Report, st.Key, date.addDays(1 + pick(5)),
                         time(),
                         QStringLiteral("%1 matches stolen %2").arg(description, st.Description),
                         QStringLiteral("Pawned item %1 on ticket %2 matches property of "
                                        "report %3.")
                             .arg(description, number, st.Report),
                         status, status != 108003 && chance(0.2) ? QVariant("X") : QVariant()});
                }
            }
        }
        // sequence.value gives 0 for a year with no tickets, so this year's counter then becomes
        // 1.
        frm.Flush();
        prp.Flush();
        hits.Flush();
        // New tickets this year continue after the demonstration's numbers.
        FDb.ExecSQL("UPDATE CfgNextNumber SET NextNumber = :n WHERE TYPE = 'PWN' AND AGENCY = :a "
                    "AND YEAR = :y",
                    {sequence.value(FToday.year()) + 1, FOptions.AgencyAbbrev, FToday.year()});
        // Counts only ticket, item and hit rows, not users, persons, shops or reports.
        Rows += frm.Count() + prp.Count() + hits.Count();
    }

public:
    qint64 Rows = 0;

private:
    // The person's number and details, copied into every ticket made for them.
    struct Person {
        QString Number, Last, First, Middle;
        QDateTime Born;
        QString Race, Sex;
    };
    struct Shop {
        QString Number, Name;
    };
    struct Stolen {
        QString Key, Report, Description;
    };

    // Held by reference, so the database must outlive the generator.
    TVqSQLDatabase& FDb;
    TDemoOptions FOptions;
    // The main stream. The shops and offenses steps seed side streams from the same seed (offenses
    // from the seed plus one), so the values they add do not change this one.
    std::mt19937_64 FRandom;
    QDate FToday;
    QList<Person> FPersons;
    QList<Shop> FShops;
    QList<Stolen> FStolen;
    QHash<QString, int> FThisYearsLast; // per counter type, the last sequence of this year
};
} // namespace

qint64 GenerateDemoData(TVqSQLDatabase& ADatabase, const TDemoOptions& AOptions) {
    // Checked before anything touches the database.
    if (AOptions.Tickets < 0)
        throw EVqError(QStringLiteral("The number of tickets cannot be negative."));
    // A large load goes faster when the indexes of the big tables are built once at the end.
    QList<const TVqTableDecl*> rebuilt;
    if (AOptions.Tickets >= BulkLoadTickets)
        for (const char* table : {"PAWN_FRM", "PAWN_PRP", "PAWN_HIT", "MNI"})
            rebuilt.append(TVqSchema::Current().FindTable(QLatin1String(table)));
    // The engine's statements for a bulk load run outside the transaction: these before it starts,
    // and their counterparts after the commit.
    if (!rebuilt.isEmpty())
        for (const auto& statement : ADatabase.Traits().StatementsBeforeBulkLoad())
            ADatabase.ExecNative(statement);
    TVqTransaction t(ADatabase);
    // Indexes are dropped, the rows are added and the indexes are recreated within the same
    // transaction.
    for (const auto* table : rebuilt)
        for (const auto& statement : TVqSchema::DropIndexStatements(*table, ADatabase.Engine()))
            ADatabase.ExecNative(statement);
    TGenerator generator(ADatabase, AOptions);
    generator.Run();
    for (const auto* table : rebuilt)
        for (const auto& statement : TVqSchema::CreateIndexStatements(*table, ADatabase.Engine()))
            ADatabase.ExecNative(statement);
    t.Commit();
    if (!rebuilt.isEmpty())
        for (const auto& statement : ADatabase.Traits().StatementsAfterBulkLoad())
            ADatabase.ExecNative(statement);
    return generator.Rows;
}

// DEMO followed by eight zero-padded digits taken from the random_device value modulo 100000000; a
// value ending in 42 gives DEMO00000042.
QString NewLimitedDemoPassword() {
    return QStringLiteral("DEMO%1").arg(std::random_device()() % 100000000, 8, 10,
                                        QLatin1Char('0'));
}
