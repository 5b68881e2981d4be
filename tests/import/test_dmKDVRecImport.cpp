/*
 * Exercises TdtmKDVRecImport's two passes against a seeded site. ProcessImportFile stages each
 * record of a source table into PawnImportStaging under a shop and a format. ProcessPendingImports
 * then runs each staged row through the stored procedures configured for its format and removes
 * the row once they succeed. The ImportEngine fixture registers server routines that log every
 * input they receive into ImpTestCall, and it writes the import configuration tables directly. It
 * also holds the engine's error table, so the tests can compare logged calls, staged rows and
 * listed errors. The tests cover value conversion, defaults, faults the user can mend, failures
 * that end the pass, store mapping, ordering, cancellation, concurrent workstations and the run
 * interval.
 */
#include "ErrorOf.h"
#include "ImportErrors.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqServerRoutines.h"
#include "VqUniqueID.h"
#include "dmKDVRecImport.h"
#include "utImportValues.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

// Defined with the special-processing tests of this program.
void PrintTo(const QString& AText, std::ostream* AStream);

namespace {
using Dir = TVqParamDirection;

// Every call of the test procedures leaves one row per input it was given, so a test sees what
// each parameter received and which calls survived their transaction.
void record(TVqRoutineCall& ACall, const QString& AProc) {
    for (int i = 0; i < ACall.Params.Count(); ++i) {
        const TVqParam& p = ACall.Params[i];
        // Output parameters and null inputs write no row. An empty string still logs "Name=", so a
        // test can tell an empty value from an unset one.
        if (p.Direction() != Dir::pdInput || p.IsNull())
            continue;
        QString text = p.AsString();
        // Dates and times are written in fixed formats, so the expected strings do not depend on
        // the default conversion. For example, 10:30 PM becomes 22:30:00.
        if (p.Value().typeId() == QMetaType::QDateTime)
            text = p.Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else if (p.Value().typeId() == QMetaType::QTime)
            text = p.Value().toTime().toString(QStringLiteral("hh:mm:ss"));
        // Seq is one past the current row count, so rows are numbered in the order they were
        // written. Calls orders by it.
        const int seq =
            QueryScalar(ACall.Database, QStringLiteral("SELECT COUNT(*) FROM ImpTestCall")).toInt();
        // The row is written through the call's own database, so it shares the call's transaction;
        // the rollback tests expect a rolled-back row to leave no log.
        ACall.Database.ExecSQL(QStringLiteral("INSERT INTO ImpTestCall (Seq, Proc, Name, Value) "
                                              "VALUES (:s, :p, :n, :v)"),
                               {seq + 1, AProc, p.Name(), text});
    }
}

// The statement names a table that is never created, so running it fails on the server. The
// rollback test takes its expected message by running this same statement.
const QString FailingStatement = QStringLiteral("INSERT INTO ImpTestMissing (X) VALUES (1)");

void registerRoutines() {
    // The function-local static registers the routines once per process, however many fixtures are
    // built.
    static const bool registered = [] {
        QList<TVqParam> ticket;
        for (const char* name : {"MBINO", "ControlNum", "Hair", "Eyes", "TransDate", "TransTime",
                                 "DOB", "Height", "Descript", "Value", "StreetNumberText",
                                 "StreetDirection", "StreetName", "PersonLicenseID"})
            ticket.append(TVqParam(QLatin1String(name)));
        // PAWNNO is the ticket routine's only output. The item procedure later receives it through
        // a local variable of the same name.
        ticket.append(TVqParam("PAWNNO", Dir::pdOutput, QMetaType::QString, 30));
        TVqServerRoutines::Register(
            {"imptest_Ticket", ticket, [](TVqRoutineCall& ACall) {
                 record(ACall, "Ticket");
                 const QString control = ACall.Params.ParamByName("ControlNum").AsString();
                 // Control number NOPAWN leaves PAWNNO unset, so the item procedure's PAWNNO local
                 // variable has no value in the rollback test.
                 if (control != "NOPAWN")
                     ACall.Params.ParamByName("PAWNNO").SetValue("PN-" + control);
             }});
        TVqServerRoutines::Register(
            {"imptest_Result", {TVqParam("ControlNum")}, [](TVqRoutineCall& ACall) {
                 record(ACall, "Result");
                 // This routine returns a one-row result instead of an output. Its resultno
                 // column, e.g. R-T1, is expected to reach the item procedure's ResultNo local
                 // variable despite the different letter case.
                 ACall.ResultSql = "SELECT CAST(:r AS VARCHAR(30)) AS resultno";
                 ACall.ResultValues = {"R-" + ACall.Params.ParamByName("ControlNum").AsString()};
             }});
        TVqServerRoutines::Register(
            {"imptest_Item",
             {TVqParam("PAWNNO"), TVqParam("RESULTNO"), TVqParam("MBINAME"), TVqParam("Brand")},
             [](TVqRoutineCall& ACall) { record(ACall, "Item"); }});
        TVqServerRoutines::Register(
            {"imptest_Fail", {TVqParam("ControlNum")}, [](TVqRoutineCall& ACall) {
                 // Only control number BAD makes this routine fail, by running the failing
                 // statement inside the call.
                 if (ACall.Params.ParamByName("ControlNum").AsString() == "BAD")
                     ACall.Database.ExecSQL(FailingStatement);
             }});
        return true;
    }();
    (void)registered;
}

// What feeds one parameter of a configured procedure.
struct TFeedSpec {
    // Param is the procedure parameter. Field names the import field that feeds it, and an empty
    // Field means no field.
    const char* Param;
    const char* Field = "";
    // Type is stored as ParamDataType. These tests use STRING, DATETIME, DATE and Time.
    const char* Type = "STRING";
    // Default is stored as DefaultValue. Descript's default NONE is what the procedure receives
    // when the descript field is empty.
    QVariant Default = {};
    // LocalVar names a value carried between the procedures of one row, such as PAWNNO or MBINAME,
    // instead of a file field.
    const char* LocalVar = "";
    // Special holds a processing tag such as TimeOnlyTag. An empty QVariant is stored as NULL,
    // which means no processing.
    QVariant Special = {};
};

struct TStagedValues {
    // Key becomes the staging row's UniqueKey, and the tests keep it at 22 characters.
    QString Key;
    QString MBINo;
    // Format is a QVariant so that a row can be staged with a NULL FKFormat.
    QVariant Format;
    // Values pairs further staging column names with their text, e.g. ControlNum with T1.
    QList<std::pair<QString, QString>> Values;
    // Seq fills StageSeq, which the tests expect to decide the second pass's order.
    int Seq = 0;
};

// Fixture with a seeded site, one engine set to shop T100 and format A, and an open error table.
// Shop T100 is registered to format A to match the engine's settings.
class ImportEngine : public ::testing::Test {
protected:
    const QString FormatA = QStringLiteral("ImpTestFormatA0000001");
    const QString FormatB = QStringLiteral("ImpTestFormatB0000001");
    const QString HairBrown = QStringLiteral("ImpTestHairBrown00001");
    // Every staged row gets this same creation time, so Created cannot separate rows; StageSeq has
    // to.
    const QDateTime Created = QDateTime(QDate(2026, 3, 1), QTime(9, 0));

