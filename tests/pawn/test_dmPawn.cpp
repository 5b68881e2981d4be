/*
 * Tests the pawn data module against a seeded site: how the ticket, item and hit lists derive a
 * status index from hits, which lists open when the module is created and in what order, how
 * archived hits are left out, how items follow the selected ticket, how orders and parameter
 * reopens behave, and what the import window's shop queries return. The fixture helpers insert
 * tickets, items and hits under fresh unique keys, and each test creates its TdtmPawn only after
 * seeding so the lists read those rows.
 */
#include "QtPrinters.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqUniqueID.h"
#include "dmPawn.h"

#include <gtest/gtest.h>

namespace {
class PawnModule : public ::testing::Test {
protected:
    void Ticket(const QString& ANumber) {
        Site.Db().ExecSQL("INSERT INTO PAWN_FRM (PAWNTICKNO, LNAME, UNIQUEKEY) VALUES (:n, 'DOE', "
                          ":k)",
                          {ANumber, NewUniqueKey()});
    }
    // With no AType the item has no property type. ARTICLE is stored as 'FROM FILE' so a test can
    // tell the stored column from the article the module shows.
    QString Item(const QString& ATicket, const QVariant& AType = QVariant()) {
        const QString key = NewUniqueKey();
        Site.Db().ExecSQL("INSERT INTO PAWN_PRP (PAWNTICKNO, DESCRIPT, UNIQUEKEY, "
                          "FK_PropertyType, ARTICLE) VALUES (:n, 'RING', :k, :t, 'FROM FILE')",
                          {ATicket, key, AType});
        return key;
    }
    // A null AArchive leaves the hit unarchived; the date is fixed so that hits of one test differ
    // only in the values passed.
    void Hit(const QString& ATicket, const QString& AItem, int AStatus,
             const QVariant& AArchive = QVariant()) {
        Site.Db().ExecSQL("INSERT INTO PAWN_HIT (UNIQUEKEY, PAWNREPNO, PROPERTYKEY, HITSTATUS, "
                          "ARCHIVE, [DATE], [TIME]) VALUES (:k, :n, :p, :s, :a, :d, '10:00')",
                          {NewUniqueKey(), ATicket, AItem, AStatus, AArchive,
                           QDateTime(QDate(2026, 1, 2), QTime())});
    }
    // The STATUS_INDEX of each row of a dataset by the value of its key column.
    static QMap<QString, QVariant> StatusIndexes(TVqDataSet& ADataSet, const char* AKey) {
        QMap<QString, QVariant> result;
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            result[ADataSet.FieldByName(QLatin1String(AKey))->AsString()] =
                ADataSet.FieldByName("STATUS_INDEX")->Value();
        return result;
    }

