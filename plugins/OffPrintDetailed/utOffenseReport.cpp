/*
 * Reads one offense report into a TOffenseReport: the offense row from the offense database, then
 * its property items, then its agency's name and logo from the configuration database. Each read
 * goes through Rows, which opens a read-only query whose named parameters come from a map. Nothing
 * after the offense row is read when that row is missing.
 */
#include "utOffenseReport.h"

#include "VqField.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"

#include <QVariantMap>
#include <memory>

namespace {
// The rows of a read-only statement on ADatabase, its parameters set by name.
std::unique_ptr<TVqMSQuery> Rows(TVqSQLDatabase& ADatabase, const QString& ASql,
                                 const QVariantMap& AParams) {
    // The caller owns the query through the returned pointer, so it is freed when that pointer
    // goes out of scope.
    std::unique_ptr<TVqMSQuery> query(ADatabase.CreateDataSet());
    query->SetReadOnly(true);
    query->SetSQLText(ASql);
    // Each key of AParams must match a :name parameter in ASql.
    for (auto it = AParams.cbegin(); it != AParams.cend(); ++it)
        query->ParamByName(it.key()).SetValue(it.value());
    query->Open();
    return query;
}

QString Text(const TVqMSQuery& ARow, const char* AField) {
    return ARow.FieldByName(QLatin1String(AField))->AsString().trimmed();
}

QDateTime DateTime(const TVqMSQuery& ARow, const char* AField) {
    return ARow.FieldByName(QLatin1String(AField))->AsDateTime();
}

void ReadProperty(TVqSQLDatabase& AOffense, TOffenseReport& AResult) {
    const std::unique_ptr<TVqMSQuery> items =
        Rows(AOffense,
             QStringLiteral("SELECT DESCRIPT, SERNO, OAN, BRAND, MODELNO, VALUE FROM OFFPROP "
                            "(readuncommitted) WHERE REPORTNO = :REPORTNO ORDER BY DESCRIPT, "
                            "SERNO"),
             {{QStringLiteral("REPORTNO"), AResult.ReportNumber}});
    // Items arrive ordered by description and then serial number, as the statement asks.
    for (items->First(); !items->Eof(); items->Next()) {
        TOffenseProperty item{Text(*items, "DESCRIPT"), Text(*items, "SERNO"),
                              Text(*items, "OAN"),      Text(*items, "BRAND"),
                              Text(*items, "MODELNO"),  std::nullopt};
        const TVqField* value = items->FieldByName(QStringLiteral("VALUE"));
        // A null VALUE stays nullopt rather than 0. The layout leaves that cell blank, while its
        // total counts the item as 0.
        if (!value->IsNull())
            item.Value = value->AsFloat();
        AResult.Property.append(item);
    }
}

// The agency the report names, else the primary one.
void ReadAgency(TVqSQLDatabase& AConfig, const QString& AAgency, TOffenseReport& AResult) {
    const std::unique_ptr<TVqMSQuery> agencies =
        Rows(AConfig,
             QStringLiteral("SELECT UNIQUEKEY, ORG, ORG_ABBREV FROM CFGAGNCY (readuncommitted) "
                            "WHERE ORG_ABBREV = :AGENCY OR [PRIMARY] = 1"),
             {{QStringLiteral("AGENCY"), AAgency}});
    // With neither the named agency nor a primary one, the name stays empty and the logo stays
    // null.
    if (agencies->IsEmpty())
        return;
    // The statement returns the named agency and any primary one in no set order. The loop stops
    // on the row whose abbreviation equals the report's, ignoring case, so "abc" stops on "ABC".
    for (agencies->First(); !agencies->Eof(); agencies->Next())
        if (Text(*agencies, "ORG_ABBREV").compare(AAgency, Qt::CaseInsensitive) == 0)
            break;
    // Running off the end means no row matched by abbreviation, so the first row returned is used
    // instead: one that was selected only for being primary.
    if (agencies->Eof())
        agencies->First();
    AResult.AgencyName = Text(*agencies, "ORG");
    // The logo is looked up by the chosen agency's UNIQUEKEY, not by its abbreviation.
    const std::unique_ptr<TVqMSQuery> logo =
        Rows(AConfig,
             QStringLiteral("SELECT AgencyLogo FROM CFGLOGO (readuncommitted) WHERE AGENCY = "
                            ":AGENCY"),
             {{QStringLiteral("AGENCY"), Text(*agencies, "UNIQUEKEY")}});
    // With no logo row the image stays null, and the title band then leaves no room for a logo.
    if (!logo->IsEmpty())
        AResult.AgencyLogo.loadFromData(
            logo->FieldByName(QStringLiteral("AgencyLogo"))->Value().toByteArray());
}
} // namespace

std::optional<TOffenseReport> ReadOffenseReport(TVqSQLDatabase& AOffense, TVqSQLDatabase& AConfig,
                                                const QString& AReportNumber) {
    const std::unique_ptr<TVqMSQuery> offense =
        Rows(AOffense,
             QStringLiteral("SELECT REPORTNO, AGENCY, REPORTDATE, REPORTTIME, OCCURDATE, "
                            "OCCURTIME, NARRATIVE FROM OFFENSE (readuncommitted) WHERE REPORTNO "
                            "= :REPORTNO"),
             {{QStringLiteral("REPORTNO"), AReportNumber}});
    // No row means no such report; the caller tells the user.
    if (offense->IsEmpty())
        return std::nullopt;
    TOffenseReport result;
    result.ReportNumber = Text(*offense, "REPORTNO");
    result.ReportDate = DateTime(*offense, "REPORTDATE");
    result.ReportTime = Text(*offense, "REPORTTIME");
    result.OccurDate = DateTime(*offense, "OCCURDATE");
    result.OccurTime = Text(*offense, "OCCURTIME");
    // The narrative keeps its own line breaks and indents; only blank lines at its end go.
    result.Narrative = offense->FieldByName(QStringLiteral("NARRATIVE"))->AsString();
    // For example, "text\n\n  " becomes "text", while inner line breaks and leading indents stay.
    while (!result.Narrative.isEmpty() && result.Narrative.back().isSpace())
        result.Narrative.chop(1);
    // Property is read by the report number as trimmed from the row, and the agency only after
    // that.
    ReadProperty(AOffense, result);
    ReadAgency(AConfig, Text(*offense, "AGENCY"), result);
    return result;
}
