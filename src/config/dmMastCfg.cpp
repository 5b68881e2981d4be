/*
 * Sets up the configuration data module in a fixed order. It binds six database connections, then
 * names and links its tables, queries and the next-number stored procedure. At creation it reads
 * the juvenile ages, the area code and the area names into process-wide values and sets display
 * orders. Later calls read agency attributes from the agency table under a filter for the current
 * agency, fetch next numbers from the stored procedure, load the primary agency's logo once, and
 * read or write shared settings in SHAREDINI. AreaCode() and GeoAreaNames() return the
 * process-wide values, which each new module resets.
 */
#include "dmMastCfg.h"

#include "VqCrashReporter.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "VqPrompts.h"
#include "VqSignedInUser.h"
#include "VqSqlText.h"
#include "VqUniqueID.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>

namespace {
// These are empty until a module is created. The area code stays empty on mobile workstations.
QString ProcessAreaCode;
TGeoAreaNames ProcessGeoAreaNames;

// The agency attribute each keyword of GetAgencyValue stands for.
struct TAgencyKeyword {
    const char* Keyword;
    const char* Column;
};

// Keywords are matched without regard to case, and the first match wins. STATE and ORG_STATEA both
// read ORG_STATEA. A keyword not listed gives AgencyValueNotFound.
constexpr TAgencyKeyword AgencyKeywords[] = {{"NAME", "ORG"},
                                             {"ABBREV", "ORG_ABBREV"},
                                             {"ORGCOUNTY", "ORG_COUNTY"},
                                             {"ORGSTATE", "ORG_STATE"},
                                             {"ORG_STATEA", "ORG_STATEA"},
                                             {"STATE", "ORG_STATEA"},
                                             {"BOSS", "ORG_HEAD"},
                                             {"BOSS_TITLE", "ORG_TITLE"},
                                             {"STREET", "ORG_ADD"},
                                             {"CITY", "ORG_CITY"},
                                             {"ZIP", "ORG_ZIP"},
                                             {"MSTREET", "ORG_MADD"},
                                             {"MCITY", "ORG_MCITY"},
                                             {"MSTATE", "ORG_MSTATE"},
                                             {"MZIP", "ORG_MZIP"},
                                             {"PHONE", "ORG_PHONE"},
                                             {"ORI", "ORI"},
                                             {"UNIQUEKEY", "UNIQUEKEY"},
                                             {"POPULATION", "Pop_Served"}};

// The population is a count, given as a whole number rather than as the column's text.
constexpr const char* PopulationKeyword = "POPULATION";

// Where each column of the dispatch area-name view goes.
struct TGeoAreaColumn {
    const char* Column;
    // Name is a pointer to a member, so one loop can fill each field from its column.
    QString TGeoAreaNames::*Name;
};

// Fields whose column is not listed here keep the value they had after the reset.
constexpr TGeoAreaColumn GeoAreaColumns[] = {{"GEO_PRIMARY_NAME", &TGeoAreaNames::PrimaryName},
                                             {"GEO_LAW_SUB1_NAME", &TGeoAreaNames::LawSub1Name},
                                             {"GEO_LAW_SUB2_NAME", &TGeoAreaNames::LawSub2Name},
                                             {"GEO_LAW_SUB3_NAME", &TGeoAreaNames::LawSub3Name},
                                             {"GEO_FIRE_SUB1_NAME", &TGeoAreaNames::FireSub1Name},
                                             {"GEO_FIRE_SUB2_NAME", &TGeoAreaNames::FireSub2Name},
                                             {"GEO_FIRE_SUB3_NAME", &TGeoAreaNames::FireSub3Name},
                                             {"GEO_EMS_SUB1_NAME", &TGeoAreaNames::EmsSub1Name},
                                             {"GEO_EMS_SUB2_NAME", &TGeoAreaNames::EmsSub2Name},
                                             {"GEO_EMS_SUB3_NAME", &TGeoAreaNames::EmsSub3Name},
                                             {"GEO_PRIMARY_SHORT", &TGeoAreaNames::PrimaryShort},
                                             {"GEO_LAW_SUB1_SHORT", &TGeoAreaNames::LawSub1Short},
                                             {"GEO_LAW_SUB2_SHORT", &TGeoAreaNames::LawSub2Short}};

struct TDisplayOrder {
    TVqMSTable& Table;
    const char* OrderFields;
};

// The order text is taken as Latin-1.
void SetDisplayOrders(std::initializer_list<TDisplayOrder> AOrders) {
    for (const TDisplayOrder& order : AOrders)
        order.Table.SetOrderFields(QString::fromLatin1(order.OrderFields));
}

bool IsBlank(const TVqDataSet& ADataSet, const QString& AFieldName) {
    // A value made only of spaces counts as blank.
    return ADataSet.FieldByName(AFieldName)->AsString().trimmed().isEmpty();
}

// What the user is told when the numbering routine refuses to give a number.
QString NextNumberRefusal(int ACode, const QString& ADescription, const QString& AType,
                          const QString& AAgency, const QString& AServerKey) {
    // The lines are joined with CR LF. The description is the text the procedure returned in its
    // NextNumber output.
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Could not obtain next number for ") +
           QCoreApplication::applicationName() + QStringLiteral(".  ") + crlf +
           QStringLiteral("Please contact your administrator with the following information:  ") +
           crlf + QStringLiteral("Error returned by vqsp_GetNextNumber.  ") + crlf +
           QStringLiteral("Code: ") + QString::number(ACode) + crlf +
           QStringLiteral("Description: ") + ADescription + crlf + QStringLiteral("Number Type: ") +
           AType + crlf + QStringLiteral("Agency: ") + AAgency + crlf +
           QStringLiteral("Server Key: ") + AServerKey;
}

} // namespace