    ImportEngine() {
        registerRoutines();
        // ImpTestCall is the log table that record writes into for every routine call.
        Site.Exec("CREATE TABLE ImpTestCall (Seq INTEGER, Proc VARCHAR(30), Name VARCHAR(30), "
                  "Value VARCHAR(100))");
        Engine = std::make_unique<TdtmKDVRecImport>();
        // The error table's fields are defined and the table is opened before the engine is given
        // it, so the engine writes into a ready table.
        TdtmKDVRecImport::DefineErrorFields(Errors);
        Errors.Open();
        Engine->SetErrors(&Errors);
        Engine->xsMBINO = "T100";
        Engine->xsFormatFK = FormatA;
        AddFormat(FormatA, "Test format A");
        AddFormat(FormatB, "Test format B");
        Register("T100", "First Pawn", FormatA);
    }

    void Exec(const QString& ASql, const QVariantList& AValues) {
        Site.Db().ExecSQL(ASql, AValues);
    }
    // ATimer fills timersetting. When it is left empty, NULL is stored.
    void AddFormat(const QString& AKey, const QString& AName, const QVariant& ATimer = {}) {
        Exec("INSERT INTO ImpCfgFormat (UniqueKey, ExportingDescription, Application, "
             "timersetting) VALUES (:k, :n, 'Pawn', :t)",
             {AKey, AName, ATimer});
    }
    // Each registration gets a new key, so registering an MBINO again adds another row, as one
    // test does for T100 with format B.
    void Register(const QString& AMBINo, const QString& AName, const QString& AFormat,
                  const QVariant& AStoreId = {}) {
        Exec("INSERT INTO IMPCFGBUSINESS (UNIQUEKEY, MBINO, BUSINESSNAME, FKFormat, StoreId) "
             "VALUES (:k, :m, :n, :f, :s)",
             {NewUniqueKey(), AMBINo, AName, AFormat, AStoreId});
    }
    // The import field AField of AFormat, made on first use.
    QString Element(const QString& AFormat, const QString& AField) {
        // Taking a reference into the hash both looks up and reserves the "format/field" entry. A
        // field shared by several feeds, such as ticket or address, is therefore inserted once and
        // then reused.
        QString& key = FElements[AFormat + '/' + AField];
        if (key.isEmpty()) {
            key = NewUniqueKey();
            Exec("INSERT INTO ImpCfgElement (Uniquekey, FKFormat, ImportFieldName, IncludeFlag) "
                 "VALUES (:k, :f, :n, 1)",
                 {key, AFormat, AField});
        }
        return key;
    }
    // Writes a procedure row, its link to the format with ProcessOrder, and one parameter plus one
    // element link per feed. Each call makes a new procedure row, even for a name used before.
    void AddProcedure(const QString& AFormat, const QString& AName, int AOrder,
                      const QList<TFeedSpec>& AFeeds) {
        const QString proc = NewUniqueKey();
        Exec("INSERT INTO ImpCfgStoredProcs (Uniquekey, SpName) VALUES (:k, :n)", {proc, AName});
        Exec("INSERT INTO ImpCfgSPXref (Uniquekey, FKFormat, FkStoredProcs, ProcessOrder) VALUES "
             "(:k, :f, :p, :o)",
             {NewUniqueKey(), AFormat, proc, AOrder});
        int order = 0;
        for (const TFeedSpec& feed : AFeeds) {
            const QString param = NewUniqueKey();
            // Parameters are numbered 1, 2, 3 and so on in feed order, and every one is marked as
            // an input.
            Exec("INSERT INTO ImpCfgStoredProcParams (Uniquekey, FkStoredProcs, ParamName, "
                 "ParamOrder, InputParam, ParamDataType, DefaultValue) VALUES (:k, :p, :n, :o, "
                 "1, :t, :d)",
                 {param, proc, QLatin1String(feed.Param), ++order, QLatin1String(feed.Type),
                  feed.Default});
            const QString field = QLatin1String(feed.Field);
            // A feed without a field gets a NULL FkImportField, so only its local variable or its
            // default can give it a value.
            Exec("INSERT INTO ImpCfgSpElementXref (Uniquekey, fkFormat, FkSpParam, "
                 "FkImportField, LocalVarName, SpecialProcessing) VALUES (:k, :f, :p, :e, :l, :s)",
                 {NewUniqueKey(), AFormat, param,
                  field.isEmpty() ? QVariant() : QVariant(Element(AFormat, field)),
                  QLatin1String(feed.LocalVar), feed.Special});
        }
    }
    // Translations of AField: file code -> system-code key, looked up in ATable.AColumn.
    void Translate(const QString& AFormat, const QString& AField, const QString& ACategory,
                   const QString& ATable, const QString& AColumn,
                   const QList<std::pair<QString, QString>>& ACodes) {
        // Adds a category to the field's element and maps each file code to a system-code key. The
        // tests expect the engine to turn that key into the code stored in ATable.AColumn.
        const QString category = NewUniqueKey();
        Exec("INSERT INTO ImpCfgCategory (Uniquekey, Category, DBTableName, ValueField) VALUES "
             "(:k, :c, :t, :v)",
             {category, ACategory, ATable, AColumn});
        const QString element = Element(AFormat, AField);
        // A field made by an earlier Element call is reused, so the category attaches to the same
        // element that the feeds point to.
        Exec("UPDATE ImpCfgElement SET FkCategory = :c WHERE Uniquekey = :k", {category, element});
        for (const auto& [code, kdv] : ACodes)
            Exec("INSERT INTO ImpCfgDataMap (uniquekey, fkelement, importcode, fkkdvcode) VALUES "
                 "(:k, :e, :c, :v)",
                 {NewUniqueKey(), element, code, kdv});
    }

