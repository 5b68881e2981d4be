/*
 * Fills a new site's database with its first data: the primary agency and its number counters,
 * choice lists, property types, state and physical-description codes, the access catalogue, an
 * administrator with full access, shared settings, and the pawn import configuration. Constant
 * tables drive each kind of data, and each seed function loops over one table. Every inserted row
 * gets a fresh NewUniqueKey. SeedSite does all of this in one transaction that is committed after
 * the last insert. It refuses a site that already has a primary agency, which is the same row
 * SiteStepDone checks to treat first data as done.
 */
#include "SiteSeed.h"

#include "VqImportSeed.h"
#include "VqSQLDatabase.h"
#include "VqUniqueID.h"

#include <QDate>
#include <QDateTime>
#include <span>

namespace {
// The counter types numbers are drawn from: pawn tickets (the ticket windows), and the persons
// and businesses that the name-index and business-index link libraries add.
constexpr const char* NumberTypes[] = {"PWN", "MNI", "MBI"};
// The administrator's user name and personnel number alike.
const QString AdminName = QStringLiteral("ADMIN");
// The suite written on every catalogue row and every administrator access row.
const QString AccessSuite = QStringLiteral("RMS");
// The level the administrator is given in every section; it matches the "FA" entry of
// AccessLevels.
const QString FullAccess = QStringLiteral("FA");

// One row of a code table: the code and its description.
struct TCode {
    const char* Code;
    const char* Description;
};

// The hit statuses; the program works with their codes 108001 to 108004.
constexpr const char* HitStatuses[] = {"Confirmed", "Pending", "Not Confirmed", "Unrelated"};
// The ticket window's transaction types; imports take the text as the code.
constexpr const char* TransactionTypes[] = {"BUY",  "CONSIGN", "LOAN", "OTHER",
                                            "PAWN", "SELL",    "TRADE"};

// A choice list's entries in list order: entry n (from 1) has the code group * 1000 + n and the
// priority n.
struct TChoiceList {
    // Also the thousands part of each entry's code.
    int Group;
    // The position in this span gives both the code and the priority.
    std::span<const char* const> Texts;
};

// Example: "Confirmed" becomes 108001 with priority 1 and "Unrelated" becomes 108004; "BUY"
// becomes 109001 and "TRADE" becomes 109007.
constexpr TChoiceList ChoiceLists[] = {{108, HitStatuses}, {109, TransactionTypes}};

// Vehicle and Firearm become columns of the same names; Firearm also fills IncludePawnPurge.
struct TPropertyType {
    const char* Description;
    bool Vehicle;
    bool Firearm;
};

// Articles are picked from an upper-case list. Firearms also take part in the gun purge.
constexpr TPropertyType PropertyTypes[] = {
    {"APPLIANCES", false, false},
    {"BICYCLES", false, false},
    {"CAMERAS", false, false},
    {"CELL PHONES", false, false},
    {"COINS AND CURRENCY", false, false},
    {"COMPUTERS", false, false},
    {"ELECTRONICS", false, false},
    {"GAME CONSOLES", false, false},
    {"JEWELRY", false, false},
    {"LAWN AND GARDEN EQUIPMENT", false, false},
    {"MUSICAL INSTRUMENTS", false, false},
    {"OPTICAL EQUIPMENT", false, false},
    {"SPORTING GOODS", false, false},
    {"TELEVISIONS", false, false},
    {"TOOLS", false, false},
    {"WATCHES", false, false},
    {"OTHER", false, false},
    {"HANDGUN", false, true},
    {"RIFLE", false, true},
    {"SHOTGUN", false, true},
    {"MOTOR VEHICLE", true, false},
};

// Written to CfgState, with the code in the CODE column.
constexpr TCode States[] = {
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"},      {"TX", "Texas"},          {"UT", "Utah"},
    {"VT", "Vermont"},        {"VA", "Virginia"},       {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},      {"WY", "Wyoming"},
};

// The national crime information code lists, so records exchange with other agencies as is.
constexpr TCode HairColours[] = {
    {"BAL", "Bald"},   {"BLK", "Black"},         {"BLN", "Blond or Strawberry"},
    {"BLU", "Blue"},   {"BRO", "Brown"},         {"GRY", "Gray or Partially Gray"},
    {"GRN", "Green"},  {"ONG", "Orange"},        {"PNK", "Pink"},
    {"PLE", "Purple"}, {"RED", "Red or Auburn"}, {"SDY", "Sandy"},
    {"WHI", "White"},  {"XXX", "Unknown"},
};

// Written to cfgeyes, with the code in the code column.
constexpr TCode EyeColours[] = {
    {"BLK", "Black"}, {"BLU", "Blue"},    {"BRO", "Brown"},  {"GRN", "Green"},
    {"GRY", "Gray"},  {"HAZ", "Hazel"},   {"MAR", "Maroon"}, {"MUL", "Multicolored"},
    {"PNK", "Pink"},  {"XXX", "Unknown"},
};

// Written to cfgrace, whose code column is named race rather than code.
constexpr TCode Races[] = {
    {"A", "Asian or Pacific Islander"},
    {"B", "Black"},
    {"I", "American Indian/Alaskan Native"},
    {"U", "Unknown"},
    {"W", "White"},
};

// Every suite-module-section the programs ask a level for (all in suite RMS).
struct TAccessSection {
    const char* Module;
    const char* Section;
    const char* ModuleDesc;
    const char* SectionDesc;
};

// Each section gets one catalogue row per level and one full-access row for the administrator: 9
// sections give 18 UAMODULES rows and 9 ACCESSv4 rows.
constexpr TAccessSection AccessSections[] = {
    {"PAWN", "RUN", "Pawn Transactions", "Run; full access creates, edits and deletes tickets"},
    {"PAWN", "HITS", "Pawn Transactions", "Review pawn hits"},
    {"PAWN", "PURGE", "Pawn Transactions", "Purge and retain gun records"},
    {"PAWN", "IMPORT", "Pawn Transactions", "Import pawn-shop export files"},
    {"PAWN", "ATTACHMENTS", "Pawn Transactions", "View ticket attachments; full access edits"},
    {"PAWN", "ATTACHMENTS_DEL", "Pawn Transactions", "Delete ticket attachments"},
    {"OFFENSE", "OFFENSE_REPORTS", "Offense Reports", "Open the offense report of a hit"},
    {"IMPORTCFG", "RUN", "Pawn Import Configuration", "Edit import mappings"},
    {"ALL_APPS", "VIEWJUV", "All Applications", "View juvenile information"},
};

// "No access" is what a missing level means, so the catalogue offers only the levels that grant
// something.
constexpr TCode AccessLevels[] = {{"LA", "Limited Access"}, {"FA", "Full Access"}};

// One SHAREDINI row, given as its group, id and value.
struct TSharedSetting {
    const char* Group;
    const char* Id;
    const char* Value;
};

constexpr TSharedSetting SharedSettings[] = {
    {"JuvenileAges", "General", "18"},
    {"Security", "PasswordExpiryDays", "90"},
};

// The agency is inserted as the primary one with an empty ServerKey. One counter per number type
// follows, for the year of today's date at seeding time and starting at 1, so three CfgNextNumber
// rows are written.
void seedAgency(TVqSQLDatabase& ADatabase, const TSiteSeedOptions& AOptions) {
    ADatabase.ExecSQL(QStringLiteral("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, UNIQUEKEY, [PRIMARY], "
                                     "ServerKey) VALUES (:abbrev, :org, :key, 1, '')"),
                      {AOptions.AgencyAbbrev, AOptions.AgencyName, NewUniqueKey()});
    for (const char* type : NumberTypes)
        ADatabase.ExecSQL(
            QStringLiteral("INSERT INTO CfgNextNumber (TYPE, AGENCY, YEAR, ServerKey, NextNumber, "
                           "UniqueKey) VALUES (:type, :agency, :year, '', 1, :key)"),
            {QLatin1String(type), AOptions.AgencyAbbrev, QDate::currentDate().year(),
             NewUniqueKey()});
}

// The same code fills both ID and choiceid; position restarts at 0 for each list.
void seedChoices(TVqSQLDatabase& ADatabase) {
    for (const TChoiceList& list : ChoiceLists) {
        int position = 0;
        for (const char* text : list.Texts) {
            ++position;
            const int code = list.Group * 1000 + position;
            ADatabase.ExecSQL(
                QStringLiteral("INSERT INTO cfgchoices (ID, groupid, choiceid, LongDescr, "
                               "priority, uniquekey) VALUES (:id, :g, :c, :d, :p, :k)"),
                {code, list.Group, code, QString::fromLatin1(text), position, NewUniqueKey()});
        }
    }
}

void seedPropertyTypes(TVqSQLDatabase& ADatabase) {
    // Read once, so every property type carries the same LastModified; Include is always 1 and
    // ModifiedBy is the administrator's name.
    const QDateTime now = QDateTime::currentDateTime();
    for (const TPropertyType& type : PropertyTypes)
        ADatabase.ExecSQL(
            QStringLiteral("INSERT INTO CfgPropertyType (UniqueKey, Description, Include, Vehicle, "
                           "IncludePawnPurge, Firearm, LastModified, ModifiedBy) VALUES (:k, :d, "
                           "1, :v, :purge, :f, :t, :by)"),
            {NewUniqueKey(), QString::fromLatin1(type.Description), int(type.Vehicle),
             int(type.Firearm), int(type.Firearm), now, AdminName});
}

// The table and code-column names are spliced into the SQL text, so only the constant names used
// in this file are passed. The values themselves are bound. Every table given here must have
// descript and uniquekey columns.
void seedCodeList(TVqSQLDatabase& ADatabase, const char* ATable, const char* ACodeColumn,
                  std::span<const TCode> ACodes) {
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, descript, uniquekey) VALUES (:c, :d, "
                                       ":k)")
                            .arg(QLatin1String(ATable), QLatin1String(ACodeColumn));
    for (const TCode& code : ACodes)
        ADatabase.ExecSQL(sql, {QString::fromLatin1(code.Code),
                                QString::fromLatin1(code.Description), NewUniqueKey()});
}