const QString& AreaCode() {
    return ProcessAreaCode;
}

const TGeoAreaNames& GeoAreaNames() {
    return ProcessGeoAreaNames;
}

QString GetAgencyValue(const QString& AKeyword) {
    TdtmMastCfg* module = dtmMastCfg();
    // Without a module, no query runs and the not-found value is returned.
    return module ? module->GetAgencyValue(AKeyword) : TdtmMastCfg::AgencyValueNotFound;
}

TdtmMastCfg::TdtmMastCfg(QObject* AOwner)
    : QObject(AOwner), dbCFG(this), dbEmpMast(this), dbCAD(this), dbCADMain(this), dbMCT_WEB(this),
      dbOffense(this), tblCFGAGNCY(this), qryLogo(this), qryLogoList(this), tblCfgNextNumber(this),
      tblCFGUNIT(this), tblCFG_PGEO(this), tblCFGRANK(this), tblCFGPUNIT(this), tblCFGPOSIT(this),
      tblAREACODE(this), tblCfgTerminateReason(this), tblCfgEmpMastHistType(this), tblCFGHAIR(this),
      tblCFGEYES(this), tblCFGSTATE(this), tblCFGSTATES(this), tblCFGRACE_FBI(this),
      tblCFGHAIR_FBI(this), tblCFGEYES_FBI(this), tblNCICCODE(this), tblGANGCFG(this),
      tblVEHCLR(this), tblVEHSTYLE(this), tblCADGEO(this), tblCfgGeoAreaNames(this),
      sqlEmpMast_Select(this), tblEMPMAST(this), tblPAGE_GTW(this), tblCfgChoices(this),
      qryProperty(this), spGetNextNumber(this) {
    // Datasets need their connections bound before they are linked, and DataModuleCreate opens
    // tables, so these three calls must run in this order.
    setObjectName(QStringLiteral("dtmMastCfg"));
    SetUpConnections();
    SetUpDataSets();
    DataModuleCreate();
}

TdtmMastCfg::~TdtmMastCfg() = default;

