#pragma once

#include "VqConfigInfo.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"

#include <QList>
#include <QObject>

// A kind of coded value that the mapping editor translates: the name it shows, the category of
// the import configuration, and the statement that lists the category's system codes (code,
// description and key).
struct TImportDataType {
    QString Item;
    QString Category;
    QString CodeSql;
};

// A special processing of a parameter feed: the name users see, and the tag the configuration
// stores for it.
struct TSpecialProcessingKind {
    QString Name;
    QString Tag;
};

// The import configuration as the mapping editors show and change it: the packages, their
// file locations and registered shops, the translations of one package's coded values, and
// (for the advanced window) procedures, parameters, import fields, categories and parameter
// feeds. One instance per opening of an editor, with a connection of its own. Rows added get
// a new key; values are checked before they are written, and a refused row stays in edit with
// EVqError saying why.
class TdtmImpDataMapping : public QObject {
    Q_OBJECT
public:
    explicit TdtmImpDataMapping(QObject* AParent = nullptr);
    ~TdtmImpDataMapping() override;

    // The editor's data types, in the order it offers them.
    static const QList<TImportDataType>& DataTypes();
    // The five special processings, in the order offered.
    static const QList<TSpecialProcessingKind>& SpecialProcessingKinds();
    // The values a parameter's data type and type may take.
    static const QStringList& ParamDataTypes();
    static const QStringList& ParamTypes();
    // The widest import value a translation holds.
    static constexpr int ImportCodeWidth = 10;

    // Moves to the package ADescription and reads its registered shops when it has an
    // application; then its locations.
    void OpenBusinesses(const QString& ADescription);
    void OpenLocations(const QString& ADescription);
    // Whether the current package of qryExporter belongs to an application (its locations are
    // then the application's, not edited here).
    bool PackageHasApplication() const;
    // For a data type: its system codes, the package's import field of its category, and that
    // field's translations.
    void OpenCodes(const TImportDataType& ADataType);
    void OpenElement(const QString& ADescription, const TImportDataType& ADataType);
    void OpenTranslations();
    // The key of that import field; empty when the package has none for the category.
    QString Element() const;
    // Starts a translation of the import field, with AImportCode as its value.
    void AppendTranslation(const QString& AImportCode = {});
    // The description of the system code AKey of the current data type.
    QString CodeDescription(const QVariant& AKey);

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbCFG;
    TVqMSQuery qryExporter;
    TVqMSQuery qryLocation;
    TVqMSQuery qryExportBiz;
    TVqMSQuery qryElement;
    TVqMSQuery qryMap;
    TVqMSQuery qryKDVCode;
    // The advanced configuration.
    TVqMSQuery qryStoredProcs;
    TVqMSQuery qryFormatProcs;
    TVqMSQuery qryParams;
    TVqMSQuery qryElements;
    TVqMSQuery qryCategories;
    TVqMSQuery qryFormatProcParams;
    TVqMSQuery qryParamFields;

private:
    void setUpDataSets();
    void checkTranslation();
    void checkProcedure();
    void checkProcedureUnused();
    void checkParameter();
};