// The nested loops write sections times levels rows, each marked AVAILABLE.
void seedAccessCatalogue(TVqSQLDatabase& ADatabase) {
    for (const TAccessSection& section : AccessSections)
        for (const TCode& level : AccessLevels)
            ADatabase.ExecSQL(
                QStringLiteral("INSERT INTO UAMODULES (SUITE, MODULE, SECTION, LEVEL, MODULEDESC, "
                               "SECTIONDESC, LEVELDESC, AVAILABLE, UNIQUEKEY) VALUES (:s, :m, "
                               ":sec, :l, :md, :sd, :ld, 1, :k)"),
                {AccessSuite, QString::fromLatin1(section.Module),
                 QString::fromLatin1(section.Section), QString::fromLatin1(level.Code),
                 QString::fromLatin1(section.ModuleDesc), QString::fromLatin1(section.SectionDesc),
                 QString::fromLatin1(level.Description), NewUniqueKey()});
}

// Writes three linked kinds of rows: the employee, whose personnel number is ADMIN and whose last
// name and name are ADMINISTRATOR, with the seeded agency as both agency and primary agency; the
// user ADMIN, linked to that employee through PerNo and signing in by password; and full access to
// every section.
void seedAdministrator(TVqSQLDatabase& ADatabase, const TSiteSeedOptions& AOptions) {
    const QString name = QStringLiteral("ADMINISTRATOR");
    ADatabase.ExecSQL(
        QStringLiteral("INSERT INTO EmpMast (UNIQUEKEY, PERNO, LNAME, NAME, AGENCY, "
                       "PrimaryAgency) VALUES (:k, :perno, :l, :n, :a, :pa)"),
        {NewUniqueKey(), AdminName, name, name, AOptions.AgencyAbbrev, AOptions.AgencyAbbrev});
    // AdminPasswordHash is stored as given. The password counts as changed now, with no forced
    // change at the first sign-in.
    ADatabase.ExecSQL(
        QStringLiteral("INSERT INTO Users (UniqueKey, UserName, PerNo, UseWindowsAuthentication, "
                       "EncryptedPassword, PwdLastChanged, PwdChangeNow) VALUES (:k, :u, :perno, "
                       "0, :pwd, :changed, 0)"),
        {NewUniqueKey(), AdminName, AdminName, AOptions.AdminPasswordHash,
         QDateTime::currentDateTime()});
    for (const TAccessSection& section : AccessSections)
        ADatabase.ExecSQL(QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, "
                                         "PERNO, UNIQUEKEY) VALUES (:s, :m, :sec, :l, :p, :k)"),
                          {AccessSuite, QString::fromLatin1(section.Module),
                           QString::fromLatin1(section.Section), FullAccess, AdminName,
                           NewUniqueKey()});
}