void TdtmMastCfg::SetUpConnections() {
    const struct {
        TVqSQLDatabase& Db;
        const char* Name;
        const char* Program;
    } connections[] = {{dbCFG, "dbCFG", "CFG"},
                       {dbEmpMast, "dbEmpMast", "EMPMAST"},
                       {dbCAD, "dbCAD", "CAD"},
                       {dbCADMain, "dbCADMain", "CAD"},
                       {dbMCT_WEB, "dbMCT_WEB", "MCT_WEB"},
                       {dbOffense, "dbOffense", "OFFENSE"}};
    // dbCAD and dbCADMain are bound with the same program name, CAD.
    for (const auto& c : connections)
        BindConnection(c.Db, c.Name, c.Program, VqConfigInfo);
}

void TdtmMastCfg::SetUpDataSets() {
    // The maintenance lists of court types, IBRS choices, solvability, case roles, countries,
    // subject-resistance choices, sections and employee history fields have no tables on this
    // site, so the module has no datasets for them.
    const struct {
        TVqMSTable& Table;
        const char* Name;
        TVqSQLDatabase& Db;
        const char* TableName;
    } tables[] = {
        {tblCFGAGNCY, "tblCFGAGNCY", dbCFG, "CFGAGNCY"},
        {tblCfgNextNumber, "tblCfgNextNumber", dbCFG, "CfgNextNumber"},
        {tblCFGUNIT, "tblCFGUNIT", dbCFG, "CFGUNIT"},
        {tblCFG_PGEO, "tblCFG_PGEO", dbCFG, "CFG_PGEO"},
        {tblCFGRANK, "tblCFGRANK", dbCFG, "CFGRANK"},
        {tblCFGPUNIT, "tblCFGPUNIT", dbCFG, "CFGPUNIT"},
        {tblCFGPOSIT, "tblCFGPOSIT", dbCFG, "CFGPOSIT"},
        {tblAREACODE, "tblAREACODE", dbCFG, "AREACODE"},
        {tblCfgTerminateReason, "tblCfgTerminateReason", dbCFG, "CfgTerminateReason"},
        {tblCfgEmpMastHistType, "tblCfgEmpMastHistType", dbCFG, "CfgEmpMastHistType"},
        {tblCFGHAIR, "tblCFGHAIR", dbCFG, "CFGHAIR"},
        {tblCFGEYES, "tblCFGEYES", dbCFG, "CFGEYES"},
        {tblCFGSTATE, "tblCFGSTATE", dbCFG, "CFGSTATE"},
        {tblCFGSTATES, "tblCFGSTATES", dbCFG, "CFGSTATES"},
        {tblCFGRACE_FBI, "tblCFGRACE_FBI", dbCFG, "CFGRACE_FBI"},
        {tblCFGHAIR_FBI, "tblCFGHAIR_FBI", dbCFG, "CFGHAIR_FBI"},
        {tblCFGEYES_FBI, "tblCFGEYES_FBI", dbCFG, "CFGEYES_FBI"},
        {tblNCICCODE, "tblNCICCODE", dbCFG, "NCICCODE"},
        {tblGANGCFG, "tblGANGCFG", dbCFG, "GANGCFG"},
        {tblVEHCLR, "tblVEHCLR", dbCFG, "VEHCLR"},
        {tblVEHSTYLE, "tblVEHSTYLE", dbCFG, "VEHSTYLE"},
        {tblCADGEO, "tblCADGEO", dbCAD, "CADGEO"},
        {tblCfgGeoAreaNames, "tblCfgGeoAreaNames", dbCAD, "vwvq_CfgGeoAreaNames"},
        {tblEMPMAST, "tblEMPMAST", dbEmpMast, "EMPMAST"},
        {tblPAGE_GTW, "tblPAGE_GTW", dbMCT_WEB, "PAGE_GTW"},
        {tblCfgChoices, "tblCfgChoices", dbCFG, "CfgChoices"},
    };
    for (const auto& t : tables) {
        t.Table.setObjectName(QString::fromLatin1(t.Name));
        t.Table.SetConnection(&t.Db);
        t.Table.SetTableName(QString::fromLatin1(t.TableName));
        // Inserted rows receive a new unique key in every table except the area-name view, which
        // is only read.
        if (&t.Table != &tblCfgGeoAreaNames)
            t.Table.SetAfterInsert(NewRowUniqueKey);
    }

    const struct {
        TVqMSQuery& Query;
        const char* Name;
        TVqSQLDatabase& Db;
        const char* Sql;
    } queries[] = {
        {qryLogo, "qryLogo", dbCFG,
         "SELECT * FROM CFGLOGO WHERE AGENCY IN (SELECT UNIQUEKEY FROM CFGAGNCY WHERE [PRIMARY] = "
         "1)"},
        {qryLogoList, "qryLogoList", dbCFG, "SELECT * FROM CFGLOGO WHERE AGENCY = :CurrentAgency"},
        {sqlEmpMast_Select, "sqlEmpMast_Select", dbEmpMast,
         "SELECT UNIQUEKEY, NAME, CALLNO, UNIT, PERNO, HIDE, LNAME, FNAME, MNAME, AGENCY, TITLE, "
         "ISAPPARATUS\nFROM EMPMAST"},
        {qryProperty, "qryProperty", dbCFG,
         "SELECT * FROM CFG..CfgPropertyType WHERE UniqueKey = :UniqueKey"},
    };
    for (const auto& q : queries) {
        q.Query.setObjectName(QString::fromLatin1(q.Name));
        q.Query.SetConnection(&q.Db);
        q.Query.SetSQLText(QString::fromLatin1(q.Sql));
    }
    // Of the queries, only these two insert rows; qryLogo and sqlEmpMast_Select only read.
    qryLogoList.SetAfterInsert(NewRowUniqueKey);
    qryProperty.SetAfterInsert(NewRowUniqueKey);

    // Each move to another agency row reopens qryLogoList with that row's UNIQUEKEY, so the logo
    // list follows the current agency.
    tblCFGAGNCY.SetAfterScroll([this](TVqDataSet& AAgencies) {
        qryLogoList.Close();
        qryLogoList.ParamByName(QStringLiteral("CurrentAgency"))
            .SetValue(AAgencies.FieldByName(QStringLiteral("UNIQUEKEY"))->Value());
        qryLogoList.Open();
    });

    sqlEmpMast_Select.AddCalculatedField(QStringLiteral("CALLNOTRIM"));
    // CALLNOTRIM is recalculated for each record: a CALLNO of " 12 " gives "12".
    sqlEmpMast_Select.SetOnCalcFields([](TVqDataSet& AEmployees) {
        AEmployees.FieldByName(QStringLiteral("CALLNOTRIM"))
            ->SetValue(AEmployees.FieldByName(QStringLiteral("CALLNO"))->AsString().trimmed());
    });

    // Before each post, the row is stamped with the current time and the signed-in user's
    // personnel number. Without a signed-in user service, ModifiedBy is set empty.
    qryProperty.SetBeforePost([this](TVqDataSet& AProperty) {
        AProperty.FieldByName(QStringLiteral("LastModified"))
            ->SetValue(QDateTime::currentDateTime());
        AProperty.FieldByName(QStringLiteral("ModifiedBy"))
            ->SetValue(FSignedInUser ? FSignedInUser->GetLoginPERNO(FSignedInUser->UserName())
                                     : QString());
    });

    spGetNextNumber.setObjectName(QStringLiteral("spGetNextNumber"));
    spGetNextNumber.SetConnection(&dbCFG);
    // The ";1" suffix is SQL Server's numbered-procedure syntax and selects procedure number 1.
    spGetNextNumber.SetStoredProcName(QStringLiteral("vqsp_GetNextNumber;1"));
}