    TSeededSite Site;
};

TEST_F(PawnModule, TicketsAndItemsShowTheirMostSeriousHit) {
    Ticket("T1");
    Ticket("T2");
    Ticket("T3");
    const QString ring = Item("T1");
    const QString watch = Item("T1");
    const QString other = Item("T3");
    Hit("T1", ring, TdtmPawn::HitPending);
    // The ring now has Pending (index 1) and Unrelated (index 3); the ticket and item must show 1,
    // the lower index being the more serious status.
    Hit("T1", ring, TdtmPawn::HitUnrelated);
    // Counts for ticket T2, whose number it names, but not for the item of T3 it points to.
    Hit("T2", other, TdtmPawn::HitConfirmed);
    TdtmPawn module;
    module.tblPawn.Open();
    // T2 gets 0 from its Confirmed hit through PAWNREPNO; T3 gets null because no hit names it as
    // the ticket.
    EXPECT_EQ(StatusIndexes(module.tblPawn, "PAWNTICKNO"),
              (QMap<QString, QVariant>{{"T1", 1}, {"T2", 0}, {"T3", QVariant()}}));
    TdtmPawn::ReopenWithParameter(module.tblPawnProp, "PAWNTICKNO", "T1");
    EXPECT_EQ(StatusIndexes(module.tblPawnProp, "UNIQUEKEY"),
              (QMap<QString, QVariant>{{ring, 1}, {watch, QVariant()}}));
    TdtmPawn::ReopenWithParameter(module.tblPawnProp, "PAWNTICKNO", "T3");
    // The T2 hit's PROPERTYKEY names this item, yet the item shows no status.
    EXPECT_TRUE(module.tblPawnProp.FieldByName("STATUS_INDEX")->Value().isNull());

    // A Confirmed hit (index 0) on the ring must bring T1 down to 0, but only after the list is
    // closed and opened again.
    Hit("T1", ring, TdtmPawn::HitConfirmed);
    module.tblPawn.Close();
    module.tblPawn.Open();
    EXPECT_EQ(StatusIndexes(module.tblPawn, "PAWNTICKNO")["T1"], 0);
    EXPECT_TRUE(module.tblPawn.FieldByName("STATUS_INDEX")->ReadOnly());
    // The ticket list takes no record locks while the single-ticket view does.
    EXPECT_FALSE(module.tblPawn.RecordLocksMake());
    EXPECT_TRUE(module.tblPawnView.RecordLocksMake());
}

TEST_F(PawnModule, ListsOpenAtCreationInTheirOrder) {
    TdtmPawn module;
    // Creating the module must set both time formats to hours and minutes.
    EXPECT_EQ(TVqFormatSettings::ShortTimeFormat(), "hh:mm");
    EXPECT_EQ(TVqFormatSettings::LongTimeFormat(), "hh:mm");
    for (TVqDataSet* d : {static_cast<TVqDataSet*>(&module.tblPawnUsr),
                          static_cast<TVqDataSet*>(&module.tblCfgPropertyType),
                          static_cast<TVqDataSet*>(&module.qryHitStatus)})
        EXPECT_TRUE(d->Active()) << d->objectName().toStdString();
    // Hits are read when the hit tab is first shown.
    EXPECT_FALSE(module.tblPawnHitRep.Active());
    EXPECT_EQ(module.tblPawnProp.GetOrderBy(), "PAWNTICKNO");
    EXPECT_EQ(module.tblPawnHitRep.GetOrderBy(), "[Date] ASC, [Time] ASC");

    QStringList statuses;
    for (module.qryHitStatus.First(); !module.qryHitStatus.Eof(); module.qryHitStatus.Next())
        statuses.append(module.qryHitStatus.FieldByName("LongDescr")->AsString() + "|" +
                        module.qryHitStatus.FieldByName("status_index")->AsString() + "|" +
                        module.qryHitStatus.FieldByName("hitstatus")->AsString());
    // The first row, index -1, stands for any status and lists all four codes; the others follow
    // in code order, index 0 for 108001 up to 3 for 108004.
    EXPECT_EQ(statuses,
              (QStringList{"Any Status|-1|108001, 108002, 108003, 108004", "Confirmed|0|108001",
                           "Pending|1|108002", "Not Confirmed|2|108003", "Unrelated|3|108004"}));

    // Only articles: vehicles are no pawn articles.
    EXPECT_FALSE(module.tblCfgPropertyType.Locate("Description", {"MOTOR VEHICLE"}));
    EXPECT_TRUE(module.tblCfgPropertyType.Locate("Description", {"HANDGUN"}));
}

TEST_F(PawnModule, HitListHidesArchivedHits) {
    Ticket("T1");
    const QString item = Item("T1");
    Hit("T1", item, TdtmPawn::HitPending);
    // Any non-null ARCHIVE value, here "X", marks the hit archived.
    Hit("T1", item, TdtmPawn::HitConfirmed, "X");
    TdtmPawn module;
    module.tblPawnHitRep.Open();
    EXPECT_FALSE(module.HitsShowArchived());
    EXPECT_EQ(module.tblPawnHitRep.RecordCount(), 1);
    EXPECT_EQ(module.tblPawnHitRep.FieldByName("STATUS_INDEX")->AsInteger(), 1);
    // The archived hit is not read at all, not merely hidden.
    EXPECT_FALSE(module.tblPawnHitRep.Filtered());
    // Switching on an open list reopens it with both hits and the same date and time order.
    module.SetHitsShowArchived(true);
    EXPECT_TRUE(module.tblPawnHitRep.Active());
    EXPECT_EQ(module.tblPawnHitRep.RecordCount(), 2);
    EXPECT_EQ(module.tblPawnHitRep.GetOrderBy(), "[Date] ASC, [Time] ASC");
    module.SetHitsShowArchived(false);
    EXPECT_EQ(module.tblPawnHitRep.RecordCount(), 1);
    // A closed list stays closed and reads the chosen hits when it opens.
    module.tblPawnHitRep.Close();
    // On a closed list the setting is only stored; the next Open applies it.
    module.SetHitsShowArchived(true);
    EXPECT_FALSE(module.tblPawnHitRep.Active());
    module.tblPawnHitRep.Open();
    EXPECT_EQ(module.tblPawnHitRep.RecordCount(), 2);
}

TEST_F(PawnModule, ItemsFollowTheTicketListWithTheirArticle) {
    Ticket("T1");
    Ticket("T2");
    const QVariant ring = QueryScalar(
        Site.Db(), "SELECT UniqueKey FROM CfgPropertyType WHERE Description = 'JEWELRY'");
    // This item points to the JEWELRY property type; the untyped one has none.
    const QString typed = Item("T1", ring);
    const QString untyped = Item("T1");
    Item("T2");
    TdtmPawn module;
    module.tblPawn.Open();
    ASSERT_EQ(module.tblPawn.FieldByName("PAWNTICKNO")->AsString(), "T1");
    EXPECT_EQ(module.tblPawnProp.RecordCount(), 2);
    ASSERT_TRUE(module.tblPawnProp.Locate("UNIQUEKEY", {typed}));
    // The shown article is the property type's description, not the stored 'FROM FILE'.
    EXPECT_EQ(module.tblPawnProp.FieldByName("ARTICLE")->AsString(), "JEWELRY");
    // The item's own ARTICLE column is not what the window shows.
    ASSERT_TRUE(module.tblPawnProp.Locate("UNIQUEKEY", {untyped}));
    // With no property type the article is empty even though the stored column holds text.
    EXPECT_EQ(module.tblPawnProp.FieldByName("ARTICLE")->AsString(), "");
    // Moving the ticket list to T2 reloads the items with T2's single item.
    module.tblPawn.Next();
    EXPECT_EQ(module.tblPawnProp.RecordCount(), 1);
    EXPECT_EQ(module.tblPawnProp.FieldByName("PAWNTICKNO")->AsString(), "T2");
    EXPECT_EQ(module.tblPawn.FieldByName("LNAME")->DisplayLabel(), "Last Name");
}

TEST_F(PawnModule, OrdersChangeOnlyWhenTheyDifferAndFailedReopensNameTheDataSet) {
    TdtmPawn module;
    int opens = 0;
    module.tblPawnUsr.SetAfterOpen([&](TVqDataSet&) { ++opens; });
    // " username " counts as the current order, so nothing reopens and the order stays "USERNAME";
    // a different order reopens the list once.
    TdtmPawn::SetOrder(module.tblPawnUsr, " username ");
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(module.tblPawnUsr.GetOrderBy(), "USERNAME");
    TdtmPawn::SetOrder(module.tblPawnUsr, "USERNAME DESC");
    EXPECT_EQ(opens, 1);

    TVqMSQuery broken;
    broken.setObjectName("qryBroken");
    broken.SetConnection(&module.dbPawn);
    broken.SetSQLText("SELECT * FROM NO_SUCH_TABLE WHERE X = :X");
    // A failed reopen must throw EDatabaseError whose message ends with a line naming the dataset,
    // here qryBroken.
    try {
        TdtmPawn::ReopenWithParameter(broken, "X", 1);
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().endsWith("\nDataSet: qryBroken")) << e.Message().toStdString();
    }
}