void seedSharedSettings(TVqSQLDatabase& ADatabase) {
    for (const TSharedSetting& setting : SharedSettings)
        ADatabase.ExecSQL(QStringLiteral("INSERT INTO SHAREDINI (VariableGroup, VariableId, "
                                         "VariableValue, UniqueKey) VALUES (:g, :i, :v, :k)"),
                          {QString::fromLatin1(setting.Group), QString::fromLatin1(setting.Id),
                           QString::fromLatin1(setting.Value), NewUniqueKey()});
}
} // namespace

// All rows are written under one transaction; a site whose CFGAGNCY already has a primary agency
// raises ESiteSeedError before anything is inserted.
void SeedSite(TVqSQLDatabase& ADatabase, const TSiteSeedOptions& AOptions) {
    TVqTransaction t(ADatabase);
    // A second primary agency would make the site's own agency ambiguous.
    if (ADatabase.RunSql(QStringLiteral("SELECT 1 FROM CFGAGNCY WHERE [PRIMARY] = 1")).next())
        throw ESiteSeedError(QStringLiteral("The site has a primary agency already; only a new "
                                            "site is filled with its first data."));
    // The agency row is the same row that SiteStepDone looks for to decide that FirstData is done.
    seedAgency(ADatabase, AOptions);
    seedChoices(ADatabase);
    seedPropertyTypes(ADatabase);
    seedCodeList(ADatabase, "CfgState", "CODE", States);
    seedCodeList(ADatabase, "cfghair", "code", HairColours);
    seedCodeList(ADatabase, "cfgeyes", "code", EyeColours);
    seedCodeList(ADatabase, "cfgrace", "race", Races);
    seedAccessCatalogue(ADatabase);
    seedAdministrator(ADatabase, AOptions);
    seedSharedSettings(ADatabase);
    // Runs on the same database before the commit, after the site's own tables are filled.
    SeedPawnImportConfiguration(ADatabase);
    // None of the rows written above are committed before this point.
    t.Commit();
}