void TdtmMastCfg::DataModuleCreate() {
    // These values are the run's; a module created again starts from nothing.
    ProcessAreaCode.clear();
    ProcessGeoAreaNames = TGeoAreaNames();
    // Start-up goes on without the rest; windows that need it report their own errors.
    RunReported([this] {
        const QString juvenileAges = QStringLiteral("JuvenileAges");
        // Each read queries SHAREDINI through dbCFG; a missing or non-numeric value gives
        // DefaultJuvenileAge. An error in any step ends the remaining steps, so the display orders
        // and names that come after it stay unset.
        FJuvenileSuspectAge =
            SharedIniReadInteger(juvenileAges, QStringLiteral("S"), DefaultJuvenileAge);
        FJuvenileVictimAge =
            SharedIniReadInteger(juvenileAges, QStringLiteral("V"), DefaultJuvenileAge);
        FJuvenileAge =
            SharedIniReadInteger(juvenileAges, QStringLiteral("General"), DefaultJuvenileAge);

        // This takes the table name set in SetUpDataSets.
        FEmpMastTableName = tblEMPMAST.TableName();

        SetDisplayOrders({{tblCFGAGNCY, "[PRIMARY], ORG_ABBREV"},
                          {tblCfgNextNumber, "TYPE"},
                          {tblCFGUNIT, "ORG_ABBREV, ORG_UNIT, GEO_PRIMARY_AREA"},
                          {tblCFG_PGEO, "GEO_PRIMARY_AREA"},
                          {tblCFGRANK, "RANK"},
                          {tblCFGPUNIT, "UNITPOS"},
                          {tblCFGPOSIT, "POSITION"}});

        // On a mobile workstation the area code stays empty after the reset above.
        if (!VqConfigInfo.IsMobile())
            ReadAreaCode();

        SetDisplayOrders({{tblCfgTerminateReason, "Description"},
                          {tblCfgEmpMastHistType, "Description"},
                          {tblCFGHAIR, "CODE"},
                          {tblCFGEYES, "CODE"},
                          {tblCFGSTATE, "CODE"},
                          {tblCFGSTATES, "State"},
                          {tblCFGRACE_FBI, "FBI_RACECODE"},
                          {tblCFGHAIR_FBI, "FBI_HAIRCODE"},
                          {tblCFGEYES_FBI, "FBI_EYESCODE"},
                          {tblNCICCODE, "DESCRIPT"},
                          {tblGANGCFG, "NAME"},
                          {tblVEHCLR, "DESCRIPT"},
                          {tblVEHSTYLE, "BODYSTYLE"},
                          {tblCADGEO, "STREET"}});

        ReadGeoAreaNames();

        sqlEmpMast_Select.SetOrderBy(QStringLiteral("CALLNO"));
        SetDisplayOrders({{tblEMPMAST, "CALLNO"},
                          {tblPAGE_GTW, "GATEWAY"},
                          {tblCfgChoices, "GroupID, Priority, LongDescr"}});
    });
}

