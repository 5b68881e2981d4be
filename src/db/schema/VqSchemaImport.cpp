#include "VqSchema.h"

namespace {
// Widths the import configuration leaves open: database names of tables, columns and
// parameters may be as long as the server allows, and folders are full paths.
const int NameWidth = 128;
const int PathWidth = 255;
// dBASE character fields reach 254 characters; a staged value that did not fit would cost the
// whole record, as the first pass skips a row it cannot write.
const int StagedValueWidth = 255;

// The procedure parameters that files feed, in the order the pending-imports grid shows them.
const char* const StagedParameters[] = {"FKPropertyType",
                                        "LName",
                                        "FName",
                                        "MName",
                                        "ContactTelephoneNumber",
                                        "LocationCityName",
                                        "LocationPostalCodeID",
                                        "StreetDirection",
                                        "StreetName",
                                        "StreetNumberText",
                                        "IDIssuingAuthorityText",
                                        "PersonBirthDate",
                                        "PersonEyeColorText",
                                        "PersonGivenName",
                                        "PersonHairColorText",
                                        "PersonHeightMeasure",
                                        "PersonLicenseID",
                                        "PersonMiddleName",
                                        "PersonRaceText",
                                        "PersonSexText",
                                        "PersonSurName",
                                        "PersonWeightMeasure",
                                        "Address",
                                        "Brand",
                                        "City",
                                        "ControlNum",
                                        "Descript",
                                        "DOB",
                                        "Eyes",
                                        "Hair",
                                        "Height",
                                        "ModelNo",
                                        "OAN",
                                        "Phone",
                                        "Race",
                                        "SerNo",
                                        "Sex",
                                        "State",
                                        "TransDate",
                                        "TransTime",
                                        "TransType",
                                        "Value",
                                        "Weight",
                                        "Zip"};

// One imported record waiting for its stored procedures: a column per procedure parameter
// that files feed, named like the parameter.
TVqTableDecl stagingTable() {
    TVqTableDecl table{"PawnImportStaging",
                       {NotNull(Key("UniqueKey")), DateTime("Created"), Text("MBINo", 15),
                        Key("FKFormat"), Integer("StageSeq")},
                       {"UniqueKey"},
                       {Index("Created")}};
    for (const char* parameter : StagedParameters)
        table.Columns.append(Text(parameter, StagedValueWidth));
    return table;
}
} // namespace

QList<TVqTableDecl> ImportTables() {
    return {
        // An import format: one software package whose export files the import reads.
        {"ImpCfgFormat",
         {NotNull(Key("UniqueKey")), Text("ExportingDescription", 55), Text("Application", 30),
          Text("FileFormat", 15), Text("publishlocation", PathWidth),
          Text("successlocation", PathWidth), Text("faillocation", PathWidth),
          Integer("timersetting"), Text("agencydownload", PathWidth), Memo("comments")},
         {"UniqueKey"},
         {Index("ExportingDescription"), Index("Application")}},
        // A pawn shop registered as user of a format, optionally mapped to a store of
        // multi-shop files (store ids are matched exactly).
        {"IMPCFGBUSINESS",
         {NotNull(Key("UNIQUEKEY")), Text("MBINO", 15), Text("BUSINESSNAME", 30), Key("FKFormat"),
          ExactText("StoreId", 50), Text("StoreName", 50)},
         {"UNIQUEKEY"},
         {Index("MBINO, FKFormat"), Index("FKFormat"), Index("StoreId")}},
        // A column of a format's files.
        {"ImpCfgElement",
         {NotNull(Key("Uniquekey")), Key("FKFormat"), Text("ImportFieldName", 50),
          Key("FkCategory"), YesNo("IncludeFlag")},
         {"Uniquekey"},
         {Index("FKFormat"), Index("FkCategory")}},
        // A kind of coded value and where its system codes are looked up.
        {"ImpCfgCategory",
         {NotNull(Key("Uniquekey")), Text("Category", 30), Text("DBTableName", PathWidth),
          Text("ValueField", NameWidth), Text("FilterField", NameWidth)},
         {"Uniquekey"},
         {Index("Category")}},
        // One translation of a file value into a system code.
        {"ImpCfgDataMap",
         {NotNull(Key("uniquekey")), Key("fkelement"), Text("importcode", 10), Key("fkkdvcode"),
          Text("codedesc", 50)},
         {"uniquekey"},
         {Index("fkelement, importcode")}},
        // A stored procedure an import may run.
        {"ImpCfgStoredProcs", {NotNull(Key("Uniquekey")), Text("SpName", 150)}, {"Uniquekey"}, {}},
        // A procedure's place in a format's run.
        {"ImpCfgSPXref",
         {NotNull(Key("Uniquekey")), Key("FKFormat"), Key("FkStoredProcs"),
          Integer("ProcessOrder")},
         {"Uniquekey"},
         {Index("FKFormat, ProcessOrder"), Index("FkStoredProcs")}},
        // A parameter of a stored procedure, named without its "@".
        {"ImpCfgStoredProcParams",
         {NotNull(Key("Uniquekey")), Key("FkStoredProcs"), Text("ParamName", NameWidth),
          Integer("ParamOrder"), YesNo("InputParam"), Text("ParamDataType", 10),
          Text("DefaultValue", StagedValueWidth), YesNo("Required"), Text("ParamType", 10)},
         {"Uniquekey"},
         {Index("FkStoredProcs, ParamOrder")}},
        // What feeds one parameter for one format; variable names and processing tags are
        // matched exactly.
        {"ImpCfgSpElementXref",
         {NotNull(Key("Uniquekey")), Key("fkFormat"), Key("FkSpParam"), Key("FkImportField"),
          ExactText("LocalVarName", 15), Text("LocalVarType", 10),
          ExactText("SpecialProcessing", 50)},
         {"Uniquekey"},
         {Index("fkFormat, FkSpParam"), Index("FkSpParam")}},
        stagingTable(),
    };
}