    // Format A: a ticket, a result set, an item and a check that fails on request, configured
    // out of order; format B: the result procedure only.
    void ConfigureFormats() {
        // Hair code XBR is stored under HairBrown, the key that file code BR maps to, so a hair of
        // BR should arrive as XBR. The fault test deletes this row to get the "Cannot locate"
        // message.
        Site.Db().ExecSQL("INSERT INTO cfghair (code, descript, uniquekey) VALUES ('XBR', "
                          "'Test brown', :k)",
                          {HairBrown});
        // The procedures are added in the order 30, 40, 10, 20. The expected Ticket, Result, Item
        // call order therefore has to come from ProcessOrder. Fail, at 40, logs nothing.
        AddProcedure(FormatA, "imptest_Item", 30,
                     {{"PAWNNO", "", "STRING", {}, "PAWNNO"},
                      // A result column in another letter case than the server gives it.
                      {"RESULTNO", "", "STRING", {}, "ResultNo"},
                      {"@MBINAME", "", "STRING", {}, "MBINAME"},
                      {"Brand", "brand"}});
        AddProcedure(FormatA, "imptest_Fail", 40, {{"ControlNum", "ticket"}});
        // Height is fed by clock through the time-only tag, so 1/2/2015 10:30:00 PM should arrive
        // as 22:30. The address field feeds three parameters through three different tags.
        AddProcedure(FormatA, "imptest_Ticket", 10,
                     {{"ControlNum", "ticket"},
                      {"MBINO", "", "STRING", {}, "MBINO"},
                      {"Hair", "hair"},
                      {"Eyes", "eyes"},
                      {"TransDate", "date", "DATETIME"},
                      {"TransTime", "date", "Time"},
                      {"DOB", "dob", "DATE"},
                      {"Height", "clock", "STRING", {}, "", TimeOnlyTag},
                      {"Descript", "descript", "STRING", "NONE"},
                      {"Value", "amount"},
                      {"StreetNumberText", "address", "STRING", {}, "", HouseNumberTag},
                      {"StreetDirection", "address", "STRING", {}, "", StreetDirectionTag},
                      {"StreetName", "address", "STRING", {}, "", StreetNameTag},
                      {"PersonLicenseID", "licence", "STRING", {}, "", StateCodeTag}});
        AddProcedure(FormatA, "imptest_Result", 20, {{"ControlNum", "ticket"}});
        // GR maps to a key with no cfghair row, and BR maps to HairBrown.
        Translate(FormatA, "hair", "HAIRCOLOR", "CFG.dbo.cfghair", "code",
                  {{"BR", HairBrown}, {"GR", "ImpTestHairGone000001"}});
        // The eyes category names a table the engine is expected to refuse, with ImportSqlName's
        // own message, instead of running it. cfgeyes must keep its rows.
        Translate(FormatA, "eyes", "EYECOLOR", "cfgeyes; DELETE FROM cfgeyes", "code",
                  {{"BR", NewUniqueKey()}});
        // Format B runs only the result procedure, so its rows make no ticket or item calls.
        AddProcedure(FormatB, "imptest_Result", 10, {{"ControlNum", "ticket"}});
    }