void TdtmMastCfg::ReadAreaCode() {
    tblAREACODE.Open();
    // Only the row the table opens on is read.
    ProcessAreaCode = tblAREACODE.FieldByName(QStringLiteral("AREACODE"))->AsString();
    tblAREACODE.Close();
}

void TdtmMastCfg::ReadGeoAreaNames() {
    // A mobile workstation has no dispatch database; a dispatch database without its one row of
    // names is treated the same way.
    if (!VqConfigInfo.IsMobile())
        tblCfgGeoAreaNames.Open();
    // On mobile the view is never opened, so Active() is false and the built-in short names are
    // used, just as for a dispatch database whose view has no rows.
    if (tblCfgGeoAreaNames.Active() && !tblCfgGeoAreaNames.IsEmpty()) {
        for (const TGeoAreaColumn& column : GeoAreaColumns)
            ProcessGeoAreaNames.*column.Name =
                tblCfgGeoAreaNames.FieldByName(QString::fromLatin1(column.Column))->AsString();
    } else {
        // Only these three short names get defaults; every other name stays empty from the reset.
        ProcessGeoAreaNames.PrimaryShort = QStringLiteral("ZONE");
        ProcessGeoAreaNames.LawSub1Short = QStringLiteral("DIST");
        ProcessGeoAreaNames.LawSub2Short = QStringLiteral("GRID");
    }
    // The names are copied into ProcessGeoAreaNames, so the view is not needed once they are read.
    tblCfgGeoAreaNames.Close();
}

