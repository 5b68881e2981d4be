/*
 * Seeds the pawn import configuration: code categories, the three import routines and their
 * parameters, then for each package its format, file columns, code translations, routine order and
 * what feeds each routine parameter. Every row goes through ensureRow, which returns the key of a
 * row matching the given columns and inserts only when none exists, so a second run reuses keys
 * instead of duplicating rows. Keys made earlier are kept in hashes and lists and become foreign
 * keys of later rows, so categories and routines must be seeded before the per-package loop.
 */
#include "VqImportSeed.h"

#include "VqSQLDatabase.h"
#include "VqUniqueID.h"

#include <QHash>
#include <QSqlQuery>
#include <utility>

namespace {
using TColumnValues = QList<std::pair<QString, QVariant>>;

// The packages in the order of their columns below. The import window gives them their fixed
// behaviour by these names.
enum TPackage { LeadsOnline, LeadsOnlineFL, PawnMaster, PackageCount };

// Indexed by TPackage; Description is what ensureRow matches an existing format on.
struct TFormatSeed {
    const char* Description;
    const char* FileFormat;
};

// The entries must stay in TPackage order, because the package number indexes this array.
constexpr TFormatSeed Formats[PackageCount] = {
    {"Leads Online", "TXT"}, {"Leads Online FL", "TXT"}, {"PawnMaster", "DBF"}};

// The kinds of coded file values, the table and column of their system codes, and the column
// by which the translations below name a code (none where no translation is seeded).
struct TCategorySeed {
    // The name other seeds refer to a category by, and what its row is matched on.
    const char* Category;
    // The table holding the site's codes, searched by siteCodeKey.
    const char* Table;
    const char* ValueField;
    // siteCodeKey filters on this column; the two warrant categories have none, but no file column
    // names them, so it is never read for them.
    const char* CodeField;
};

// For PROPERTY the stored value is the key while translations name site codes by description, so
// "JEWELRY" is looked up in Description.
constexpr TCategorySeed Categories[] = {
    {"HAIRCOLOR", "cfghair", "code", "code"},
    {"EYECOLOR", "cfgeyes", "code", "code"},
    {"RACE", "cfgrace", "race", "race"},
    {"WARRANTTYPE", "ARREST.DBO.CFGARRTYPE", "ARRESTTYPE", nullptr},
    {"WARRANTSTATUS", "CfgStatusTYPE", "code", nullptr},
    {"PROPERTY", "CFG.DBO.CfgPropertyType", "UniqueKey", "Description"},
    {"PAWNTRANSACTION", "CFG.DBO.CfgChoices", "LongDescr", "LongDescr"},
};

// A column of the packages' files: its name in the text exports (both Leads Online packages;
// the Florida one has one column more) and in the dBASE files, and its code category.
struct TColumnSeed {
    // Null for a column only the dBASE files have, as with TRANTIME.
    const char* Text;
    // Null for a column only the text exports have.
    const char* Dbf;
    const char* Category = nullptr;
    // Set only on dealer_license, which columnName hides from the plain Leads Online package.
    bool FloridaOnly = false;
};

constexpr TColumnSeed Columns[] = {
    {"store_id", nullptr},
    {"store_nm", nullptr},
    {"ticket_no", "TICKETNO"},
    {"transaction_date", "TRANDATE"},
    {nullptr, "TRANTIME"},
    {"transaction_type", "TRANTYPE", "PAWNTRANSACTION"},
    {"last_name", "LASTNAME"},
    {"first_name", "FIRSTNAME"},
    {"middle_name", "MIDNAME"},
    {"dob", "DOB"},
    {"address", "ADDRESS"},
    {"city", "CITY"},
    {"state", "STATE"},
    {"zip", "ZIP"},
    {"phone", "PHONE"},
    {"id_number", "IDNUMBER"},
    {"id_type", "IDTYPE"},
    {"sex", "SEX"},
    {"race", "RACE", "RACE"},
    {"height", "HEIGHT"},
    {"weight", "WEIGHT"},
    {"eye_color", "EYES", "EYECOLOR"},
    {"hair_color", "HAIR", "HAIRCOLOR"},
    {"property_type", "PROPTYPE", "PROPERTY"},
    {"brand", "BRAND"},
    {"model", "MODEL"},
    {"serial_no", "SERIALNO"},
    {"oan", "OAN"},
    {"description", "DESCRIPT"},
    {"amount", "AMOUNT"},
    {"item_no", "ITEMNO"},
    {"quantity", "QTY"},
    {"employee", "CLERK"},
    {"due_date", "DUEDATE"},
    {"image_url", nullptr},
    {"customer_id", "CUSTNO"},
    {"comments", "REMARKS"},
    {"dealer_license", nullptr, nullptr, true},
};

// The name of AColumn in APackage's files; none when the package lacks it.
const char* columnName(const TColumnSeed& AColumn, int APackage) {
    // Of the 38 entries this gives Leads Online 36 names (no TRANTIME, no dealer_license), Leads
    // Online FL 37 and PawnMaster 34 (no store_id, store_nm, image_url or dealer_license).
    if (APackage == PawnMaster)
        return AColumn.Dbf;
    return AColumn.FloridaOnly && APackage == LeadsOnline ? nullptr : AColumn.Text;
}

// A few translations of file codes into the site's codes, for every package.
struct TTranslationSeed {
    const char* Category;
    const char* FileCode;
    const char* SiteCode;
};

// Several file codes may name one site code, as BLACK and BLK both give BLK; each is seeded for
// every package whose column carries the category, and skipped where the site lacks the code.
constexpr TTranslationSeed Translations[] = {
    {"HAIRCOLOR", "BLK", "BLK"},
    {"HAIRCOLOR", "BLACK", "BLK"},
    {"HAIRCOLOR", "BRO", "BRO"},
    {"HAIRCOLOR", "BROWN", "BRO"},
    {"HAIRCOLOR", "BLN", "BLN"},
    {"HAIRCOLOR", "BLOND", "BLN"},
    {"EYECOLOR", "BLU", "BLU"},
    {"EYECOLOR", "BLUE", "BLU"},
    {"EYECOLOR", "BRO", "BRO"},
    {"EYECOLOR", "BROWN", "BRO"},
    {"EYECOLOR", "GRN", "GRN"},
    {"EYECOLOR", "HAZ", "HAZ"},
    {"RACE", "W", "W"},
    {"RACE", "WHITE", "W"},
    {"RACE", "B", "B"},
    {"RACE", "BLACK", "B"},
    {"RACE", "A", "A"},
    {"RACE", "ASIAN", "A"},
    {"RACE", "I", "I"},
    {"RACE", "U", "U"},
    {"PROPERTY", "JEWELRY", "JEWELRY"},
    {"PROPERTY", "RING", "JEWELRY"},
    {"PROPERTY", "WATCH", "WATCHES"},
    {"PROPERTY", "TV", "TELEVISIONS"},
    {"PROPERTY", "PHONE", "CELL PHONES"},
    {"PROPERTY", "LAPTOP", "COMPUTERS"},
    {"PROPERTY", "TOOLS", "TOOLS"},
    {"PROPERTY", "GUITAR", "MUSICAL INSTRUMENTS"},
    {"PROPERTY", "PISTOL", "HANDGUN"},
    {"PROPERTY", "RIFLE", "RIFLE"},
    {"PROPERTY", "OTHER", "OTHER"},
    {"PAWNTRANSACTION", "PAWN", "PAWN"},
    {"PAWNTRANSACTION", "P", "PAWN"},
    {"PAWNTRANSACTION", "BUY", "BUY"},
    {"PAWNTRANSACTION", "B", "BUY"},
    {"PAWNTRANSACTION", "LOAN", "LOAN"},
    {"PAWNTRANSACTION", "CONSIGN", "CONSIGN"},
    {"PAWNTRANSACTION", "TRADE", "TRADE"},
    {"PAWNTRANSACTION", "SELL", "SELL"},
    {"PAWNTRANSACTION", "OTHER", "OTHER"},
};

// The built-in routines in the order a record runs them: the customer first, whose number the
// ticket takes, then the ticket, whose number the item takes.
constexpr const char* Procedures[] = {"vqsp_ImportPawnCustomer", "vqsp_ImportPawnTicket",
                                      "vqsp_ImportPawnItem"};

// A routine parameter (by the routine's place above) and what feeds it: a file column (text
// and dBASE names) or a local variable. The special processing applies to the text files.
struct TParamSeed {
    // The index into Procedures; it picks the routine key at seeding time.
    int Procedure;
    const char* Name;
    const char* DataType;
    // False marks an output, such as MNINO or PAWNNO, that a later routine reads back through a
    // local variable of the same name.
    bool Input = true;
    // Must equal a name in Columns, because the element key is looked up by this name.
    const char* Text = nullptr;
    const char* Dbf = nullptr;
    // Set where the value comes from an earlier routine's output rather than the file.
    const char* LocalVar = nullptr;
    // Dropped for PawnMaster, whose TRANTIME column already holds the time.
    const char* Special = nullptr;
    const char* Default = nullptr;
};

// Splits the time of day off the text exports' date and time column.
constexpr const char* TimeOnly = "LeadsOnlineParseTimeOnly";

// Entries of one routine must stay together: ParamOrder restarts at 1 whenever Procedure changes,
// so routine 0 runs 1 to 9, routine 1 from 1 to 11 and routine 2 from 1 to 8. Agency and ServerKey
// have neither a column nor a local variable and get no cross-reference row.
constexpr TParamSeed Params[] = {
    {0, "LName", "STRING", true, "last_name", "LASTNAME"},
    {0, "FName", "STRING", true, "first_name", "FIRSTNAME"},
    {0, "MName", "STRING", true, "middle_name", "MIDNAME"},
    {0, "DOB", "DATE", true, "dob", "DOB"},
    {0, "Race", "STRING", true, "race", "RACE"},
    {0, "Sex", "STRING", true, "sex", "SEX"},
    {0, "Agency", "STRING"},
    {0, "ServerKey", "STRING"},
    {0, "MNINO", "STRING", false},
    {1, "MBINO", "STRING", true, nullptr, nullptr, "MBINO"},
    {1, "MBINAME", "STRING", true, nullptr, nullptr, "MBINAME"},
    {1, "ControlNum", "STRING", true, "ticket_no", "TICKETNO"},
    {1, "TransDate", "DATE", true, "transaction_date", "TRANDATE"},
    {1, "TransTime", "TIME", true, "transaction_date", "TRANTIME", nullptr, TimeOnly},
    {1, "TransType", "STRING", true, "transaction_type", "TRANTYPE"},
    {1, "MNINO", "STRING", true, nullptr, nullptr, "MNINO"},
    {1, "EnterBy", "STRING", true, nullptr, nullptr, nullptr, nullptr, "IMPORT"},
    {1, "Agency", "STRING"},
    {1, "ServerKey", "STRING"},
    {1, "PAWNNO", "STRING", false},
    {2, "PAWNNO", "STRING", true, nullptr, nullptr, "PAWNNO"},
    {2, "FKPropertyType", "STRING", true, "property_type", "PROPTYPE"},
    {2, "Brand", "STRING", true, "brand", "BRAND"},
    {2, "ModelNo", "STRING", true, "model", "MODEL"},
    {2, "SerNo", "STRING", true, "serial_no", "SERIALNO"},
    {2, "OAN", "STRING", true, "oan", "OAN"},
    {2, "Descript", "STRING", true, "description", "DESCRIPT"},
    {2, "Value", "NUMBER", true, "amount", "AMOUNT"},
};

// A null pointer becomes a null QVariant, so optional seed fields are stored as NULL.
QVariant text(const char* AText) {
    return AText ? QVariant(QString::fromLatin1(AText)) : QVariant();
}

// The key of the row of ATable matching AMatch; a new row of AMatch and AOthers when there is
// none. Table and column names are this file's own.
QString ensureRow(TVqSQLDatabase& ADatabase, const char* ATable, const char* AKeyColumn,
                  const TColumnValues& AMatch, const TColumnValues& AOthers = {}) {
    QStringList conditions;
    QVariantList values;
    for (const auto& [column, value] : AMatch) {
        // Placeholders are numbered by position: a match on Category alone builds "Category =
        // :v0".
        conditions.append(column + QStringLiteral(" = :v") + QString::number(values.size()));
        values.append(value);
    }
    QSqlQuery found = ADatabase.RunSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(QLatin1String(AKeyColumn), QLatin1String(ATable),
                                                conditions.join(QStringLiteral(" AND "))),
                                       values);
    // An existing row is returned as found; AOthers are not written to it, so changed seed values
    // do not reach rows already present.
    if (found.next())
        return found.value(0).toString();
    // Releases the select's result before the insert runs on the same database.
    found.finish();
    const QString key = NewUniqueKey();
    // The key takes :k and values take :v1 onwards, since inserted already holds the key; two
    // columns give ":k, :v1, :v2".
    QStringList columns{QLatin1String(AKeyColumn)}, marks{QStringLiteral(":k")};
    QVariantList inserted{key};
    for (const auto& [column, value] : AMatch + AOthers) {
        columns.append(column);
        marks.append(QStringLiteral(":v") + QString::number(inserted.size()));
        inserted.append(value);
    }
    ADatabase.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QLatin1String(ATable), columns.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))),
                      inserted);
    return key;
}

