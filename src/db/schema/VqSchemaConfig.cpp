#include "VqSchema.h"

namespace {
// Agency abbreviations start every document number, so they stay this short everywhere.
constexpr int AgencyAbbrevWidth = 4;
constexpr int PerNoWidth = 10;
constexpr int DescriptionWidth = 50;

// A code list of the configuration database: one code, what it means, and its key.
TVqTableDecl codeList(const QString& AName, const QString& ACodeColumn, int ACodeWidth) {
    return {AName,
            {Text(ACodeColumn, ACodeWidth), Text("descript", 30), NotNull(Key("uniquekey"))},
            {"uniquekey"},
            {}};
}

// A list of the master configuration module with one value per row.
TVqTableDecl valueList(const QString& AName, const QString& AColumn, int AWidth) {
    return {AName, {Text(AColumn, AWidth), NotNull(Key("UNIQUEKEY"))}, {"UNIQUEKEY"}, {}};
}
} // namespace

QList<TVqTableDecl> ConfigTables() {
    return {
        // An agency of the site; exactly one is the primary agency of the installation.
        {"CFGAGNCY",
         {Text("ORG_ABBREV", AgencyAbbrevWidth),
          Text("ORG", 50),
          Text("ORG_COUNTY", 30),
          Text("ORG_STATE", 20),
          Text("ORG_STATEA", 2),
          Text("ORG_HEAD", 50),
          Text("ORG_TITLE", 50),
          Text("ORG_ADD", 50),
          Text("ORG_CITY", 30),
          Text("ORG_ZIP", 10),
          Text("ORG_MADD", 50),
          Text("ORG_MCITY", 30),
          Text("ORG_MSTATE", 2),
          Text("ORG_MZIP", 10),
          Text("ORG_PHONE", 20),
          Text("ORI", 9),
          NotNull(Key("UNIQUEKEY")),
          Integer("Pop_Served"),
          YesNo("PRIMARY"),
          Key("ServerKey")},
         {"UNIQUEKEY"},
         {Index("ORG_ABBREV")}},
        // The logo of an agency as JPEG bytes.
        {"CFGLOGO",
         {Key("AGENCY"), Blob("AgencyLogo"), NotNull(Key("UniqueKey"))},
         {"UniqueKey"},
         {Index("AGENCY")}},
        // A document-number counter: one per number type, agency, year and server, advanced by
        // one atomic update so that workstations never draw the same number.
        {"CfgNextNumber",
         {NotNull(Text("TYPE", 3)), NotNull(WithDefault(Text("AGENCY", AgencyAbbrevWidth), "''")),
          NotNull(Integer("YEAR")), NotNull(WithDefault(Key("ServerKey"), "''")),
          NotNull(WithDefault(BigInt("NextNumber"), "1")), NotNull(Key("UniqueKey"))},
         {"UniqueKey"},
         {UniqueIndex("TYPE, AGENCY, YEAR, ServerKey")}},
        // A setting shared by all workstations, kept as group, identifier and value.
        {"SHAREDINI",
         {Text("VariableGroup", 50), Text("VariableId", 128), Memo("VariableValue"),
          NotNull(Key("UniqueKey"))},
         {"UniqueKey"},
         {UniqueIndex("VariableGroup, VariableId")}},
        // The telephone area code of the agency (the first row counts).
        {"AREACODE", {Text("AREACODE", 3), NotNull(Key("UniqueKey"))}, {"UniqueKey"}, {}},
        // A division of the agency; employees point at it by its key.
        valueList("CFGDivisions", "DIVISION", DescriptionWidth),
        // A type of property (article) that pawned and stolen items are classified by.
        {"CfgPropertyType",
         {NotNull(Key("UniqueKey")), Text("Description", DescriptionWidth), YesNo("Include"),
          YesNo("Vehicle"), YesNo("IncludePawnPurge"), YesNo("Firearm"), DateTime("LastModified"),
          Text("ModifiedBy", PerNoWidth)},
         {"UniqueKey"},
         {}},
        // An entry of a choice list; groupid says which list (108: hit statuses, 109:
        // transaction types).
        {"cfgchoices",
         {Integer("ID"), Integer("groupid"), Integer("choiceid"), Text("LongDescr", 50),
          Integer("priority"), NotNull(Key("uniquekey"))},
         {"uniquekey"},
         {Index("groupid, priority")}},
        // A state, by its two-letter postal code.
        codeList("CfgState", "CODE", 2),
        // A hair colour.
        codeList("cfghair", "code", 3),
        // An eye colour.
        codeList("cfgeyes", "code", 3),
        // A race, by its one-letter code.
        codeList("cfgrace", "race", 1),
        // A warrant status; only included rows are offered.
        {"CfgStatusTYPE",
         {Text("code", 10), Text("description", DescriptionWidth), YesNo("Include"),
          NotNull(Key("uniquekey"))},
         {"uniquekey"},
         {}},
        // A network camera of an agency; the password is kept encrypted.
        {"CfgIPCamera",
         {Text("CameraName", 25), Text("CameraURL", 100), Text("UserName", 25),
          ExactText("Password", 128), Integer("RotationAngle"), Key("AgencyFKey"),
          NotNull(Key("UniqueKey"))},
         {"UniqueKey"},
         {UniqueIndex("CameraName, AgencyFKey")}},
        // A unit of an agency and the geographic area it serves.
        {"CFGUNIT",
         {Text("ORG_ABBREV", AgencyAbbrevWidth), Text("ORG_UNIT", 10), Text("GEO_PRIMARY_AREA", 10),
          NotNull(Key("UNIQUEKEY"))},
         {"UNIQUEKEY"},
         {}},
        // A primary geographic area of the agency.
        valueList("CFG_PGEO", "GEO_PRIMARY_AREA", 10),
        // An employee rank.
        valueList("CFGRANK", "RANK", 20),
        // A unit position.
        valueList("CFGPUNIT", "UNITPOS", 10),
        // An employee position.
        valueList("CFGPOSIT", "POSITION", 30),
        // A paging gateway.
        valueList("PAGE_GTW", "GATEWAY", DescriptionWidth),
        // A reason an employment ended.
        valueList("CfgTerminateReason", "Description", DescriptionWidth),
        // A kind of entry in an employee's history.
        valueList("CfgEmpMastHistType", "Description", DescriptionWidth),
        // A state, by its name.
        valueList("CFGSTATES", "State", 30),
        // A race code of the federal crime-reporting codes.
        valueList("CFGRACE_FBI", "FBI_RACECODE", 2),
        // A hair colour code of the federal crime-reporting codes.
        valueList("CFGHAIR_FBI", "FBI_HAIRCODE", 3),
        // An eye colour code of the federal crime-reporting codes.
        valueList("CFGEYES_FBI", "FBI_EYESCODE", 3),
        // A property code of the national crime information codes.
        valueList("NCICCODE", "DESCRIPT", DescriptionWidth),
        // A known gang.
        valueList("GANGCFG", "NAME", DescriptionWidth),
        // A vehicle colour.
        valueList("VEHCLR", "DESCRIPT", 30),
        // A vehicle body style.
        valueList("VEHSTYLE", "BODYSTYLE", 30),
        // A street of the dispatch geography.
        valueList("CADGEO", "STREET", DescriptionWidth),
        // What the dispatch geography calls its areas (one row): the primary area, three law,
        // three fire and three EMS sub-areas, and short labels of the first three.
        {"CADGEOAREANAMES",
         {Text("GEO_PRIMARY_NAME", 30), Text("GEO_LAW_SUB1_NAME", 30),
          Text("GEO_LAW_SUB2_NAME", 30), Text("GEO_LAW_SUB3_NAME", 30),
          Text("GEO_FIRE_SUB1_NAME", 30), Text("GEO_FIRE_SUB2_NAME", 30),
          Text("GEO_FIRE_SUB3_NAME", 30), Text("GEO_EMS_SUB1_NAME", 30),
          Text("GEO_EMS_SUB2_NAME", 30), Text("GEO_EMS_SUB3_NAME", 30),
          Text("GEO_PRIMARY_SHORT", 4), Text("GEO_LAW_SUB1_SHORT", 4),
          Text("GEO_LAW_SUB2_SHORT", 4), NotNull(Key("UniqueKey"))},
         {"UniqueKey"},
         {}},
    };
}
