#include "VqSchema.h"

namespace {
constexpr int PerNoWidth = 10;
// As wide as the sign-in routines' user-name parameter: the sign-in cuts longer names to the
// column's width before it sends them.
constexpr int UserNameWidth = 15;
constexpr int ModuleWidth = 128;
constexpr int ComputerNameWidth = 64;
constexpr int AgencyAbbrevWidth = 4;

// Suite, module and section name what a level grants; a level may be stored with blanks
// around it, which the lookups trim.
QList<TVqColumnDecl> accessTriple() {
    return {Text("SUITE", 20), Text("MODULE", 30), Text("SECTION", 30), Text("LEVEL", 10)};
}
} // namespace

QList<TVqTableDecl> AccessTables() {
    return {
        // An employee of the agency, by personnel number.
        {"EmpMast",
         {NotNull(Key("UNIQUEKEY")), Text("PERNO", PerNoWidth), Text("SSN", 11), Text("FNAME", 15),
          Text("MNAME", 15), Text("LNAME", 20), Text("NAME", 50), Text("TITLE", 30),
          Text("UNIT", 10), Text("RANK", 20), Text("EMPID", 10), Text("BADGE_NUMBER", 10),
          Text("CALLNO", 10), Key("DIVISION"), Text("AGENCY", AgencyAbbrevWidth),
          Text("PrimaryAgency", AgencyAbbrevWidth), Text("Office_No", 20), YesNo("HIDE"),
          YesNo("ISAPPARATUS")},
         {"UNIQUEKEY"},
         {Index("PERNO"), Index("CALLNO")}},
        // A user who may sign in, tied to an employee by personnel number. The password is kept
        // only as an Argon2id hash string; repeated failures lock the account until LockedUntil.
        {"Users",
         {NotNull(Key("UniqueKey")), NotNull(Text("UserName", UserNameWidth)),
          Text("PerNo", PerNoWidth), Text("WindowsUserName", 30), YesNo("UseWindowsAuthentication"),
          ExactText("EncryptedPassword", 128), DateTime("PwdLastChanged"), YesNo("PwdChangeNow"),
          NotNull(WithDefault(Integer("FailedLogins"), "0")), DateTime("LockedUntil"),
          DateTime("LastFailedLogin")},
         {"UniqueKey"},
         {UniqueIndex("UserName"), Index("PerNo"), Index("WindowsUserName")}},
        // The failed sign-ins of a name that belongs to no user, counted and locked like a
        // user's own, so that the answers do not tell which names exist.
        {"LoginFailures",
         {NotNull(Text("UserName", UserNameWidth)),
          NotNull(WithDefault(Integer("FailedLogins"), "0")), DateTime("LockedUntil"),
          DateTime("LastFailedLogin")},
         {"UserName"},
         {Index("LastFailedLogin")}},
        // One sign-in attempt, accepted or refused.
        {"LoginHistory",
         {NotNull(Key("UniqueKey")), NotNull(DateTime("LoginTime")),
          Text("UserName", UserNameWidth), YesNo("Success"), YesNo("PrimaryLogin"),
          Text("ModuleName", ModuleWidth), Text("ModuleVersion", ModuleWidth),
          Text("ComputerName", ComputerNameWidth), Key("LoginSessionKey")},
         {"UniqueKey"},
         {Index("UserName, LoginTime")}},
        // A primary sign-in session; its UniqueKey is the login session key handed to the
        // program, and LogoutTime stays empty while the session is open.
        {"LoginSessions",
         {NotNull(Key("UniqueKey")), Text("UserName", UserNameWidth),
          NotNull(DateTime("LoginTime")), DateTime("LogoutTime"), Text("ModuleName", ModuleWidth),
          Text("ModuleVersion", ModuleWidth), Text("ComputerName", ComputerNameWidth)},
         {"UniqueKey"},
         {Index("UserName")}},
        // A search a user saved under a name, per program.
        {"SavedSearches",
         {NotNull(Key("UniqueKey")), Text("ProgramName", 50), Text("PerNo", PerNoWidth),
          Text("SearchName", 100), Memo("SearchState"), Memo("SearchSummary")},
         {"UniqueKey"},
         {UniqueIndex("ProgramName, PerNo, SearchName")}},
        // The access level of one employee for one suite, module and section.
        {"ACCESSv4",
         accessTriple() +
             QList<TVqColumnDecl>{Text("PERNO", PerNoWidth), NotNull(Key("UNIQUEKEY"))},
         {"UNIQUEKEY"},
         {UniqueIndex("PERNO, SUITE, MODULE, SECTION")}},
        // A level that exists for a suite, module and section, with its descriptions.
        {"UAMODULES",
         accessTriple() + QList<TVqColumnDecl>{Text("MODULEDESC", 100), Text("SECTIONDESC", 100),
                                               Text("LEVELDESC", 100), YesNo("AVAILABLE"),
                                               NotNull(Key("UNIQUEKEY"))},
         {"UNIQUEKEY"},
         {UniqueIndex("SUITE, MODULE, SECTION, LEVEL")}},
    };
}
