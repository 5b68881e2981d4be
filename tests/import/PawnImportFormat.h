#pragma once

// A small import format over the built-in routines, for tests and benchmarks that run the
// engine on many records: per record a customer, a ticket linked to it and one item. The
// file's fields are "ticket", "last", "first", "date" and "brand".
#include "VqSQLDatabase.h"
#include "VqUniqueID.h"
#include "VqVirtualTable.h"

#include <QDate>
#include <memory>

namespace pawn_import_format {

const QString Shop = QStringLiteral("T100");

// What feeds one parameter: a file field, or a value the import keeps (MBINO, MBINAME, or an
// output of a routine that ran before).
struct TFeed {
    const char* Param;
    const char* Field;
    const char* Type;
    const char* LocalVar;
};

// Configures the format on ADb, registers the shop for it and returns the format's key.
inline QString Configure(TVqSQLDatabase& ADb) {
    const QString format = NewUniqueKey();
    ADb.ExecSQL("INSERT INTO ImpCfgFormat (UniqueKey, ExportingDescription, Application) VALUES "
                "(:k, 'Kill test format', 'Pawn')",
                {format});
    ADb.ExecSQL("INSERT INTO IMPCFGBUSINESS (UNIQUEKEY, MBINO, BUSINESSNAME, FKFormat) VALUES "
                "(:k, :m, 'Test Pawn', :f)",
                {NewUniqueKey(), Shop, format});
    QHash<QString, QString> elements;
    const auto element = [&](const QString& AField) {
        QString& key = elements[AField];
        if (key.isEmpty()) {
            key = NewUniqueKey();
            ADb.ExecSQL("INSERT INTO ImpCfgElement (Uniquekey, FKFormat, ImportFieldName, "
                        "IncludeFlag) VALUES (:k, :f, :n, 1)",
                        {key, format, AField});
        }
        return key;
    };
    const auto procedure = [&](const char* AName, int AOrder, const QList<TFeed>& AFeeds) {
        const QString proc = NewUniqueKey();
        ADb.ExecSQL("INSERT INTO ImpCfgStoredProcs (Uniquekey, SpName) VALUES (:k, :n)",
                    {proc, QLatin1String(AName)});
        ADb.ExecSQL("INSERT INTO ImpCfgSPXref (Uniquekey, FKFormat, FkStoredProcs, ProcessOrder) "
                    "VALUES (:k, :f, :p, :o)",
                    {NewUniqueKey(), format, proc, AOrder});
        int order = 0;
        for (const TFeed& feed : AFeeds) {
            const QString param = NewUniqueKey();
            ADb.ExecSQL(
                "INSERT INTO ImpCfgStoredProcParams (Uniquekey, FkStoredProcs, ParamName, "
                "ParamOrder, InputParam, ParamDataType) VALUES (:k, :p, :n, :o, 1, :t)",
                {param, proc, QLatin1String(feed.Param), ++order, QLatin1String(feed.Type)});
            const QString field = QLatin1String(feed.Field);
            ADb.ExecSQL("INSERT INTO ImpCfgSpElementXref (Uniquekey, fkFormat, FkSpParam, "
                        "FkImportField, LocalVarName) VALUES (:k, :f, :p, :e, :l)",
                        {NewUniqueKey(), format, param,
                         field.isEmpty() ? QVariant() : QVariant(element(field)),
                         QLatin1String(feed.LocalVar)});
        }
    };
    procedure("vqsp_ImportPawnCustomer", 10,
              {{"LName", "last", "STRING", ""}, {"FName", "first", "STRING", ""}});
    procedure("vqsp_ImportPawnTicket", 20,
              {{"MBINO", "", "STRING", "MBINO"},
               {"MBINAME", "", "STRING", "MBINAME"},
               {"ControlNum", "ticket", "STRING", ""},
               {"TransDate", "date", "DATE", ""},
               {"MNINO", "", "STRING", "MNINO"}});
    procedure("vqsp_ImportPawnItem", 30,
              {{"PAWNNO", "", "STRING", "PAWNNO"}, {"Brand", "brand", "STRING", ""}});
    return format;
}

// The ticket number of record ANo (from 1): unique over a test's records.
inline QString Control(int ANo) {
    return QStringLiteral("K%1").arg(ANo, 6, 10, QLatin1Char('0'));
}
// The customer's last name of record ANo: one person per record.
inline QString LastName(int ANo) {
    return QStringLiteral("KILL%1").arg(ANo, 6, 10, QLatin1Char('0'));
}

// A file of records AFirst .. AFirst + ACount - 1.
inline std::unique_ptr<TVirtualTable> File(int AFirst, int ACount) {
    auto table = std::make_unique<TVirtualTable>();
    for (const char* field : {"ticket", "last", "first", "date", "brand"})
        table->AddFieldDef(QLatin1String(field), QMetaType::QString, 50);
    table->Open();
    for (int no = AFirst; no < AFirst + ACount; ++no) {
        table->Append();
        table->FieldByName("ticket")->SetValue(Control(no));
        table->FieldByName("last")->SetValue(LastName(no));
        table->FieldByName("first")->SetValue(QStringLiteral("PAT"));
        table->FieldByName("date")->SetValue(
            QDate(2026, 1, 1).addDays(no % 300).toString(QStringLiteral("M/d/yyyy")));
        table->FieldByName("brand")->SetValue(QStringLiteral("ACME"));
        table->Post();
    }
    return table;
}
} // namespace pawn_import_format
