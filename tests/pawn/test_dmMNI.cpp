/*
 * Tests the name and business index data module against a seeded site: each test inserts MNI or
 * MBI rows, builds a TdtmMNI, reopens its tblMNI or tblMBI with a number parameter through
 * TdtmPawn::ReopenWithParameter, and checks the rows read or written. The fixture owns the site
 * and offers row-inserting helpers plus a column reader. The module is built after the rows are
 * inserted, so its first open already sees them. The last test pairs the module with a TdtmAccess
 * to follow the juvenile viewing right across sign-ins.
 */
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "dmAccess.h"
#include "dmMNI.h"
#include "dmPawn.h"

#include <gtest/gtest.h>

namespace {
class NameIndexModule : public ::testing::Test {
protected:
    // The birth date is today minus AAgeInYears, so a person of 10 stays 10 whenever the test
    // runs. The key is "KEY-" plus the number, e.g. "KEY-P1".
    void Person(const char* ANumber, const char* ALastName, int AAgeInYears) {
        Site.Db().ExecSQL("INSERT INTO MNI (ORSKID, LNAME, DOB, UniqueKey) VALUES (:n, :l, :d, :k)",
                          {ANumber, ALastName,
                           QDateTime(QDate::currentDate().addYears(-AAgeInYears), QTime()),
                           QStringLiteral("KEY-") + ANumber});
    }
    void Business(const char* ANumber, const char* AName, const char* AKey) {
        Site.Db().ExecSQL("INSERT INTO MBI (ORSKBID, BUSINESS, UniqueKey) VALUES (:n, :b, :k)",
                          {ANumber, AName, AKey});
    }
    // Walks from First to Eof, so the dataset is left past its last row.
    static QStringList Column(TVqDataSet& ADataSet, const char* AField) {
        QStringList values;
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            values.append(ADataSet.FieldByName(QLatin1String(AField))->AsString());
        return values;
    }

    TSeededSite Site{0};
};

TEST_F(NameIndexModule, PersonIsReadByNumberWithTheJuvenileFlag) {
    Person("P1", "YOUNG", 10);
    Person("P2", "OLDER", 40);
    TdtmMNI module;
    const struct {
        const char* Number;
        const char* LastName;
        int Juv;
    } cases[] = {{"P1", "YOUNG", 1}, {"P2", "OLDER", 0}};
    // P1, aged 10, must read Juv 1 and P2, aged 40, Juv 0; each read also carries the I_REGSXPR
    // field.
    for (const auto& c : cases) {
        TdtmPawn::ReopenWithParameter(module.tblMNI, "MniNo", QLatin1String(c.Number));
        ASSERT_EQ(module.tblMNI.RecordCount(), 1) << c.Number;
        EXPECT_EQ(module.tblMNI.FieldByName("LNAME")->AsString(), c.LastName);
        EXPECT_EQ(module.tblMNI.FieldByName("Juv")->AsInteger(), c.Juv) << c.Number;
        EXPECT_NE(module.tblMNI.FindField("I_REGSXPR"), nullptr);
    }
    // A number with no person gives an empty dataset rather than an error.
    TdtmPawn::ReopenWithParameter(module.tblMNI, "MniNo", QStringLiteral("P9"));
    EXPECT_TRUE(module.tblMNI.IsEmpty());
}

TEST_F(NameIndexModule, BusinessesOfANumberComeInNameOrder) {
    Business("B1", "ZENITH LOANS", "KEY-B1Z");
    // ACME PAWN is inserted after ZENITH LOANS yet must come first, so the rows are sorted by name
    // and not by insertion; B2's row is left out by its number.
    Business("B1", "ACME PAWN", "KEY-B1A");
    Business("B2", "BETA PAWN", "KEY-B2");
    TdtmMNI module;
    TdtmPawn::ReopenWithParameter(module.tblMBI, "MbiNo", QStringLiteral("B1"));
    EXPECT_EQ(Column(module.tblMBI, "BUSINESS"), (QStringList{"ACME PAWN", "ZENITH LOANS"}));
}

TEST_F(NameIndexModule, NewRowsGetANewUniqueKey) {
    TdtmMNI module;
    const struct {
        TVqMSQuery& DataSet;
        const char* Parameter;
        const char* NumberField;
        const char* KeyQuery;
    } cases[] = {
        {module.tblMNI, "MniNo", "ORSKID", "SELECT UniqueKey FROM MNI WHERE ORSKID = :n"},
        {module.tblMBI, "MbiNo", "ORSKBID", "SELECT UniqueKey FROM MBI WHERE ORSKBID = :n"}};
    QStringList keys;
    for (const auto& c : cases) {
        // Opening on N1 first gives an empty dataset to append to; after Post the stored UniqueKey
        // is read back and must be 22 characters long and differ between MNI and MBI.
        TdtmPawn::ReopenWithParameter(c.DataSet, QLatin1String(c.Parameter), QStringLiteral("N1"));
        c.DataSet.Append();
        c.DataSet.FieldByName(QLatin1String(c.NumberField))->SetValue(QStringLiteral("N1"));
        c.DataSet.Post();
        keys.append(
            QueryScalar(Site.Db(), QLatin1String(c.KeyQuery), {QStringLiteral("N1")}).toString());
        EXPECT_EQ(keys.last().size(), 22) << c.NumberField;
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST_F(NameIndexModule, EverySignInHandsTheJuvenileRightOn) {
    TdtmAccess access;
    TdtmMNI module;
    // With nobody signed in the right is false; after ADMIN signs in it is true, and signing in
    // DEMO_LA takes it away again, so the module asks the access module each time rather than
    // keeping an earlier answer.
    EXPECT_FALSE(module.CanViewJuvenileInfo());
    access.SetUserName("ADMIN", true);
    EXPECT_TRUE(module.CanViewJuvenileInfo());
    access.SetUserName("DEMO_LA", true);
    EXPECT_FALSE(module.CanViewJuvenileInfo());
}
} // namespace