    // Builds an in-memory file in which every column is a 300-character string field.
    static std::unique_ptr<TVirtualTable> Source(const QStringList& AColumns,
                                                 const QList<QStringList>& ARows) {
        auto table = std::make_unique<TVirtualTable>();
        for (const QString& column : AColumns)
            table->AddFieldDef(column, QMetaType::QString, 300);
        table->Open();
        for (const QStringList& row : ARows) {
            table->Append();
            // row.value(i) gives an empty string where a row is shorter than the column list.
            for (int i = 0; i < AColumns.size(); ++i)
                table->Fields(i)->SetValue(row.value(i));
            table->Post();
        }
        return table;
    }
    // Writes a staging row directly and skips the first pass.
    void Stage(const TStagedValues& ARow) {
        QStringList columns{"UniqueKey", "Created", "MBINo", "FKFormat", "StageSeq"};
        QStringList marks{":k", ":c", ":m", ":f", ":s"};
        QVariantList values{ARow.Key, Created, ARow.MBINo, ARow.Format, ARow.Seq};
        for (const auto& [column, value] : ARow.Values) {
            columns.append(column);
            // Extra columns are named by their position in the value list. With five fixed values,
            // the first extra column is :v5, then :v6.
            marks.append(":v" + QString::number(values.size()));
            values.append(value);
        }
        // Only the test's own column names go into the SQL text; every value is bound.
        Exec(QString("INSERT INTO RMS.dbo.PawnImportStaging (%1) VALUES (%2)")
                 .arg(columns.join(", "), marks.join(", ")),
             values);
    }
    int Staged() {
        return QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PawnImportStaging").toInt();
    }
    QString StagedValue(const QString& AControl, const QString& AColumn) {
        // AColumn is placed into the text and the control number is bound. A control number with
        // no row is expected to give empty text, as the T2 check after the failed staging relies
        // on.
        return QueryScalar(
                   Site.Db(),
                   QString("SELECT %1 FROM PawnImportStaging WHERE ControlNum = :c").arg(AColumn),
                   {AControl})
            .toString();
    }
    // "Proc.Name=Value" of every surviving call, in call order.
    QStringList Calls(const QString& AProc = QString()) {
        // An empty AProc keeps the calls of every procedure.
        QStringList calls;
        QSqlQuery q = Site.Db().RunSql("SELECT Proc, Name, Value FROM ImpTestCall ORDER BY Seq");
        while (q.next())
            if (AProc.isEmpty() || q.value(0).toString() == AProc)
                calls.append(q.value(0).toString() + '.' + q.value(1).toString() + '=' +
                             q.value(2).toString());
        return calls;
    }
    QStringList CallValues(const QString& AProc, const QString& AName) {
        QStringList values;
        // The text after the first '=' is the value, so Item.PAWNNO=PN-T1 gives PN-T1.
        for (const QString& call : Calls(AProc))
            if (call.startsWith(AProc + '.' + AName + '='))
                values.append(call.section('=', 1));
        return values;
    }
    // "UniqueKey|Format|Category|Value|ErrorMessage" per error row, sorted.
    QStringList ErrorRows() {
        // Every field of the error table is joined with '|'.
        QStringList rows;
        for (Errors.First(); !Errors.Eof(); Errors.Next()) {
            QStringList row;
            for (int i = 0; i < Errors.FieldCount(); ++i)
                row.append(Errors.Fields(i)->AsString());
            rows.append(row.join('|'));
        }
        // Sorting makes the comparison independent of the order in which the engine lists its
        // errors.
        rows.sort();
        return rows;
    }

