#pragma once

#include <QString>
#include <QStringList>

class TVqSQLDatabase;

// The registrations of pawn shops as users of the import's packages, and the stores of
// multi-shop files mapped to them, as the import windows make, change and remove them. Every
// change is one statement (or one transaction), so that two workstations registering or mapping
// at once cannot both succeed where only one may.
class TImportShops {
public:
    explicit TImportShops(TVqSQLDatabase& ACfg) : FCfg(ACfg) {}

    // The name the import gives itself when it calls the business index.
    static QString LinkModule() { return QStringLiteral("Pawn Import"); }
    // The widest MBI number a registration holds (the business index may answer longer ones).
    static constexpr int ShopNumberWidth = 15;
    // Raises EVqError when the business index's number AMBINo does not fit a registration.
    static void CheckShopNumber(const QString& AMBINo);

    // The business index's name for AMBINo; empty when it has none.
    QString BusinessName(const QString& AMBINo);
    // Registers the business AMBINo as a user of the format AFormatKey unless it already is one;
    // false then, and nothing is written.
    bool Register(const QString& AMBINo, const QString& AFormatKey);
    // Registers the business AMBINo for AFormatKey whether or not it already is registered for
    // it (one business may run several stores of a multi-shop file); the new registration's key.
    QString AddRegistration(const QString& AMBINo, const QString& AFormatKey);
    // Maps the store AStoreId (named AStoreName in the file) to the registration AKey, which
    // must still exist and map no store; false when it does not (another user changed it). A
    // mapping being redone (AReplacedKey) is removed in the same transaction.
    bool MapStore(const QString& AKey, const QString& AStoreId, const QString& AStoreName,
                  const QString& AReplacedKey = {});
    // Removes the registration AKey (and with it its store mapping).
    void Unregister(const QString& AKey);
    // The store ids that registrations map, of any format.
    QStringList MappedStoreIds();

private:
    TVqSQLDatabase& FCfg;
};