// The key of the site's code ASiteCode of ACategory; none when the site lacks it.
QVariant siteCodeKey(TVqSQLDatabase& ADatabase, const TCategorySeed& ACategory,
                     const char* ASiteCode) {
    // Ordering by key makes the choice stable when the site has the same code more than once.
    QSqlQuery found = ADatabase.RunSql(
        QStringLiteral("SELECT uniquekey FROM %1 WHERE %2 = :c ORDER BY uniquekey")
            .arg(QLatin1String(ACategory.Table), QLatin1String(ACategory.CodeField)),
        {QString::fromLatin1(ASiteCode)});
    return found.next() ? found.value(0) : QVariant();
}
} // namespace

void SeedPawnImportConfiguration(TVqSQLDatabase& ADatabase) {
    // Category name to row key, read later to fill each element's FkCategory.
    QHash<QString, QString> categories;
    for (const TCategorySeed& category : Categories)
        categories.insert(QLatin1String(category.Category),
                          ensureRow(ADatabase, "ImpCfgCategory", "Uniquekey",
                                    {{"Category", text(category.Category)}},
                                    {{"DBTableName", text(category.Table)},
                                     {"ValueField", text(category.ValueField)}}));
    // Kept in the order of Procedures, so a parameter's Procedure index picks its routine key.
    QList<QString> procedures;
    for (const char* name : Procedures)
        procedures.append(
            ensureRow(ADatabase, "ImpCfgStoredProcs", "Uniquekey", {{"SpName", text(name)}}));
    QList<QString> params;
    // procedure starts at -1 so the first parameter always starts a new count at 1.
    int order = 0, procedure = -1;
    for (const TParamSeed& param : Params) {
        order = param.Procedure == procedure ? order + 1 : 1;
        procedure = param.Procedure;
        // A parameter is identified by routine and name, so MNINO of routines 0 and 1 are separate
        // rows; params follows Params' order for the lookups below.
        params.append(ensureRow(
            ADatabase, "ImpCfgStoredProcParams", "Uniquekey",
            {{"FkStoredProcs", procedures[param.Procedure]}, {"ParamName", text(param.Name)}},
            {{"ParamOrder", order},
             {"InputParam", int(param.Input)},
             {"ParamDataType", text(param.DataType)},
             {"DefaultValue", text(param.Default)},
             {"Required", 0},
             {"ParamType", text(param.Input ? "INPUT" : "OUTPUT")}}));
    }

    for (int package = 0; package < PackageCount; ++package) {
        const TFormatSeed& seed = Formats[package];
        const QString format = ensureRow(
            ADatabase, "ImpCfgFormat", "UniqueKey",
            {{"ExportingDescription", text(seed.Description)}},
            {{"Application", QStringLiteral("Pawn")}, {"FileFormat", text(seed.FileFormat)}});
        // File column name to element key, for this format only; the parameter cross-references
        // look columns up here.
        QHash<QString, QString> elements;
        for (const TColumnSeed& column : Columns) {
            const char* name = columnName(column, package);
            if (!name)
                continue;
            const QString element = ensureRow(
                ADatabase, "ImpCfgElement", "Uniquekey",
                {{"FKFormat", format}, {"ImportFieldName", text(name)}},
                {{"FkCategory", column.Category
                                    ? QVariant(categories.value(QLatin1String(column.Category)))
                                    : QVariant()},
                 {"IncludeFlag", 1}});
            elements.insert(QLatin1String(name), element);
            if (!column.Category)
                continue;
            // Finds the category's seed to get the table and column its site codes live in.
            for (const TCategorySeed& category : Categories) {
                if (qstrcmp(category.Category, column.Category) != 0)
                    continue;
                for (const TTranslationSeed& map : Translations) {
                    if (qstrcmp(map.Category, column.Category) != 0)
                        continue;
                    // A site code the site lacks gives a null key and the translation is skipped,
                    // not stored without a code.
                    const QVariant code = siteCodeKey(ADatabase, category, map.SiteCode);
                    if (!code.isNull())
                        ensureRow(ADatabase, "ImpCfgDataMap", "uniquekey",
                                  {{"fkelement", element}, {"importcode", text(map.FileCode)}},
                                  {{"fkkdvcode", code}, {"codedesc", text(map.SiteCode)}});
                }
            }
        }
        // ProcessOrder 10, 20 and 30 keeps the customer, ticket and item routines in that order.
        for (int i = 0; i < int(std::size(Procedures)); ++i)
            ensureRow(ADatabase, "ImpCfgSPXref", "Uniquekey",
                      {{"FKFormat", format}, {"FkStoredProcs", procedures[i]}},
                      {{"ProcessOrder", (i + 1) * 10}});
        for (int i = 0; i < int(std::size(Params)); ++i) {
            const TParamSeed& param = Params[i];
            // PawnMaster takes the dBASE column name, the text packages the export name.
            const char* column = package == PawnMaster ? param.Dbf : param.Text;
            // Outputs and parameters fed by neither a column nor a local variable get no
            // cross-reference row.
            if (!param.Input || (!column && !param.LocalVar))
                continue;
            // A column missing from this package's elements yields an empty key, not a null one.
            ensureRow(
                ADatabase, "ImpCfgSpElementXref", "Uniquekey",
                {{"fkFormat", format}, {"FkSpParam", params[i]}},
                {{"FkImportField",
                  column ? QVariant(elements.value(QLatin1String(column))) : QVariant()},
                 {"LocalVarName", text(param.LocalVar)},
                 {"SpecialProcessing", text(package == PawnMaster ? nullptr : param.Special)}});
        }
    }
}
