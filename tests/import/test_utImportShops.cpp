#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqUniqueID.h"
#include "utImportShops.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Registrations made and changed as the import windows make them, on a seeded site with one
// business whose number holds a quote.
class ImportShops : public ::testing::Test {
protected:
    ImportShops() {
        Format = Scalar("SELECT UniqueKey FROM ImpCfgFormat WHERE ExportingDescription = "
                        "'Leads Online'")
                     .toString();
        Site.Db().ExecSQL("INSERT INTO MBI (UniqueKey, ORSKBID, BUSINESS) VALUES (:k, "
                          "'O''NEIL-1', 'O''NEIL PAWN')",
                          {NewUniqueKey()});
    }
    QVariant Scalar(const QString& ASql, const QVariantList& AValues = {}) {
        return QueryScalar(Site.Db(), ASql, AValues);
    }
    // Each registration as "number|name|store id", ordered.
    QStringList Registrations() {
        QStringList rows;
        QSqlQuery q = Site.Db().RunSql("SELECT MBINo, BusinessName, StoreId FROM ImpCfgBusiness "
                                       "ORDER BY MBINo, COALESCE(StoreId, '')");
        while (q.next())
            rows.append(q.value(0).toString() + "|" + q.value(1).toString() + "|" +
                        q.value(2).toString());
        return rows;
    }

    TSeededSite Site;
    QString Format;
    TImportShops Shops{Site.Db()};
};

TEST_F(ImportShops, ABusinessIsRegisteredOncePerFormatUnderItsIndexName) {
    EXPECT_EQ(Shops.BusinessName("O'NEIL-1"), "O'NEIL PAWN");
    EXPECT_EQ(Shops.BusinessName("NONE"), "");
    EXPECT_TRUE(Shops.Register("O'NEIL-1", Format));
    EXPECT_FALSE(Shops.Register("O'NEIL-1", Format));
    // A further store of the same business is registered however often it is asked for.
    Shops.AddRegistration("O'NEIL-1", Format);
    EXPECT_EQ(Registrations(), QStringList({"O'NEIL-1|O'NEIL PAWN|", "O'NEIL-1|O'NEIL PAWN|"}));
    // The business index may answer with a number no registration can hold.
    const QString tooLong = QString(TImportShops::ShopNumberWidth + 1, 'B');
    EXPECT_THROW(TImportShops::CheckShopNumber(tooLong), EVqError);
    EXPECT_NO_THROW(TImportShops::CheckShopNumber(tooLong.left(TImportShops::ShopNumberWidth)));
    EXPECT_THROW(Shops.Register(tooLong, Format), EVqError);
    EXPECT_THROW(Shops.AddRegistration(tooLong, Format), EVqError);
    EXPECT_EQ(Registrations().size(), 2);
}

TEST_F(ImportShops, AStoreIsMappedToTheChosenRegistrationOnlyWhileItMapsNone) {
    const QString first = Shops.AddRegistration("O'NEIL-1", Format);
    const QString second = Shops.AddRegistration("O'NEIL-1", Format);
    EXPECT_TRUE(Shops.MapStore(second, "S-1", "NORTH"));
    EXPECT_EQ(Shops.MappedStoreIds(), QStringList{"S-1"});
    // Taken meanwhile, or gone: the caller is told, and nothing changes.
    EXPECT_FALSE(Shops.MapStore(second, "S-2", "SOUTH", first));
    EXPECT_FALSE(Shops.MapStore("NO-SUCH-KEY", "S-2", "SOUTH"));
    EXPECT_EQ(Registrations(), QStringList({"O'NEIL-1|O'NEIL PAWN|", "O'NEIL-1|O'NEIL PAWN|S-1"}));
    // Redone: the new mapping and the removal of the old one happen together.
    EXPECT_TRUE(Shops.MapStore(first, "S-1", "NORTH", second));
    EXPECT_EQ(Scalar("SELECT UniqueKey FROM ImpCfgBusiness WHERE StoreId = 'S-1'").toString(),
              first);
    EXPECT_EQ(Registrations().size(), 1);
    Shops.Unregister(first);
    EXPECT_TRUE(Registrations().isEmpty());
}
} // namespace
