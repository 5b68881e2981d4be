/*
 * Serves the import mapping editors from one configuration connection. The constructor binds
 * dbCFG, and setUpDataSets gives every query its statement and connection, links detail queries to
 * their masters, adds lookup fields and installs the handlers that key new rows and check rows
 * before they are written. Callers then open data in a chain: OpenBusinesses or OpenLocations for
 * a package, OpenCodes for a data type, OpenElement for the package's import field of that type,
 * and OpenTranslations, which reads the key Element finds. The check methods refuse a row by
 * raising EVqError from a before-post or before-delete handler.
 */
#include "dmImpDataMapping.h"

#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqServerRoutines.h"
#include "VqUniqueID.h"
#include "utImportValues.h"

#include <QRegularExpression>

namespace {
// A name the database can call: an identifier, with database and schema parts where given.
bool isSqlName(const QString& AName) {
    // The pattern is built once and shared by every call. It allows up to two dotted prefixes
    // before the final identifier: "CFG.dbo.ImportPawn" and "ImportPawn" match, while "a.b.c.d",
    // "1Proc" and the empty string do not.
    static const QRegularExpression name(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.){0,2}[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(AName).hasMatch();
}

// Because the value is trimmed, a field holding only blanks counts as empty in every check that
// uses this helper.
QString text(const TVqDataSet& ADataSet, const char* AField) {
    return ADataSet.FieldByName(QLatin1String(AField))->AsString().trimmed();
}

// Runs ADataSet again with its parameter AParam set to AValue.
void reopen(TVqDataSet& ADataSet, const QString& AParam, const QVariant& AValue) {
    // The query is closed before the parameter changes so that Open runs the statement again with
    // the new value rather than keeping the old result.
    ADataSet.Close();
    ADataSet.ParamByName(AParam).SetValue(AValue);
    ADataSet.Open();
}

// One more than the highest AField of ADataSet's rows: a new row goes last.
int nextOrder(const TVqDataSet& ADataSet, const char* AField) {
    // Scans every row of the dataset. With orders 1 and 3 it returns 4; with no rows it returns 1.
    // Because highest starts at 0, an empty value, which reads as 0, or a negative one never
    // lowers the result below 1.
    const TVqField* field = ADataSet.FieldByName(QLatin1String(AField));
    int highest = 0;
    for (int row = 0; row < ADataSet.RecordCount(); ++row)
        highest = std::max(highest, ADataSet.FieldValueAt(row, field).toInt());
    return highest + 1;
}

// The routine that a procedure name calls, if the site has it.
std::optional<TVqServerRoutine> routine(TVqSQLDatabase& ADb, const QString& AName) {
    // A built-in routine of the name wins. Only when there is none, and the site's database can
    // call its own functions, is the database asked. Otherwise the result is empty and
    // checkProcedure refuses the name.
    if (const TVqServerRoutine* builtIn = TVqServerRoutines::Find(AName))
        return *builtIn;
    if (!ADb.Traits().CallsDatabaseFunctions())
        return std::nullopt;
    return TVqServerRoutines::DatabaseFunction(ADb, AName);
}
} // namespace

// The order matters: the connection must be bound and each query given its statement before
// qryExporter can be opened.
TdtmImpDataMapping::TdtmImpDataMapping(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dtmImpDataMapping"));
    BindConnection(dbCFG, "dbCFG", "CFG", VqConfigInfo);
    setUpDataSets();
    qryExporter.Open();
}

TdtmImpDataMapping::~TdtmImpDataMapping() = default;

// Built once on first call. The first entry also supplies qryKDVCode's initial statement in
// setUpDataSets, so reordering the list changes which codes that query starts with. Category is
// the value OpenElement passes as :scategory.
const QList<TImportDataType>& TdtmImpDataMapping::DataTypes() {
    static const QList<TImportDataType> types{
        {QStringLiteral("HAIR COLOR"), QStringLiteral("HAIRCOLOR"),
         QStringLiteral("select code, descript as description, uniquekey from cfghair ORDER BY "
                        "descript")},
        {QStringLiteral("EYE COLOR"), QStringLiteral("EYECOLOR"),
         QStringLiteral("select code, descript as description, uniquekey from cfgeyes ORDER BY "
                        "descript")},
        {QStringLiteral("RACE"), QStringLiteral("RACE"),
         QStringLiteral("select race as code, descript as description, uniquekey from cfgrace "
                        "ORDER BY descript")},
        {QStringLiteral("WARRANT TYPE"), QStringLiteral("WARRANTTYPE"),
         QStringLiteral("select arresttype as code, longdescription as description, uniquekey "
                        "from  ARREST.DBO.CFGARRTYPE where groupid = 1 ORDER BY longdescription")},
        {QStringLiteral("WARRANT STATUS"), QStringLiteral("WARRANTSTATUS"),
         QStringLiteral("select code, description, uniquekey from  CfgStatusTYPE where Include = "
                        "1 ORDER BY description")},
        {QStringLiteral("PROPERTY TYPE"), QStringLiteral("PROPERTY"),
         QStringLiteral("select description, uniquekey from  CFG.DBO.CfgPropertyType where "
                        "Include = 1 AND Vehicle = 0 ORDER BY description")},
        {QStringLiteral("TRANSACTION TYPE"), QStringLiteral("PAWNTRANSACTION"),
         QStringLiteral("select LongDescr as code, LongDescr as description, uniquekey from  "
                        "CFG.DBO.CfgChoices where groupid = 109 ORDER BY LongDescr")},
    };
    return types;
}

// Name is what users see; the tag is what the configuration stores in SpecialProcessing.
const QList<TSpecialProcessingKind>& TdtmImpDataMapping::SpecialProcessingKinds() {
    static const QList<TSpecialProcessingKind> kinds{
        {QStringLiteral("House number of a street address"), HouseNumberTag},
        {QStringLiteral("Direction prefix of a street address"), StreetDirectionTag},
        {QStringLiteral("Street name of a street address"), StreetNameTag},
        {QStringLiteral("State code of a licence or ID"), StateCodeTag},
        {QStringLiteral("Time of a date and time"), TimeOnlyTag},
    };
    return kinds;
}

const QStringList& TdtmImpDataMapping::ParamDataTypes() {
    static const QStringList types{
        QStringLiteral("BOOLEAN"), QStringLiteral("DATE"),   QStringLiteral("DATETIME"),
        QStringLiteral("FLOAT"),   QStringLiteral("HEIGHT"), QStringLiteral("INTEGER"),
        QStringLiteral("REAL"),    QStringLiteral("STRING"), QStringLiteral("TIME")};
    return types;
}

// The values offered for a parameter's ParamType column.
const QStringList& TdtmImpDataMapping::ParamTypes() {
    static const QStringList types{QStringLiteral("ARRESTNO"), QStringLiteral("MNINO"),
                                   QStringLiteral("PAWNNO"), QStringLiteral("SUCCESS"),
                                   QStringLiteral("UNIQUEKEY")};
    return types;
}

void TdtmImpDataMapping::setUpDataSets() {
    // Binds each query to its object name and statement, so that one loop can apply the same
    // settings to all of them.
    const struct {
        TVqMSQuery& Query;
        const char* Name;
        QString Sql;
    } dataSets[] = {
        {qryExporter, "qryExporter",
         QStringLiteral("SELECT ExportingDescription, uniquekey, Application FROM ImpCfgFormat "
                        "ORDER BY ExportingDescription")},
        {qryLocation, "qryLocation",
         QStringLiteral("SELECT uniquekey, exportingdescription, fileformat, publishlocation, "
                        "successlocation, faillocation, comments, timersetting FROM ImpCfgFormat "
                        "WHERE ExportingDescription = :sexport")},
        {qryExportBiz, "qryExportBiz",
         QStringLiteral("SELECT MBI.business AS BusinessName, Biz.mbino FROM impcfgbusiness Biz "
                        "LEFT JOIN MBI.dbo.MBI MBI ON MBI.ORSKBID = Biz.MBINo WHERE fkFormat = "
                        ":Format")},
        {qryElement, "qryElement",
         QStringLiteral("SELECT e.uniquekey FROM impcfgelement e JOIN impcfgformat a ON "
                        "a.uniquekey = e.fkFormat JOIN impcfgcategory c ON c.uniquekey = "
                        "e.fkcategory WHERE e.includeflag = 1 AND a.ExportingDescription = "
                        ":sexport AND c.category = :scategory")},
        {qryMap, "qryMap",
         QStringLiteral("select uniquekey, fkelement, fkkdvcode, importcode, codedesc from "
                        "impcfgdatamap where fkelement = :selement\nORDER BY ImportCode")},
        {qryKDVCode, "qryKDVCode", DataTypes().first().CodeSql},
        {qryStoredProcs, "qryStoredProcs",
         QStringLiteral("SELECT Uniquekey, SpName FROM ImpCfgStoredProcs ORDER BY SpName")},
        {qryFormatProcs, "qryFormatProcs",
         QStringLiteral("SELECT Uniquekey, FKFormat, FkStoredProcs, ProcessOrder FROM "
                        "ImpCfgSPXref WHERE FKFormat = :uniquekey ORDER BY ProcessOrder")},
        {qryParams, "qryParams",
         QStringLiteral("SELECT Uniquekey, FkStoredProcs, ParamName, ParamOrder, InputParam, "
                        "ParamDataType, DefaultValue, Required, ParamType FROM "
                        "ImpCfgStoredProcParams WHERE FkStoredProcs = :Uniquekey ORDER BY "
                        "ParamOrder")},
        {qryElements, "qryElements",
         QStringLiteral("SELECT Uniquekey, FKFormat, ImportFieldName, FkCategory, IncludeFlag "
                        "FROM ImpCfgElement WHERE FKFormat = :uniquekey ORDER BY "
                        "ImportFieldName")},
        {qryCategories, "qryCategories",
         QStringLiteral("SELECT Uniquekey, Category, DBTableName, ValueField, FilterField FROM "
                        "ImpCfgCategory ORDER BY Category")},
        {qryFormatProcParams, "qryFormatProcParams",
         QStringLiteral("SELECT Uniquekey, FkStoredProcs, ParamName, ParamOrder FROM "
                        "ImpCfgStoredProcParams WHERE FkStoredProcs = :FkStoredProcs ORDER BY "
                        "ParamOrder")},
        {qryParamFields, "qryParamFields",
         QStringLiteral("SELECT ImpCfgSpElementXref.Uniquekey, ImpCfgSpElementXref.fkFormat, "
                        "ImpCfgSpElementXref.FkSpParam, ImpCfgSpElementXref.FkImportField, "
                        "ImpCfgSpElementXref.LocalVarName, ImpCfgSpElementXref.LocalVarType, "
                        "ImpCfgSpElementXref.SpecialProcessing FROM ImpCfgSpElementXref JOIN "
                        "ImpCfgStoredProcParams ON FkSpParam = ImpCfgStoredProcParams.UniqueKey "
                        "WHERE ImpCfgSpElementXref.fkFormat = :FKFormat AND "
                        "ImpCfgStoredProcParams.FkStoredProcs = :FkStoredProcs ORDER BY "
                        "ImpCfgStoredProcParams.ParamOrder")},
    };
    // Every query gets its object name, the dbCFG connection and its statement.
    for (const auto& d : dataSets) {
        d.Query.setObjectName(QLatin1String(d.Name));
        d.Query.SetConnection(&dbCFG);
        d.Query.SetSQLText(d.Sql);
    }
    // Sets the column title the grid shows for the business name.
    qryExportBiz.DeclareField(QStringLiteral("businessname"))
        ->SetDisplayLabel(QStringLiteral("Pawn Shop"));
    // System codes are only listed and looked up here, never edited.
    qryKDVCode.SetReadOnly(true);

    // Detail queries follow the current row of their master. The named master fields supply the
    // detail's parameters; for qryParamFields the semicolon-separated list feeds both :FKFormat
    // and :FkStoredProcs.
    qryFormatProcs.SetMasterSource(&qryExporter, QStringLiteral("uniquekey"));
    qryElements.SetMasterSource(&qryExporter, QStringLiteral("uniquekey"));
    qryParams.SetMasterSource(&qryStoredProcs, QStringLiteral("Uniquekey"));
    qryFormatProcParams.SetMasterSource(&qryFormatProcs, QStringLiteral("FkStoredProcs"));
    qryParamFields.SetMasterSource(&qryFormatProcs, QStringLiteral("FKFormat;FkStoredProcs"));
    // Lookup fields show names instead of keys: the procedure name, the category, the parameter
    // name and the import field name.
    qryFormatProcs.AddLookupField(QStringLiteral("StoreProc"), QStringLiteral("FkStoredProcs"),
                                  &qryStoredProcs, QStringLiteral("Uniquekey"),
                                  QStringLiteral("SpName"));
    qryElements.AddLookupField(QStringLiteral("Category"), QStringLiteral("FkCategory"),
                               &qryCategories, QStringLiteral("Uniquekey"),
                               QStringLiteral("Category"));
    qryParamFields.AddLookupField(QStringLiteral("Param"), QStringLiteral("FkSpParam"),
                                  &qryFormatProcParams, QStringLiteral("Uniquekey"),
                                  QStringLiteral("ParamName"));
    qryParamFields.AddLookupField(QStringLiteral("Field"), QStringLiteral("FkImportField"),
                                  &qryElements, QStringLiteral("Uniquekey"),
                                  QStringLiteral("ImportFieldName"));

    // A new row of any configuration table gets its key, and a detail row its master's.
    const auto newKey = [](TVqDataSet& ADataSet) {
        // Gives the new row a fresh unique key.
        ADataSet.FieldByName(QStringLiteral("Uniquekey"))->SetValue(NewUniqueKey());
    };
    // These four tables need nothing on a new row but a key.
    for (TVqMSQuery* query : {&qryLocation, &qryStoredProcs, &qryCategories, &qryFormatProcParams})
        query->SetOnNewRecord(newKey);
    // Keys a detail row and copies its master's current key into the detail's foreign key, so the
    // new row belongs to the master shown.
    const auto newDetail = [newKey](TVqDataSet& ADetail, const char* AField,
                                    const TVqDataSet& AMaster, const char* AMasterField) {
        newKey(ADetail);
        ADetail.FieldByName(QLatin1String(AField))
            ->SetValue(AMaster.FieldByName(QLatin1String(AMasterField))->Value());
    };
    // A procedure run by a format is appended after the highest ProcessOrder already present.
    qryFormatProcs.SetOnNewRecord([=, this](TVqDataSet& ARow) {
        newDetail(ARow, "FKFormat", qryExporter, "uniquekey");
        ARow.FieldByName(QStringLiteral("ProcessOrder"))->SetValue(nextOrder(ARow, "ProcessOrder"));
    });
    qryElements.SetOnNewRecord([=, this](TVqDataSet& ARow) {
        newDetail(ARow, "FKFormat", qryExporter, "uniquekey");
        // New import fields start included; qryElement only finds elements whose includeflag is 1.
        ARow.FieldByName(QStringLiteral("IncludeFlag"))->SetValue(1);
    });
    // New parameters default to required-off string inputs and are placed after the last
    // ParamOrder.
    qryParams.SetOnNewRecord([=, this](TVqDataSet& ARow) {
        newDetail(ARow, "FkStoredProcs", qryStoredProcs, "Uniquekey");
        ARow.FieldByName(QStringLiteral("InputParam"))->SetValue(1);
        ARow.FieldByName(QStringLiteral("Required"))->SetValue(0);
        ARow.FieldByName(QStringLiteral("ParamDataType"))->SetValue(QStringLiteral("STRING"));
        ARow.FieldByName(QStringLiteral("ParamOrder"))->SetValue(nextOrder(ARow, "ParamOrder"));
    });
    // A parameter feed takes its format from the procedure row of the format it is added under.
    qryParamFields.SetOnNewRecord(
        [=, this](TVqDataSet& ARow) { newDetail(ARow, "fkFormat", qryFormatProcs, "FKFormat"); });
    // Each handler raises EVqError to refuse the row, which then stays in edit.
    qryMap.SetBeforePost([this](TVqDataSet&) { checkTranslation(); });
    qryStoredProcs.SetBeforePost([this](TVqDataSet&) { checkProcedure(); });
    qryStoredProcs.SetBeforeDelete([this](TVqDataSet&) { checkProcedureUnused(); });
    // A format's procedure row without a chosen procedure is refused before it is written.
    qryFormatProcs.SetBeforePost([](TVqDataSet& ARow) {
        if (text(ARow, "FkStoredProcs").isEmpty())
            throw EVqError(QStringLiteral("A stored procedure must be chosen."));
    });
    // A parameter feed without a chosen parameter is refused before it is written.
    qryParamFields.SetBeforePost([](TVqDataSet& ARow) {
        if (text(ARow, "FkSpParam").isEmpty())
            throw EVqError(QStringLiteral("A parameter must be chosen."));
    });
    qryParams.SetBeforePost([this](TVqDataSet&) { checkParameter(); });
}

// qryExportBiz is closed first, so a package without an application leaves the shop list closed
// instead of showing the previous package's shops.
void TdtmImpDataMapping::OpenBusinesses(const QString& ADescription) {
    qryExportBiz.Close();
    qryExporter.Locate(QStringLiteral("ExportingDescription"), {ADescription});
    if (PackageHasApplication())
        reopen(qryExportBiz, QStringLiteral("Format"),
               qryExporter.FieldByName(QStringLiteral("uniquekey"))->Value());
}

// Reads the location row of the package named ADescription.
void TdtmImpDataMapping::OpenLocations(const QString& ADescription) {
    reopen(qryLocation, QStringLiteral("sexport"), ADescription);
}

// An empty package list, or an Application value that is null, gives false.
bool TdtmImpDataMapping::PackageHasApplication() const {
    return !qryExporter.IsEmpty() &&
           !qryExporter.FieldByName(QStringLiteral("Application"))->IsNull();
}

// Swaps in the data type's own code statement before opening, so CodeDescription and the code list
// refer to that type.
void TdtmImpDataMapping::OpenCodes(const TImportDataType& ADataType) {
    qryKDVCode.SetSQLText(ADataType.CodeSql);
    qryKDVCode.Open();
}

// Both parameters are set before Open: the package description and the data type's Category.
void TdtmImpDataMapping::OpenElement(const QString& ADescription,
                                     const TImportDataType& ADataType) {
    qryElement.Close();
    qryElement.ParamByName(QStringLiteral("sexport")).SetValue(ADescription);
    qryElement.ParamByName(QStringLiteral("scategory")).SetValue(ADataType.Category);
    qryElement.Open();
}

// Depends on OpenElement having run first. When Element is empty, the statement runs with an empty
// key.
void TdtmImpDataMapping::OpenTranslations() {
    reopen(qryMap, QStringLiteral("selement"), Element());
}

// Only the first row counts if several included elements match. The result is empty when
// qryElement is closed or has no rows.
QString TdtmImpDataMapping::Element() const {
    return qryElement.Active() && !qryElement.IsEmpty()
               ? qryElement.FieldValueAt(0, qryElement.FieldByName(QStringLiteral("uniquekey")))
                     .toString()
               : QString();
}

// The code is upper-cased to match the form checkTranslation stores. An empty code leaves
// importcode unset for the user to fill in.
void TdtmImpDataMapping::AppendTranslation(const QString& AImportCode) {
    qryMap.Append();
    qryMap.FieldByName(QStringLiteral("fkelement"))->SetValue(Element());
    if (!AImportCode.isEmpty())
        qryMap.FieldByName(QStringLiteral("importcode"))->SetValue(AImportCode.toUpper());
}

// Looks up the key among whatever qryKDVCode currently holds, so OpenCodes must already have been
// called for the data type being shown.
QString TdtmImpDataMapping::CodeDescription(const QVariant& AKey) {
    return qryKDVCode.Lookup(QStringLiteral("uniquekey"), {AKey}, QStringLiteral("description"))
        .toString()
        .trimmed();
}

// The value is checked trimmed and upper-cased: " abc " becomes "ABC" with 3 characters, while an
// 11-character value exceeds ImportCodeWidth and is refused.
void TdtmImpDataMapping::checkTranslation() {
    TVqField* code = qryMap.FieldByName(QStringLiteral("importcode"));
    const QString value = code->AsString().trimmed().toUpper();
    if (value.isEmpty())
        throw EVqError(QStringLiteral("An import value must be given."));
    if (value.size() > ImportCodeWidth)
        throw EVqError(QStringLiteral("The import value %1 is longer than %2 characters.")
                           .arg(value)
                           .arg(ImportCodeWidth));
    if (qryMap.FieldByName(QStringLiteral("fkkdvcode"))->AsString().trimmed().isEmpty())
        throw EVqError(QStringLiteral("A system code must be chosen for %1.").arg(value));
    // A new row may have no key yet. One is assigned here so that the duplicate query's "uniquekey
    // <> :k" excludes only this row itself.
    QString key = text(qryMap, "uniquekey");
    if (key.isEmpty()) {
        key = NewUniqueKey();
        qryMap.FieldByName(QStringLiteral("uniquekey"))->SetValue(key);
    }
    // The engine matches file values without regard to case: a second translation of the same
    // value would never be used.
    if (QueryScalar(dbCFG,
                    QStringLiteral("SELECT COUNT(*) FROM ImpCfgDataMap WHERE fkelement = :e AND "
                                   "UPPER(importcode) = :c AND uniquekey <> :k"),
                    {text(qryMap, "fkelement"), value, key})
            .toInt() > 0)
        throw EVqError(
            QStringLiteral("The import value %1 is already translated for this field.").arg(value));
    // Writes the normalised value back, so the stored code is always trimmed and upper-case.
    code->SetValue(value);
}

// The name's form is checked before the lookup, so only identifier-shaped names ever reach
// routine.
void TdtmImpDataMapping::checkProcedure() {
    const QString name = text(qryStoredProcs, "SpName");
    if (!isSqlName(name))
        throw EVqError(QStringLiteral("'%1' is not a stored procedure name.").arg(name));
    if (!routine(dbCFG, name))
        throw EVqError(QStringLiteral("The database has no stored procedure %1.").arg(name));
}

// The parameter count and the format count are summed in one statement. Either being non-zero
// blocks the delete.
void TdtmImpDataMapping::checkProcedureUnused() {
    // Its parameters and the formats that run it would be left pointing at nothing.
    const QString key = text(qryStoredProcs, "Uniquekey");
    if (QueryScalar(dbCFG,
                    QStringLiteral("SELECT (SELECT COUNT(*) FROM ImpCfgStoredProcParams WHERE "
                                   "FkStoredProcs = :p) + (SELECT COUNT(*) FROM ImpCfgSPXref "
                                   "WHERE FkStoredProcs = :x)"),
                    {key, key})
            .toInt() > 0)
        throw EVqError(QStringLiteral("The stored procedure %1 still has parameters or is run by "
                                      "a format; remove those first.")
                           .arg(text(qryStoredProcs, "SpName")));
}

// The name must be a plain identifier with no dots. The procedure checked is the current
// qryStoredProcs row, which is qryParams' master.
void TdtmImpDataMapping::checkParameter() {
    const QString name = text(qryParams, "ParamName");
    if (!isSqlName(name) || name.contains(QLatin1Char('.')))
        throw EVqError(QStringLiteral("'%1' is not a parameter name.").arg(name));
    const QString procedure = text(qryStoredProcs, "SpName");
    const std::optional<TVqServerRoutine> called = routine(dbCFG, procedure);
    // When the procedure cannot be found, the parameter is accepted without comparing it to
    // anything.
    if (called &&
        std::none_of(called->Params.begin(), called->Params.end(), [&](const TVqParam& AParam) {
            QString own = AParam.Name();
            // The server's leading "@" is stripped and case ignored, so "@StoreId" matches
            // "storeid".
            own.remove(QRegularExpression(QStringLiteral("^@")));
            return own.compare(name, Qt::CaseInsensitive) == 0;
        }))
        throw EVqError(
            QStringLiteral("The stored procedure %1 has no parameter %2.").arg(procedure, name));
}