// The agency is chosen in order: on mobile, USER_DATA/Agency from the configuration; if that is
// empty or the workstation is not mobile, the signed-in user's primary agency; failing both, the
// primary row. For example, the abbreviation PD gives "ORG_ABBREV = " followed by PD quoted by
// QuotedStr.
QString TdtmMastCfg::AgencyFilter() {
    QString abbrev;
    if (VqConfigInfo.IsMobile())
        abbrev = VqConfigInfo.ReadString(QStringLiteral("USER_DATA"), QStringLiteral("Agency"), {});
    if (abbrev.isEmpty() && FSignedInUser)
        abbrev = FSignedInUser->GetUserPrimaryAgency(FSignedInUser->UserName());
    if (abbrev.isEmpty())
        return QStringLiteral("PRIMARY = TRUE");
    return QStringLiteral("ORG_ABBREV = ") + QuotedStr(abbrev);
}

QString TdtmMastCfg::AgencyColumnValue(const QString& AKeyword) const {
    for (const TAgencyKeyword& k : AgencyKeywords) {
        if (AKeyword.compare(QLatin1String(k.Keyword), Qt::CaseInsensitive) != 0)
            continue;
        const TVqField* field = tblCFGAGNCY.FieldByName(QString::fromLatin1(k.Column));
        // POPULATION is read with AsInteger and formatted in decimal, rather than returned as the
        // column's text.
        if (AKeyword.compare(QLatin1String(PopulationKeyword), Qt::CaseInsensitive) == 0)
            return QString::number(field->AsInteger());
        // The value comes from the row the filtered table is positioned on.
        return field->AsString();
    }
    return AgencyValueNotFound;
}

QString TdtmMastCfg::GetAgencyValue(const QString& AKeyword) {
    QString result = AgencyValueNotFound;
    try {
        // OpenOrRefresh picks up agency rows changed since the last call.
        tblCFGAGNCY.OpenOrRefresh();
        tblCFGAGNCY.SetFilter(AgencyFilter());
        tblCFGAGNCY.SetFiltered(true);
        if (!tblCFGAGNCY.IsEmpty())
            result = AgencyColumnValue(AKeyword);
    } catch (const std::exception&) {
        // Any error, whether in the query, the filter or the signed-in user lookup, gives the
        // not-found value.
        result = AgencyValueNotFound;
    }
    // The filter is cleared in its own try, so it is reset even after a failure above. A failure
    // while clearing it also turns the result into not found, even when a value was already read.
    try {
        tblCFGAGNCY.SetFiltered(false);
        tblCFGAGNCY.SetFilter(QString());
    } catch (const std::exception&) {
        result = AgencyValueNotFound;
    }
    return result;
}

QString TdtmMastCfg::GetAgencyName() {
    return GetAgencyValue(QStringLiteral("NAME"));
}

