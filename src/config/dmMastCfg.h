#pragma once

#include "VqConfigInfo.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqProcessWide.h"
#include "VqSQLDatabase.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class IVqSignedInUser;

// The primary agency as printed reports show it.
class IPrimaryAgencyInfoProvider {
public:
    virtual ~IPrimaryAgencyInfoProvider() = default;
    // The logo picture (owned by the provider); nullptr when the agency has none.
    virtual const QImage* GetLogoAsJpeg() = 0;
    virtual QString GetAgencyName() = 0;
};

// What the dispatch geography calls its areas: the primary area, three law, three fire and
// three EMS sub-areas, and the short labels of the primary area and the first two law sub-areas.
struct TGeoAreaNames {
    QString PrimaryName;
    QString LawSub1Name, LawSub2Name, LawSub3Name;
    QString FireSub1Name, FireSub2Name, FireSub3Name;
    QString EmsSub1Name, EmsSub2Name, EmsSub3Name;
    QString PrimaryShort, LawSub1Short, LawSub2Short;
};

// The agency's telephone area code and its geographic area labels, read once when the master
// configuration module is created (empty before that).
const QString& AreaCode();
const TGeoAreaNames& GeoAreaNames();

// Agency-wide settings for every window: the user's agency and its attributes, the agency logo,
// document numbers drawn from the server's counters, the shared settings kept in the
// configuration database, juvenile age limits, and the configuration tables with their display
// order. One instance lives for the whole run; see dtmMastCfg().
class TdtmMastCfg : public QObject,
                    public IPrimaryAgencyInfoProvider,
                    public TVqProcessWide<TdtmMastCfg> {
    Q_OBJECT
public:
    // The answers of lookups that report failure by value instead of raising.
    static inline const QString AgencyValueNotFound = QStringLiteral("XXXX");
    static inline const QString NoNextNumber = QStringLiteral("ERRORERRORERROR");
    static constexpr int DefaultJuvenileAge = 18;

    // Sets up the connections and datasets, then reads what the module keeps for the run; an
    // error while reading is reported and the rest of the reading is skipped. Registers itself
    // as dtmMastCfg() when no module is registered.
    explicit TdtmMastCfg(QObject* AOwner = nullptr);
    ~TdtmMastCfg() override;

    // The signed-in user (not owned); nullptr while nobody is signed in.
    void SetSignedInUser(IVqSignedInUser* AUser) { FSignedInUser = AUser; }

    // One attribute of the user's agency by keyword ("NAME", "ABBREV", ... in any letter case);
    // AgencyValueNotFound for an unknown keyword, no agency row, or any error.
    QString GetAgencyValue(const QString& AKeyword);
    QString GetAgencyName() override;
    // The next number of a counter for the agency (the user's agency when empty), or
    // NoNextNumber: a refusal by the server is shown in an error box, other failures are not.
    QString GetNextNumber(const QString& sWhatType, const QString& sAgency);
    const QImage* GetLogoAsJpeg() override;
    // The server key of the agency, or of the primary agency when AAgencyAbbrev is empty; raises
    // EVqError when there is no such agency or it has no key.
    QString GetServerKey(const QString& AAgencyAbbrev);
    // The division name of an employee; empty when the employee has none.
    QString GetEmployeeDivision(const QString& sPerno);

    // Shared settings: a section is a VariableGroup, an identifier a VariableId.
    QString SharedIniReadString(const QString& ASection, const QString& AIdent,
                                const QString& ADefault);
    // ADefault also when the value is not a whole number.
    int SharedIniReadInteger(const QString& ASection, const QString& AIdent, int ADefault);
    // Numbers are true unless 0, "true" and "false" are taken in any letter case; anything else
    // raises EVqError.
    bool SharedIniReadBool(const QString& ASection, const QString& AIdent, bool ADefault);
    bool SharedIniCheckIfExist(const QString& VariableGroup, const QString& VariableId);
    // Updates the setting or adds it; a failure is shown in an error box and goes no further.
    void SharedIniWriteString(const QString& VariableGroup, const QString& VariableId,
                              const QString& VariableValue);

    int JuvenileSuspectAge() const { return FJuvenileSuspectAge; }
    int JuvenileVictimAge() const { return FJuvenileVictimAge; }
    int JuvenileAge() const { return FJuvenileAge; }
    const QString& tblEMPMAST_TableName() const { return FEmpMastTableName; }

    // Refuses to post a court type whose CourtCode or CourtDesc is blank: the user is told which
    // and the post is abandoned with EAbort.
    static void AttachCourtTypeCheck(TVqDataSet& ADataSet);

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbCFG;
    TVqSQLDatabase dbEmpMast;
    TVqSQLDatabase dbCAD;
    TVqSQLDatabase dbCADMain;
    TVqSQLDatabase dbMCT_WEB;
    TVqSQLDatabase dbOffense;

    TVqMSTable tblCFGAGNCY;
    TVqMSQuery qryLogo;     // the primary agency's logo
    TVqMSQuery qryLogoList; // the logos of the current row of tblCFGAGNCY
    TVqMSTable tblCfgNextNumber;
    TVqMSTable tblCFGUNIT;
    TVqMSTable tblCFG_PGEO;
    TVqMSTable tblCFGRANK;
    TVqMSTable tblCFGPUNIT;
    TVqMSTable tblCFGPOSIT;
    TVqMSTable tblAREACODE;
    TVqMSTable tblCfgTerminateReason;
    TVqMSTable tblCfgEmpMastHistType;
    TVqMSTable tblCFGHAIR;
    TVqMSTable tblCFGEYES;
    TVqMSTable tblCFGSTATE;
    TVqMSTable tblCFGSTATES;
    TVqMSTable tblCFGRACE_FBI;
    TVqMSTable tblCFGHAIR_FBI;
    TVqMSTable tblCFGEYES_FBI;
    TVqMSTable tblNCICCODE;
    TVqMSTable tblGANGCFG;
    TVqMSTable tblVEHCLR;
    TVqMSTable tblVEHSTYLE;
    TVqMSTable tblCADGEO;
    TVqMSTable tblCfgGeoAreaNames;
    TVqMSQuery sqlEmpMast_Select; // the employee list
    TVqMSTable tblEMPMAST;
    TVqMSTable tblPAGE_GTW;
    TVqMSTable tblCfgChoices;
    TVqMSQuery qryProperty; // one property type by UniqueKey
    TVqMSStoredProc spGetNextNumber;

private:
    void SetUpConnections();
    void SetUpDataSets();
    // The reading done once at creation, step by step.
    void DataModuleCreate();
    void ReadAreaCode();
    void ReadGeoAreaNames();
    // The agency row filter for GetAgencyValue.
    QString AgencyFilter();
    // The value of the keyword's column in the current agency row; AgencyValueNotFound for an
    // unknown keyword.
    QString AgencyColumnValue(const QString& AKeyword) const;

    IVqSignedInUser* FSignedInUser = nullptr;
    int FJuvenileSuspectAge = DefaultJuvenileAge;
    int FJuvenileVictimAge = DefaultJuvenileAge;
    int FJuvenileAge = DefaultJuvenileAge;
    QString FEmpMastTableName;
    std::unique_ptr<QImage> FPrimaryAgencyLogo;
};

// The module of the run; nullptr when none exists.
inline TdtmMastCfg* dtmMastCfg() {
    return TdtmMastCfg::Instance();
}

// GetAgencyValue of the module of the run; AgencyValueNotFound when there is none.
QString GetAgencyValue(const QString& AKeyword);
