/*
 * Gathers everything a pawn ticket printout shows into one TPawnTicket. The ticket and its items
 * come from the pawn database; article names and the primary agency come from the configuration
 * database. ReadPawnTicket opens the header row first and returns nothing when there is none.
 * Otherwise ReadHeader fills the header, ReadItems looks items up by the PawnNumber the header
 * stored (so it must run after it), and ReadAgency adds the agency's name and logo. TReading opens
 * as soon as it is built, and its Text trims every value.
 */
#include "utPawnTicket.h"

#include "VqField.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"

#include <QHash>
#include <algorithm>

namespace {
// A read-only query on ADatabase, opened with its parameters given in order.
class TReading : public TVqMSQuery {
public:
    // Parameters are set before Open, so the query runs with their values and can be read as soon
    // as it is constructed.
    TReading(TVqSQLDatabase& ADatabase, const QString& ASql,
             const QList<std::pair<const char*, QVariant>>& AParams = {}) {
        SetConnection(&ADatabase);
        SetReadOnly(true);
        SetSQLText(ASql);
        for (const auto& [name, value] : AParams)
            ParamByName(QLatin1String(name)).SetValue(value);
        Open();
    }

    // Trimmed, so values padded to their column's width come out without trailing blanks.
    QString Text(const char* AField) const {
        return FieldByName(QLatin1String(AField))->AsString().trimmed();
    }
    QDateTime DateTime(const char* AField) const {
        return FieldByName(QLatin1String(AField))->AsDateTime();
    }
};

void ReadHeader(TReading& ATicket, TPawnTicket& AResult) {
    // The number stored in the row, not the caller's argument, becomes the key ReadItems selects
    // items by.
    AResult.PawnNumber = ATicket.Text("PAWNTICKNO");
    AResult.ShopTicketNumber = ATicket.Text("CONTROLNO");
    AResult.Date = ATicket.DateTime("TRANSDATE");
    AResult.Time = ATicket.Text("TRANSTIME");
    AResult.Type = ATicket.Text("TRANSTYPE");
    AResult.ShopMBINumber = ATicket.Text("BORSKBID");
    AResult.ShopName = ATicket.Text("BBUSINESS");
    AResult.CustomerMNINumber = ATicket.Text("ORSKID");
    AResult.LastName = ATicket.Text("LNAME");
    AResult.FirstName = ATicket.Text("FNAME");
    AResult.MiddleName = ATicket.Text("MNAME");
    AResult.Title = ATicket.Text("TITLE");
    AResult.DateOfBirth = ATicket.DateTime("DOB");
    AResult.Race = ATicket.Text("RACE");
    AResult.Sex = ATicket.Text("SEX");
}

// The article of an item is the name of its property type; items from before the types were
// kept show the article recorded with them.
void ReadItems(TVqSQLDatabase& APawn, TVqSQLDatabase& AConfig, TPawnTicket& AResult) {
    // Maps each property type's key to its description; a key read twice keeps the later
    // description.
    QHash<QString, QString> articles;
    TReading types(AConfig, QStringLiteral("SELECT UniqueKey, Description FROM CfgPropertyType "
                                           "(readuncommitted)"));
    for (types.First(); !types.Eof(); types.Next())
        articles.insert(types.Text("UniqueKey"), types.Text("Description"));

    TReading items(APawn,
                   QStringLiteral("SELECT ARTICLE, FK_PropertyType, DESCRIPT, SERNO, BRAND, "
                                  "MODELNO, OAN, VALUE FROM PAWN_PRP (readuncommitted) WHERE "
                                  "PAWNTICKNO = :PAWNTICKNO ORDER BY DESCRIPT, SERNO"),
                   {{"PAWNTICKNO", AResult.PawnNumber}});
    for (items.First(); !items.Eof(); items.Next()) {
        TPawnTicketItem item;
        // An item whose type key is not among the property types, an empty one for example, keeps
        // the ARTICLE text it was saved with.
        item.Article = articles.value(items.Text("FK_PropertyType"), items.Text("ARTICLE"));
        item.Description = items.Text("DESCRIPT");
        item.SerialNumber = items.Text("SERNO");
        item.Brand = items.Text("BRAND");
        item.Model = items.Text("MODELNO");
        item.OAN = items.Text("OAN");
        const TVqField* value = items.FieldByName(QStringLiteral("VALUE"));
        // A null VALUE leaves Value empty, so the printout shows a blank cell instead of a zero
        // amount.
        if (!value->IsNull())
            item.Value = value->AsFloat();
        AResult.Items.append(item);
    }
    // The query already gives description then serial order; a stable sort on the article keeps
    // that order within each article. Letter case does not split articles, so "Ring" and "ring"
    // sort as one.
    std::stable_sort(AResult.Items.begin(), AResult.Items.end(),
                     [](const TPawnTicketItem& A, const TPawnTicketItem& B) {
                         return A.Article.compare(B.Article, Qt::CaseInsensitive) < 0;
                     });
}

void ReadAgency(TVqSQLDatabase& AConfig, TPawnTicket& AResult) {
    TReading agency(AConfig, QStringLiteral("SELECT UNIQUEKEY, ORG FROM CFGAGNCY "
                                            "(readuncommitted) WHERE [PRIMARY] = 1"));
    // With no primary agency the name stays empty and no logo is looked for. When several rows are
    // primary, the row the query stands on after opening is used.
    if (agency.IsEmpty())
        return;
    AResult.AgencyName = agency.Text("ORG");
    TReading logo(AConfig,
                  QStringLiteral("SELECT AgencyLogo FROM CFGLOGO (readuncommitted) WHERE "
                                 "AGENCY = :AGENCY"),
                  {{"AGENCY", agency.Text("UNIQUEKEY")}});
    // A missing logo row leaves AgencyLogo null, which the painter takes as no logo.
    if (!logo.IsEmpty())
        AResult.AgencyLogo.loadFromData(
            logo.FieldByName(QStringLiteral("AgencyLogo"))->Value().toByteArray());
}
} // namespace

std::optional<TPawnTicket> ReadPawnTicket(TVqSQLDatabase& APawn, TVqSQLDatabase& AConfig,
                                          const QString& APawnNumber) {
    TReading ticket(APawn,
                    QStringLiteral("SELECT PAWNTICKNO, CONTROLNO, TRANSDATE, TRANSTIME, "
                                   "TRANSTYPE, BORSKBID, BBUSINESS, ORSKID, LNAME, FNAME, MNAME, "
                                   "TITLE, DOB, RACE, SEX FROM PAWN_FRM (readuncommitted) WHERE "
                                   "PAWNTICKNO = :PAWNTICKNO"),
                    {{"PAWNTICKNO", APawnNumber}});
    // No header row means no such ticket; items and agency are then not read at all.
    if (ticket.IsEmpty())
        return std::nullopt;
    TPawnTicket result;
    ReadHeader(ticket, result);
    ReadItems(APawn, AConfig, result);
    ReadAgency(AConfig, result);
    return result;
}