QString TdtmMastCfg::GetNextNumber(const QString& sWhatType, const QString& sAgency) {
    try {
        // An empty sAgency means the current agency's abbreviation. If that lookup fails, the
        // procedure receives AgencyValueNotFound as the agency.
        const QString agency =
            sAgency.isEmpty() ? GetAgencyValue(QStringLiteral("ABBREV")) : sAgency;
        const QString serverKey = VqConfigInfo.ServerKey();
        spGetNextNumber.Prepare();
        spGetNextNumber.ParamByName(QStringLiteral("NumberType")).SetValue(sWhatType);
        spGetNextNumber.ParamByName(QStringLiteral("Agency")).SetValue(agency);
        spGetNextNumber.ParamByName(QStringLiteral("ServerKey")).SetValue(serverKey);
        // NextNumber is an output parameter; it is cleared so that a value from an earlier call is
        // not read back.
        spGetNextNumber.ParamByName(QStringLiteral("NextNumber")).SetValue(QString());
        spGetNextNumber.ExecProc();
        // A return value of 0 means success. Any other code means NextNumber holds the procedure's
        // reason for refusing, which is shown to the user.
        const int code = spGetNextNumber.ParamByName(QStringLiteral("RETURN_VALUE")).AsInteger();
        const QString nextNumber =
            spGetNextNumber.ParamByName(QStringLiteral("NextNumber")).AsString();
        if (code == 0)
            return nextNumber.trimmed();
        Prompts().error(NextNumberRefusal(code, nextNumber, sWhatType, agency, serverKey));
    } catch (const std::exception&) {
        // Callers abandon what they were creating; the refusal above is the only one explained.
    }
    // A refusal, and any exception from the agency lookup, the configuration or the procedure, all
    // end here with NoNextNumber.
    return NoNextNumber;
}

// The logo is loaded once. A null AgencyLogo leaves the cache empty, so the next call queries
// again. An empty or undecodable value caches a null QImage, which is not retried. The returned
// pointer belongs to the module.
const QImage* TdtmMastCfg::GetLogoAsJpeg() {
    if (!FPrimaryAgencyLogo) {
        // qryLogo is left as open or closed as the caller had it.
        const bool wasOpen = qryLogo.Active();
        qryLogo.Open();
        // Only the first row of the primary agency's logos is used.
        const TVqField* logo = qryLogo.FieldByName(QStringLiteral("AgencyLogo"));
        if (!logo->IsNull()) {
            FPrimaryAgencyLogo = std::make_unique<QImage>();
            const QByteArray bytes = logo->Value().toByteArray();
            if (!bytes.isEmpty())
                FPrimaryAgencyLogo->loadFromData(bytes, "JPEG");
        }
        if (!wasOpen)
            qryLogo.Close();
    }
    return FPrimaryAgencyLogo.get();
}

QString TdtmMastCfg::GetServerKey(const QString& AAgencyAbbrev) {
    // An agency row without a key cannot be told from a missing row: neither has a key to give.
    const QVariant key =
        AAgencyAbbrev.isEmpty()
            ? QueryScalar(
                  dbCFG, QStringLiteral("SELECT TOP 1 ServerKey FROM CfgAgncy WHERE [Primary] = 1"))
            : QueryScalar(
                  dbCFG,
                  QStringLiteral(
                      "SELECT TOP 1 ServerKey FROM CfgAgncy WHERE Org_Abbrev = :AgencyAbbrev"),
                  {AAgencyAbbrev});
    // With an empty abbreviation the message reads Agency ''.
    if (key.isNull())
        throw EVqError(
            QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(AAgencyAbbrev));
    return key.toString();
}

QString TdtmMastCfg::GetEmployeeDivision(const QString& sPerno) {
    // Two lookups are made: EMPMAST.DIVISION holds a key into CFGDivisions, and the division name
    // is read from there. An empty key returns at once, without the second query.
    const QString divisionKey =
        QueryScalar(dbEmpMast,
                    QStringLiteral("SELECT DIVISION FROM EMPMAST (READUNCOMMITTED) WHERE PERNO = "
                                   ":PERNO"),
                    {sPerno})
            .toString();
    if (divisionKey.isEmpty())
        return QString();
    return QueryScalar(dbCFG,
                       QStringLiteral("SELECT DIVISION FROM CFGDivisions (READUNCOMMITTED) WHERE "
                                      "UNIQUEKEY = :DIVISIONFOREIGNKEY"),
                       {divisionKey})
        .toString();
}

