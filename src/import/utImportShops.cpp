/*
 * Reads and writes pawn-shop registrations in CFG.dbo.ImpCfgBusiness through the configuration
 * database FCfg, and takes business names from MBI.dbo.MBI. Register and AddRegistration both
 * check the MBI number's width first and store the business index's name beside it. Register
 * refuses a duplicate within its single statement; AddRegistration does not check for one.
 * MapStore sets a registration's store and may remove a replaced registration inside one
 * transaction.
 */
#include "utImportShops.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqUniqueID.h"

// Only the length is checked: a 15-character number passes, and a 16-character one raises.
void TImportShops::CheckShopNumber(const QString& AMBINo) {
    if (AMBINo.size() > ShopNumberWidth)
        throw EVqError(QStringLiteral("The business number %1 is longer than %2 characters and "
                                      "cannot be registered for the pawn import.")
                           .arg(AMBINo)
                           .arg(ShopNumberWidth));
}

QString TImportShops::BusinessName(const QString& AMBINo) {
    const TVqRows rows = FCfg.RunPrepared(
        QStringLiteral("SELECT Business FROM MBI.dbo.MBI WHERE ORSKBID = :MBINo"), {AMBINo});
    // An unknown number gives an empty name, which the registration then stores as its
    // BusinessName.
    return rows.Rows.isEmpty() ? QString() : rows.Rows.first().first().toString().trimmed();
}

bool TImportShops::Register(const QString& AMBINo, const QString& AFormatKey) {
    CheckShopNumber(AMBINo);
    // The NOT EXISTS test and the insert form one statement, so RowsAffected is 1 when a row was
    // written and 0 when this MBI number and format were already paired. AMBINo and AFormatKey are
    // passed a second time for the :MBINo2 and :Format2 placeholders.
    return FCfg.RunPrepared(
                   QStringLiteral("INSERT INTO CFG.dbo.ImpCfgBusiness (UniqueKey, MBINo, "
                                  "BusinessName, fkFormat) SELECT :Key, :MBINo, :Name, :Format "
                                  "WHERE NOT EXISTS (SELECT 1 FROM CFG.dbo.ImpCfgBusiness WHERE "
                                  "MBINo = :MBINo2 AND fkFormat = :Format2)"),
                   {NewUniqueKey(), AMBINo, BusinessName(AMBINo), AFormatKey, AMBINo, AFormatKey})
               .RowsAffected == 1;
}

QString TImportShops::AddRegistration(const QString& AMBINo, const QString& AFormatKey) {
    CheckShopNumber(AMBINo);
    const QString key = NewUniqueKey();
    FCfg.RunPrepared(QStringLiteral("INSERT INTO CFG.dbo.ImpCfgBusiness (UniqueKey, MBINo, "
                                    "BusinessName, FKFormat) VALUES (:Key, :MBINo, :Name, "
                                    ":Format)"),
                     {key, AMBINo, BusinessName(AMBINo), AFormatKey});
    return key;
}

bool TImportShops::MapStore(const QString& AKey, const QString& AStoreId, const QString& AStoreName,
                            const QString& AReplacedKey) {
    TVqTransaction transaction(FCfg);
    // The StoreId IS NULL condition makes the update touch no row when the registration is gone or
    // already maps a store. The method then returns false before Commit, so the replaced key is
    // not removed.
    if (FCfg.RunPrepared(QStringLiteral("UPDATE CFG.dbo.ImpCfgBusiness SET StoreId = :StoreId, "
                                        "StoreName = :StoreName WHERE UniqueKey = :Key AND "
                                        "StoreId IS NULL"),
                         {AStoreId, AStoreName, AKey})
            .RowsAffected != 1)
        return false;
    if (!AReplacedKey.isEmpty())
        Unregister(AReplacedKey);
    transaction.Commit();
    return true;
}

void TImportShops::Unregister(const QString& AKey) {
    FCfg.RunPrepared(QStringLiteral("DELETE FROM ImpCfgBusiness WHERE UniqueKey = :UniqueKey"),
                     {AKey});
}

QStringList TImportShops::MappedStoreIds() {
    QStringList ids;
    for (const QVariantList& row :
         FCfg.RunPrepared(QStringLiteral("SELECT DISTINCT StoreId FROM CFG.dbo.ImpCfgBusiness "
                                         "WHERE StoreId IS NOT NULL"))
             .Rows)
        ids.append(row.first().toString());
    return ids;
}