// The import window's shops: Leads Online first, then the PawnMaster registrations, each
// business once even when it uses another package as well.
TEST(PawnModuleImport, ShopListAndStoreMappings) {
    TSeededSite site(20);
    TdtmPawn module;
    module.qryExportBiz.Open();
    const QString leadsOnline =
        QueryScalar(site.Db(), "SELECT UniqueKey FROM ImpCfgFormat WHERE ExportingDescription = "
                               "'Leads Online'")
            .toString();
    const QString pawnMaster =
        QueryScalar(site.Db(), "SELECT UniqueKey FROM ImpCfgFormat WHERE ExportingDescription = "
                               "'PawnMaster'")
            .toString();
    // The first row is Leads Online with its own format key.
    EXPECT_EQ(module.qryExportBiz.FieldByName("businessname")->AsString(), "Leads Online");
    EXPECT_EQ(module.qryExportBiz.FieldByName("fkFormat")->AsString(), leadsOnline);
    QStringList mbis;
    // Starts with Next to skip the Leads Online row already checked; every other row must be a
    // named PawnMaster registration.
    for (module.qryExportBiz.Next(); !module.qryExportBiz.Eof(); module.qryExportBiz.Next()) {
        EXPECT_EQ(module.qryExportBiz.FieldByName("fkFormat")->AsString(), pawnMaster);
        EXPECT_FALSE(module.qryExportBiz.FieldByName("businessname")->AsString().isEmpty());
        mbis.append(module.qryExportBiz.FieldByName("mbino")->AsString());
    }
    EXPECT_EQ(mbis.size(), QueryScalar(site.Db(),
                                       "SELECT COUNT(*) FROM IMPCFGBUSINESS WHERE "
                                       "FKFormat = :f",
                                       {pawnMaster})
                               .toInt());
    // The row count matches the PawnMaster registrations and no business number repeats, so a
    // business using another package too is listed once.
    EXPECT_EQ(mbis.removeDuplicates(), 0);

    // Mapping a store writes its two columns and nothing else.
    ASSERT_TRUE(module.qryExportBiz.Locate("mbino", {mbis[0]}));
    module.qryExportBiz.Edit();
    module.qryExportBiz.FieldByName("StoreId")->SetValue("S-77");
    module.qryExportBiz.FieldByName("StoreName")->SetValue("STORE 77");
    module.qryExportBiz.Post();
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT StoreName FROM IMPCFGBUSINESS WHERE StoreId = 'S-77'")
                  .toString(),
              "STORE 77");

    // Registrations of a package not mapped to a store yet.
    TdtmPawn::ReopenWithParameter(module.qryImportStoreBiz, "FKFormat", pawnMaster);
    // The store just mapped drops out, leaving one fewer PawnMaster registration; Leads Online has
    // none.
    EXPECT_EQ(module.qryImportStoreBiz.RecordCount(), mbis.size() - 1);
    TdtmPawn::ReopenWithParameter(module.qryImportStoreBiz, "FKFormat", leadsOnline);
    EXPECT_EQ(module.qryImportStoreBiz.RecordCount(), 0);
    module.qryExporter.Open();
    // The exporter list holds three rows and hides its uniquekey column.
    EXPECT_EQ(module.qryExporter.RecordCount(), 3);
    EXPECT_FALSE(module.qryExporter.FieldByName("uniquekey")->Visible());
}
} // namespace