QString TdtmMastCfg::SharedIniReadString(const QString& ASection, const QString& AIdent,
                                         const QString& ADefault) {
    QSqlQuery q =
        dbCFG.RunSql(QStringLiteral("SELECT /* 000046-000000 */ VariableValue FROM SHAREDINI WHERE "
                                    "VariableGroup = :VariableGroup AND VariableId = :VariableId"),
                     {ASection, AIdent});
    // Only the first matching row is used. A stored empty value is returned as empty, not as
    // ADefault.
    return q.next() ? q.value(0).toString() : ADefault;
}

int TdtmMastCfg::SharedIniReadInteger(const QString& ASection, const QString& AIdent,
                                      int ADefault) {
    bool isNumber = false;
    // The default is passed as text, so a missing row parses back to ADefault. A stored empty or
    // non-numeric value also gives ADefault.
    const int value =
        SharedIniReadString(ASection, AIdent, QString::number(ADefault)).toInt(&isNumber);
    return isNumber ? value : ADefault;
}

bool TdtmMastCfg::SharedIniReadBool(const QString& ASection, const QString& AIdent, bool ADefault) {
    // A missing row passes "-1" or "0" to StrToBool.
    return StrToBool(SharedIniReadString(ASection, AIdent,
                                         ADefault ? QStringLiteral("-1") : QStringLiteral("0")));
}

bool TdtmMastCfg::SharedIniCheckIfExist(const QString& VariableGroup, const QString& VariableId) {
    // True when at least one row matches.
    return dbCFG
        .RunSql(QStringLiteral("SELECT 1 FROM SHAREDINI WHERE VariableGroup = :VariableGroup AND "
                               "VariableId = :VariableId"),
                {VariableGroup, VariableId})
        .next();
}

void TdtmMastCfg::SharedIniWriteString(const QString& VariableGroup, const QString& VariableId,
                                       const QString& VariableValue) {
    try {
        // An existing row is updated; otherwise a row is inserted with a new unique key. The
        // UPDATE passes one value per placeholder in order, so the group and id appear twice, once
        // for the SET list and once for the WHERE clause.
        if (SharedIniCheckIfExist(VariableGroup, VariableId))
            dbCFG.ExecSQL(
                QStringLiteral("UPDATE SharedIni SET VariableGroup = :VariableGroup, VariableId = "
                               ":VariableId, VariableValue = :VariableValue WHERE VariableGroup = "
                               ":VariableGroup AND VariableId = :VariableId"),
                {VariableGroup, VariableId, VariableValue, VariableGroup, VariableId});
        else
            dbCFG.ExecSQL(QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, "
                                         "VariableValue, UniqueKey) VALUES (:VariableGroup, "
                                         ":VariableId, :VariableValue, :UniqueKey)"),
                          {VariableGroup, VariableId, VariableValue, NewUniqueKey()});
    } catch (const std::exception& e) {
        // The error is shown and not raised again, so the caller cannot tell that the write
        // failed.
        Prompts().error(QString::fromUtf8(e.what()) +
                        QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString"));
    }
}

void TdtmMastCfg::AttachCourtTypeCheck(TVqDataSet& ADataSet) {
    ADataSet.SetBeforePost([](TVqDataSet& ACourtTypes) {
        const bool noCode = IsBlank(ACourtTypes, QStringLiteral("CourtCode"));
        const bool noName = IsBlank(ACourtTypes, QStringLiteral("CourtDesc"));
        if (!noCode && !noName)
            return;
        // When both fields are blank, one combined message is shown instead of two.
        if (noCode && noName)
            Prompts().information(QStringLiteral("Court Code and Court Name cannot be blank"));
        else if (noCode)
            Prompts().information(QStringLiteral("Court Code cannot be blank"));
        else
            Prompts().information(QStringLiteral("Court Name cannot be blank"));
        // EAbort stops the post after the message, so the row stays in edit.
        throw EAbort();
    });
}