    TSeededSite Site;
    std::unique_ptr<TdtmKDVRecImport> Engine;
    TVirtualTable Errors;
    // Maps "format/field" to the element key that Element made, so fields are reused across
    // procedures and translations.
    QHash<QString, QString> FElements;
};

// The columns of the full test file, named as the import fields that ConfigureFormats links to the
// procedures.
const QStringList FileColumns = {"ticket",   "hair",   "eyes",    "date",    "dob",  "clock",
                                 "descript", "amount", "address", "licence", "brand"};

TEST_F(ImportEngine, RecordsRunTheirProceduresInOrderWithEveryKindOfValue) {
    ConfigureFormats();
    auto source =
        Source(FileColumns, {{"T1", "br", "", "1/2/45 10:30 PM", "3/4/1960", "1/2/2015 10:30:00 PM",
                              "", "12.50", "123 N MAIN ST", "TX 1234", "ACME"}});
    // counted starts at -1, so a missing record-count callback cannot pass as a count of 0.
    int counted = -1, progress = 0;
    Engine->SetOnRecordCount([&](TdtmKDVRecImport&, int ACount) { counted = ACount; });
    Engine->SetOnProgress([&](TdtmKDVRecImport&) { ++progress; });
    // The first pass is expected to report one record and one progress step, and to stage the row
    // under the engine's shop and format.
    ASSERT_TRUE(Engine->ProcessImportFile(*source));
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(progress, 1);
    ASSERT_EQ(Staged(), 1);
    EXPECT_EQ(StagedValue("T1", "FKFormat"), FormatA);
    EXPECT_EQ(StagedValue("T1", "MBINo"), "T100");
    // The file value as it stands; the second pass converts it.
    EXPECT_EQ(StagedValue("T1", "TransTime"), "1/2/45 10:30 PM");

    // Procedures are expected to run by ProcessOrder: Ticket at 10, Result at 20, Item at 30.
    // Fail, at 40, logs nothing for T1.
    Engine->ProcessPendingImports();
    EXPECT_EQ(ErrorRows(), QStringList());
    EXPECT_EQ(Staged(), 0);
    // Eyes is missing because its field is empty. br becomes BR and maps to XBR. The year 45 is
    // read as 1945 in both date fields. Descript, left empty, takes its default NONE.
    EXPECT_EQ(
        Calls(),
        QStringList({"Ticket.MBINO=T100", "Ticket.ControlNum=T1", "Ticket.Hair=XBR",
                     "Ticket.TransDate=1945-01-02 22:30:00", "Ticket.TransTime=22:30:00",
                     "Ticket.DOB=1960-03-04 00:00:00", "Ticket.Height=22:30",
                     "Ticket.Descript=NONE", "Ticket.Value=12.50", "Ticket.StreetNumberText=123",
                     "Ticket.StreetDirection=N", "Ticket.StreetName=MAIN ST",
                     "Ticket.PersonLicenseID=TX", "Result.ControlNum=T1", "Item.PAWNNO=PN-T1",
                     "Item.RESULTNO=R-T1", "Item.MBINAME=First Pawn", "Item.Brand=ACME"}));
}

TEST_F(ImportEngine, ValuesFallBackToDefaultsOrStayUnset) {
    ConfigureFormats();
    // The state code is checked with the value bound: the text cannot reach the statement.
    auto source =
        Source(FileColumns,
               {{"T1", "", "", "", "", "", "", "", "MAIN ST", "'; DELETE FROM CfgState; --", ""}});
    // The state count is taken before processing so the value shaped like a statement can be shown
    // to change nothing.
    const int states = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM CfgState").toInt();
    ASSERT_TRUE(Engine->ProcessImportFile(*source));
    Engine->ProcessPendingImports();
    EXPECT_EQ(ErrorRows(), QStringList());
    // Empty fields write no row, except Descript, which has a default. "MAIN ST" has no number or
    // direction, so those two parameters receive empty text while StreetName gets the whole value.
    EXPECT_EQ(Calls("Ticket"),
              QStringList({"Ticket.MBINO=T100", "Ticket.ControlNum=T1", "Ticket.Descript=NONE",
                           "Ticket.StreetNumberText=", "Ticket.StreetDirection=",
                           "Ticket.StreetName=MAIN ST", "Ticket.PersonLicenseID="}));
    // Brand is empty and has no default, so the item procedure receives no Brand at all.
    EXPECT_EQ(CallValues("Item", "Brand"), QStringList());
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM CfgState").toInt(), states);
}

TEST_F(ImportEngine, FaultsTheUserCanMendAreListedAndTheRowsStayStaged) {
    ConfigureFormats();
    // With HairBrown gone, BR still maps to a key, but no code can be found for that key.
    Site.Db().ExecSQL("DELETE FROM cfghair WHERE uniquekey = :k", {HairBrown});
    const int eyes = QueryScalar(Site.Db(), "SELECT COUNT(*) FROM cfgeyes").toInt();
    // For faults reported with another function's message, the expected text comes from calling
    // that function on the same input.
    const auto message = [](const std::function<void()>& AAction) { return ErrorOf(AAction); };
    const struct {
        const char* Column;
        const char* Value;
        const char* Category;
        QString Message;
    } cases[] = {
        {"Hair", "BLN", "HAIRCOLOR", "Unmapped value Category: {HAIRCOLOR} Value: {BLN}"},
        {"Hair", "br", "HAIRCOLOR", "Cannot locate system code Category: {HAIRCOLOR} Value: {BR}"},
        {"Eyes", "BR", "EYECOLOR",
         message([] { ImportSqlName("cfgeyes; DELETE FROM cfgeyes", "table"); })},
        {"TransDate", "12/31/1752", "",
         "12/31/1752 is an unsupported date. Valid range is 01/01/1753 through 12/31/9999"},
        {"DOB", "31/31/2020", "",
         message([] { ImportDateValue("31/31/2020", TImportDateKind::Date); })},
        {"Height", "1030", "", message([] { ImportTimeOfDay("1030"); })},
    };
    QStringList expected;
    int seq = 0;
    for (const auto& c : cases) {
        ASSERT_FALSE(c.Message.isEmpty()) << c.Value;
        // Keys are ImpTestFault1, 2 and so on, padded with zeros to 22 characters, e.g.
        // ImpTestFault1000000000.
        const QString key = QString("ImpTestFault%1").arg(++seq).leftJustified(22, u'0');
        // Each fault row has control number F, so a row that slipped past its fault would show up
        // as a ticket call.
        Stage({key, "T100", FormatA, {{"ControlNum", "F"}, {c.Column, c.Value}}, seq});
        expected.append(QStringList{key, FormatA, c.Category, c.Value, c.Message}.join('|'));
    }
    // A shop that is not registered, and a good row after all the faults.
    Stage({"ImpTestNoShop000000001", "T999", FormatA, {{"ControlNum", "F"}}, ++seq});
    // An unregistered shop lists its MBINO as the Value and leaves Category empty.
    expected.append(QStringList{"ImpTestNoShop000000001", FormatA, "", "T999",
                                "Pawnshop with MBI Number T999 could not be found."}
                        .join('|'));
    Stage({"ImpTestGood00000000001", "T100", FormatA, {{"ControlNum", "OK"}}, ++seq});
    // ErrorRows sorts, so the expected rows are sorted too.
    expected.sort();

    Engine->ProcessPendingImports();
    EXPECT_EQ(ErrorRows(), expected);
    // Six faults plus the unregistered shop stay staged. Only the good row, the last of the eight,
    // is removed, so seq - 1 rows remain.
    EXPECT_EQ(Staged(), seq - 1);
    EXPECT_EQ(CallValues("Ticket", "ControlNum"), QStringList({"OK"}));
    // The refused table name leaves cfgeyes with its rows.
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM cfgeyes").toInt(), eyes);
}

TEST_F(ImportEngine, OtherFailuresRollBackTheirRowAndEndThePass) {
    ConfigureFormats();
    // Format B's feed names a parameter its procedure lacks.
    AddProcedure(FormatB, "imptest_Item", 20, {{"NoSuchParam", "ticket"}});
    // The server's own message for the missing table is the message the BAD row is expected to end
    // the pass with.
    const QString serverMessage = ErrorOf([&] { Site.Db().ExecSQL(FailingStatement); });
    ASSERT_FALSE(serverMessage.isEmpty());
    // Each case fails the middle row in a different way: a server error inside a procedure, a
    // local variable with no value, and a parameter the procedure lacks.
    const struct {
        const char* Control;
        QString Format;
        QString Message;
    } cases[] = {
        {"BAD", FormatA, serverMessage},
        {"NOPAWN", FormatA,
         "Local variable 'PAWNNO' for parameter 'PAWNNO' of imptest_Item has no value."},
        {"T2", FormatB, ErrorOf([] { TVqParams().ParamByName("NoSuchParam"); })},
    };
    // Each case starts from empty staging and log tables and stages three rows in StageSeq order.
    for (const auto& c : cases) {
        Site.Exec("DELETE FROM PawnImportStaging");
        Site.Exec("DELETE FROM ImpTestCall");
        Stage({"ImpTestFirst000000001", "T100", FormatA, {{"ControlNum", "T1"}}, 1});
        Stage({"ImpTestFailing0000001", "T100", c.Format, {{"ControlNum", c.Control}}, 2});
        Stage({"ImpTestLast0000000001", "T100", FormatA, {{"ControlNum", "T3"}}, 3});
        // The failure is expected to leave ProcessPendingImports as an exception, so the third row
        // is never run.
        EXPECT_EQ(ErrorOf([&] { Engine->ProcessPendingImports(); }), c.Message) << c.Control;
        // The first row is done; nothing of the failing row remains but the row itself.
        EXPECT_EQ(CallValues("Ticket", "ControlNum"), QStringList({"T1"})) << c.Control;
        EXPECT_EQ(CallValues("Result", "ControlNum"), QStringList({"T1"})) << c.Control;
        // The failing row and the unreached third row stay staged, which gives 2.
        EXPECT_EQ(Staged(), 2) << c.Control;
        EXPECT_EQ(ErrorRows(), QStringList()) << c.Control;
        // After the failure, the engine's configuration connection is expected to be out of its
        // transaction.
        EXPECT_FALSE(Engine->dbCFG.InTransaction()) << c.Control;
    }
}

TEST_F(ImportEngine, StoreIdsChooseTheShopAndItsFormat) {
    ConfigureFormats();
    // T200 is linked to store S-2 and T300 to store S-3. Store S-9 is linked to no shop.
    Register("T200", "Second Pawn", FormatA, "S-2");
    Register("T300", "Third Pawn", FormatB, "S-3");
    auto source =
        Source({"store_id", "ticket"}, {{"S-2", "T1"}, {"S-9", "T2"}, {"S-3", "T3"}, {"", "T4"}});
    ASSERT_TRUE(Engine->ProcessImportFile(*source));
    const struct {
        const char* Control;
        const char* MBINo;
        QString Format;
    } cases[] = {
        {"T1", "T200", FormatA},
        // No registration has the store: the chosen shop, and the registration stays.
        {"T2", "T100", FormatA},
        {"T3", "T300", FormatB},
        {"T4", "T100", FormatB},
    };
    // Each record's staged shop and format are compared with the expected pair.
    for (const auto& c : cases) {
        EXPECT_EQ(StagedValue(c.Control, "MBINo"), c.MBINo) << c.Control;
        EXPECT_EQ(StagedValue(c.Control, "FKFormat"), c.Format) << c.Control;
    }
    // With no shop chosen, a record without a mapped store has no shop at all: it is listed
    // rather than staged to wait for good.
    Site.Exec("DELETE FROM PawnImportStaging");
    // Clearing xsMBINO leaves no shop to fall back on.
    Engine->xsMBINO = "";
    ASSERT_TRUE(Engine->ProcessImportFile(*source));
    // Only T1 and T3 stage. Records 2 and 4 are listed with their file record numbers and an empty
    // shop.
    EXPECT_EQ(Staged(), 2);
    EXPECT_EQ(StagedValue("T3", "MBINo"), "T300");
    QStringList listed;
    for (Errors.First(); !Errors.Eof(); Errors.Next())
        listed.append(Errors.FieldByName("Value")->AsString() + ": " +
                      Errors.FieldByName("ErrorMessage")->AsString());
    EXPECT_EQ(listed, QStringList({"Record 2 of the file (shop ): The record could not be staged: "
                                   "Store S-9 is not mapped to a pawn business.",
                                   "Record 4 of the file (shop ): The record could not be staged: "
                                   "The record names no store (store_id)."}));
}

// A shop that sends files of two packages: a file of the one is not staged as the other's.
TEST_F(ImportEngine, AShopOfTwoPackagesStagesUnderTheRunsFormat) {
    ConfigureFormats();
    // T100 is now registered to both formats. The run's xsFormatFK is expected to decide which one
    // the staged row gets.
    Register("T100", "First Pawn", FormatB);
    Engine->xsFormatFK = FormatB;
    ASSERT_TRUE(Engine->ProcessImportFile(*Source({"ticket"}, {{"T1"}})));
    EXPECT_EQ(StagedValue("T1", "FKFormat"), FormatB);
}

TEST_F(ImportEngine, RowsRunTheirOwnFormatOldestFirst) {
    ConfigureFormats();
    Register("T300", "Third Pawn", FormatB);
    // Rows staged in the same instant, a key with quotes, one row without a format.
    Stage({"ImpTest'Quoted'000003", "T100", FormatA, {{"ControlNum", "A3"}}, 3});
    // This row has a NULL FKFormat. Its ticket call shows it is expected to run under the engine's
    // format A, since format B has no ticket procedure.
    Stage({"ImpTestRow00000000001", "T100", {}, {{"ControlNum", "A1"}}, 1});
    Stage({"ImpTestRow00000000002", "T300", FormatB, {{"ControlNum", "B2"}}, 2});
    int counted = -1;
    Engine->SetOnRecordCount([&](TdtmKDVRecImport&, int ACount) { counted = ACount; });
    Engine->ProcessPendingImports();
    // The count covers all three rows, although they belong to two formats.
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(ErrorRows(), QStringList());
    EXPECT_EQ(Staged(), 0);
    // Only format A rows make ticket calls, in StageSeq order: A1 before A3.
    EXPECT_EQ(CallValues("Ticket", "ControlNum"), QStringList({"A1", "A3"}));
    // Result calls follow StageSeq 1, 2, 3 across both formats. They do not follow the order of
    // the Stage calls or the keys.
    EXPECT_EQ(CallValues("Result", "ControlNum"), QStringList({"A1", "B2", "A3"}));
}

TEST_F(ImportEngine, ManyRowsRunInStagingOrderAndRowsStagedMeanwhileWait) {
    ConfigureFormats();
    // More rows than the pass reads at once, staged in the reverse of their numbers.
    const int rows = 1001;
    // wanted collects the tickets in the order the pass is expected to run them.
    QStringList wanted;
    {
        // One transaction commits all the rows together, before the pass starts.
        TVqTransaction transaction(Site.Db());
        for (int seq = rows; seq >= 1; --seq) {
            // Tickets are zero-padded, e.g. R00007, so they compare as text in numeric order.
            const QString ticket = QStringLiteral("R%1").arg(seq, 5, 10, QLatin1Char('0'));
            Stage({QStringLiteral("ImpTestMany%1").arg(seq, 10, 10, QLatin1Char('0')),
                   "T100",
                   FormatA,
                   {{"ControlNum", ticket}},
                   seq});
            // Prepending while counting down leaves wanted in ascending order, R00001 to R01001.
            wanted.prepend(ticket);
        }
        transaction.Commit();
    }
    int counted = 0;
    Engine->SetOnRecordCount([&](TdtmKDVRecImport&, int ACount) { counted = ACount; });
    bool later = false;
    Engine->SetOnProgress([&](TdtmKDVRecImport&) {
        // std::exchange returns the old flag, so only the first progress call stages the extra
        // row.
        if (!std::exchange(later, true))
            Stage({"ImpTestLater000000001", "T100", FormatA, {{"ControlNum", "LATER"}}, rows + 1});
    });
    Engine->ProcessPendingImports();
    // The row staged during the pass is not counted or run; it stays with StageSeq 1002.
    EXPECT_EQ(counted, rows);
    EXPECT_EQ(CallValues("Ticket", "ControlNum"), wanted);
    EXPECT_EQ(Staged(), 1);
    EXPECT_EQ(StagedValue("LATER", "StageSeq").toInt(), rows + 1);
}

TEST_F(ImportEngine, EmptySourceStagesNothingButPendingRowsStillRun) {
    ConfigureFormats();
    Stage({"ImpTestLeftOver000001", "T100", FormatA, {{"ControlNum", "OLD"}}, 1});
    int counts = 0;
    Engine->SetOnRecordCount([&](TdtmKDVRecImport&, int) { ++counts; });
    // This table is never opened. It is expected to stage nothing and still return true, like the
    // empty one.
    TVirtualTable closed;
    closed.AddFieldDef("ticket");
    EXPECT_TRUE(Engine->ProcessImportFile(closed));
    auto empty = Source({"ticket"}, {});
    EXPECT_TRUE(Engine->ProcessImportFile(*empty));
    // Neither empty input reports a record count.
    EXPECT_EQ(counts, 0);
    EXPECT_FALSE(Engine->dbCFG.InTransaction());
    Engine->ProcessPendingImports();
    // The second pass reports one count for the leftover row and runs it.
    EXPECT_EQ(counts, 1);
    EXPECT_EQ(CallValues("Ticket", "ControlNum"), QStringList({"OLD"}));
    EXPECT_EQ(Staged(), 0);
}

TEST_F(ImportEngine, CancelStagesNothingAndStopsTheSecondPass) {
    ConfigureFormats();
    Stage({"ImpTestLeftOver000001", "T100", FormatA, {{"ControlNum", "OLD"}}, 1});
    auto source = Source({"ticket"}, {{"T1"}, {"T2"}, {"T3"}});
    int progress = 0;
    Engine->SetOnProgress([&](TdtmKDVRecImport& ASender) {
        // Cancelling at the second progress step makes the first pass return false and stage none
        // of the file's records.
        if (++progress == 2)
            ASender.SetCancelProcessing(true);
    });
    EXPECT_FALSE(Engine->ProcessImportFile(*source));
    EXPECT_EQ(progress, 2);
    EXPECT_EQ(Staged(), 1);
    // The cancel flag stays set after the first pass ends.
    EXPECT_TRUE(Engine->CancelProcessing());
    Engine->ProcessPendingImports();
    // With the flag set, the second pass makes one progress call and stops before any procedure
    // runs.
    EXPECT_EQ(progress, 3);
    EXPECT_EQ(Calls(), QStringList());
    EXPECT_EQ(Staged(), 1);
    // A new first pass clears the flag.
    Engine->SetOnProgress(nullptr);
    EXPECT_TRUE(Engine->ProcessImportFile(*source));
    EXPECT_FALSE(Engine->CancelProcessing());
    // All three file records plus the leftover are staged.
    EXPECT_EQ(Staged(), 4);
}

TEST_F(ImportEngine, RecordsThatCannotBeStagedAreListed) {
    ConfigureFormats();
    // The server refuses a second record of the same ticket.
    Site.Exec("CREATE UNIQUE INDEX ImpTestOneTicket ON PawnImportStaging (ControlNum)");
    // T2's brand is 300 characters, more than the staging column's 255. The second T1 breaks the
    // unique index.
    auto source = Source({"ticket", "brand"}, {{"T1", "ACME"},
                                               {"T2", QString(300, u'x')},
                                               {"T3", "ACME"},
                                               {"T1", "ACME"},
                                               {"T4", "ACME"}});
    ASSERT_TRUE(Engine->ProcessImportFile(*source));
    // T1, T3 and T4 are staged. Records after a refused one still go in.
    EXPECT_EQ(Staged(), 3);
    // T2 never reached staging, so no key is found for it.
    EXPECT_TRUE(StagedValue("T2", "UniqueKey").isEmpty());
    EXPECT_FALSE(StagedValue("T4", "UniqueKey").isEmpty());
    ASSERT_EQ(Errors.RecordCount(), 2);
    const struct {
        const char* Value;
        const char* Message;
    } cases[] = {
        {"Record 2 of the file (shop T100)",
         "The record could not be staged: The value of brand has 300 characters; the staging "
         "column Brand holds 255."},
        {"Record 4 of the file (shop T100)", "The record could not be staged: "},
    };
    Errors.First();
    for (const auto& c : cases) {
        // Each listed record gets a 22-character key of its own, although it was never staged.
        EXPECT_EQ(Errors.FieldByName("UniqueKey")->AsString().size(), 22) << c.Value;
        EXPECT_EQ(Errors.FieldByName("Format")->AsString(), FormatA) << c.Value;
        EXPECT_EQ(Errors.FieldByName("Category")->AsString(), "") << c.Value;
        EXPECT_EQ(Errors.FieldByName("Value")->AsString(), c.Value);
        const QString message = Errors.FieldByName("ErrorMessage")->AsString();
        // The index failure's message is the fixed prefix followed by the server's text, so only
        // the prefix is compared exactly.
        EXPECT_TRUE(message.startsWith(c.Message)) << message.toStdString();
        // The prefix is 32 characters long, so a size above 32 means some text follows it.
        EXPECT_GT(message.size(), 32) << c.Value;
        Errors.Next();
    }
}

TEST_F(ImportEngine, AFormatWithoutProceduresRemovesNothing) {
    // ConfigureFormats is not called, so format B has no procedures. The row's NULL format is
    // expected to take B from xsFormatFK.
    Engine->xsFormatFK = FormatB;
    Stage({"ImpTestNoProcs0000001", "T100", {}, {{"ControlNum", "T1"}}, 1});
    Engine->ProcessPendingImports();
    // The error row carries the format key as both Format and Value and leaves Category empty.
    EXPECT_EQ(ErrorRows(), QStringList({"ImpTestNoProcs0000001|" + FormatB + "||" + FormatB +
                                        "|No stored procedures are configured for import "
                                        "format '" +
                                        FormatB + "'; the record stays staged."}));
    // The row stays staged, so it can run once procedures are configured.
    EXPECT_EQ(Staged(), 1);
}

TEST_F(ImportEngine, ARowTakenElsewhereIsSkipped) {
    ConfigureFormats();
    Stage({"ImpTestRow00000000001", "T100", FormatA, {{"ControlNum", "T1"}}, 1});
    Stage({"ImpTestRow00000000002", "T100", FormatA, {{"ControlNum", "T2"}}, 2});
    // A second connection to the same site deletes the row outside this engine.
    auto other = Site.Connect();
    int progress = 0;
    // Another workstation processes the second row while this one works on the first.
    Engine->SetOnProgress([&](TdtmKDVRecImport&) {
        // At the second progress call, the second row is deleted through the other connection.
        if (++progress == 2)
            other->ExecSQL("DELETE FROM PawnImportStaging WHERE UniqueKey = :k",
                           {"ImpTestRow00000000002"});
    });
    Engine->ProcessPendingImports();
    EXPECT_EQ(progress, 2);
    // The missing row is skipped with no error and no ticket call.
    EXPECT_EQ(ErrorRows(), QStringList());
    EXPECT_EQ(CallValues("Ticket", "ControlNum"), QStringList({"T1"}));
    // The first row ran and was removed, and the second was removed by the other connection, so
    // nothing is left.
    EXPECT_EQ(Staged(), 0);
}

TEST_F(ImportEngine, TwoWorkstationsRunEachRowOnce) {
    ConfigureFormats();
    QStringList controls;
    for (int i = 1; i <= 20; ++i) {
        // C01 to C20 are zero-padded so that sorting them as text keeps their order.
        controls.append(QString("C%1").arg(i, 2, 10, QChar(u'0')));
        Stage({QString("ImpTestTwice%1").arg(i, 10, 10, QChar(u'0')),
               "T100",
               FormatA,
               {{"ControlNum", controls.last()}},
               i});
    }
    // The other workstation: its own engine, connections and thread.
    QString otherFailure;
    // The thread builds its own engine. ErrorOf turns anything it throws into text that the main
    // thread checks after join.
    std::thread other([&] {
        otherFailure = ErrorOf([&] {
            TdtmKDVRecImport engine;
            engine.xsFormatFK = FormatA;
            engine.ProcessPendingImports();
        });
    });
    // Both engines work through the same twenty staged rows at the same time.
    Engine->ProcessPendingImports();
    other.join();
    EXPECT_EQ(otherFailure, "");
    EXPECT_EQ(ErrorRows(), QStringList());
    EXPECT_EQ(Staged(), 0);
    QStringList ran = CallValues("Ticket", "ControlNum");
    ran.sort();
    // After sorting, an exact match means each row ran once, whichever engine took it.
    EXPECT_EQ(ran, controls);
}

TEST_F(ImportEngine, ThePassKeepsTheConfigurationItStartedWith) {
    ConfigureFormats();
    Stage({"ImpTestRow00000000001", "T100", FormatA, {{"ControlNum", "T1"}}, 1});
    Stage({"ImpTestRow00000000002", "T100", FormatA, {{"ControlNum", "T2"}}, 2});
    int progress = 0;
    Engine->SetOnProgress([&](TdtmKDVRecImport&) {
        // Deleting format A's procedure links during the pass does not stop T2, which shows the
        // pass uses the configuration it read at its start.
        if (++progress == 2)
            Site.Db().ExecSQL("DELETE FROM ImpCfgSPXref WHERE FKFormat = :f", {FormatA});
    });
    Engine->ProcessPendingImports();
    EXPECT_EQ(CallValues("Ticket", "ControlNum"), QStringList({"T1", "T2"}));
    // The next pass reads the configuration again.
    Stage({"ImpTestRow00000000003", "T100", FormatA, {{"ControlNum", "T3"}}, 3});
    // This pass reads the configuration again and finds no procedures for format A.
    Engine->ProcessPendingImports();
    // T3 stays staged, with one listed error.
    EXPECT_EQ(Staged(), 1);
    EXPECT_EQ(Errors.RecordCount(), 1);
}

TEST_F(ImportEngine, TheIntervalIsGivenInSeconds) {
    // timersetting 15 is read as minutes, and the interval is returned in seconds: 15 × 60 = 900.
    AddFormat(NewUniqueKey(), "Every quarter hour", 15);
    AddFormat(NewUniqueKey(), "Too rarely", 40000000);
    EXPECT_EQ(Engine->GetMinutesBetweenRuns("Every quarter hour"), 900);
    // An unknown format is expected to give 0, not an error.
    EXPECT_EQ(Engine->GetMinutesBetweenRuns("No such format"), 0);
    // 40000000 minutes would be 2,400,000,000 seconds, more than a 32-bit int holds. The engine is
    // expected to refuse it with this message.
    EXPECT_EQ(ErrorOf([&] { Engine->GetMinutesBetweenRuns("Too rarely"); }),
              "The processing interval of 40000000 minutes is too long.");
}
} // namespace
