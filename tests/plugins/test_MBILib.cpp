/*
 * Tests the business index library, libMBILib.so, by calling its exported entry points as a
 * program would. BusinessIndexLibrary adds two helpers. Linked calls MasterBusinessIndex_Linked
 * with a business number. Link calls MasterBusinessLink, passing BusinessLinkDetailCount details
 * as separate string arguments. Each test seeds MBI rows with Business, queues Driver steps that
 * work the finder or record window, then checks the returned number and the stored address fields
 * read back by Where.
 */
#include "IndexLibrary.h"
#include "VqDBLib.h"

#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QSqlQuery>
#include <array>
#include <utility>

namespace {
class BusinessIndexLibrary : public IndexLibrary {
protected:
    BusinessIndexLibrary() : IndexLibrary("libMBILib.so") {}
    QString Linked(const char* AMbiNo) {
        return Result([&](char* AResult) {
            Entry<TMasterBusinessIndex_Linked>("MasterBusinessIndex_Linked")(
                AMbiNo, "ADMIN", "Pawn Transaction", AResult);
        });
    }
    // MasterBusinessLink called with these details, the rest empty.
    QString Link(const QHash<int, QByteArray>& ADetails) {
        // Details not given stay empty byte arrays, so each argument slot still receives a string.
        std::array<QByteArray, BusinessLinkDetailCount> details;
        for (auto it = ADetails.cbegin(); it != ADetails.cend(); ++it)
            details[size_t(it.key())] = it.value();
        return Result([&](char* AResult) {
            link(details, AResult, std::make_index_sequence<BusinessLinkDetailCount>());
        });
    }
    // The stored address, city, state, zip and phone of the business numbered ANumber.
    QStringList Where(const QString& ANumber) {
        QSqlQuery q = Site.Db().RunSql(
            "SELECT ADDRESS, CITY, STATE, ZIP, PHONE FROM MBI WHERE ORSKBID = :n", {ANumber});
        QStringList where;
        // No matching row gives an empty list; each row adds five values in address, city, state,
        // zip, phone order.
        while (q.next())
            for (int i = 0; i < 5; ++i)
                where.append(q.value(i).toString());
        return where;
    }

private:
    // The index sequence expands to ADetails[0].constData() through ADetails[N-1].constData(), so
    // the fixed-arity entry point gets one argument per detail, followed by the result buffer.
    template <std::size_t... Detail>
    void link(const std::array<QByteArray, BusinessLinkDetailCount>& ADetails, char* AResult,
              std::index_sequence<Detail...>) {
        Entry<TMasterBusinessLink>("MasterBusinessLink")("ADMIN", "Pawn Import", "",
                                                         ADetails[Detail].constData()..., AResult);
    }
};

// The name from its start or by sound, the city from its start only.
TEST_F(BusinessIndexLibrary, FinderSearchesByNameAndCity) {
    Business("B1", "ACME PAWN", {"1 MAIN ST", "SPRINGFIELD"});
    Business("B2", "ACME LOANS", {"2 OAK AVE", "RIVERTON"});
    Business("B3", "ZENITH PAWN", {"3 ELM ST", "SPRINGFIELD"});
    Business("B4", "AKME PAWN", {"4 PARK BLVD", "SPRINGDALE"});
    Business("B5", "CASH CORNER", {"5 RIVER RD", "O'FALLON"});
    Driver.Then([](QWidget* AFinder) {
        const struct {
            const char* Name;
            const char* City;
            bool Soundex;
            QStringList Numbers;
        } cases[] = {
            {"", "spring", false, {"B1", "B4", "B3"}},
            {"acme", "spring", false, {"B1"}},
            {"acme pawn", "spring", true, {"B1", "B4"}},
            {"", "sprinkfield", true, {}},
            {"", "o'f", false, {"B5"}},
        };
        for (const auto& c : cases) {
            Type(AFinder, "edtBUSINESS", QLatin1String(c.Name));
            Type(AFinder, "edtCITY", QLatin1String(c.City));
            TModalDriver::Find<QCheckBox>(AFinder, "ckSoundex")->setChecked(c.Soundex);
            Press(AFinder, "btnSearch");
            EXPECT_EQ(Found(AFinder), c.Numbers) << c.Name << "/" << c.City << "/" << c.Soundex;
        }
        Press(AFinder, "btnCancel");
    });
    // Cancel in the finder makes the call return an empty string.
    EXPECT_EQ(Linked(""), "");
    EXPECT_EQ(Driver.Pending(), 0);
}

TEST_F(BusinessIndexLibrary, BusinessIsShownWithItsAddressAndEditSavesIt) {
    Business("B1", "ACME PAWN", {"1 MAIN ST", "SPRINGFIELD", "IL", "62701", "(217) 555-0101"});
    Driver.Then([](QWidget* ARecord) {
        EXPECT_EQ(ARecord->windowTitle(), "Business B1");
        QStringList shown;
        for (const char* box : {"edtADDRESS", "edtCITY", "edtSTATE", "edtZIP", "edtPHONE"})
            shown.append(TModalDriver::Find<QLineEdit>(ARecord, box)->text());
        EXPECT_EQ(shown,
                  (QStringList{"1 MAIN ST", "SPRINGFIELD", "IL", "62701", "(217) 555-0101"}));
        Press(ARecord, "btnEdit");
        Type(ARecord, "edtADDRESS", "10 main st");
        Type(ARecord, "edtPHONE", "(217) 555-0199");
        Press(ARecord, "btnSave");
    });
    // A given number opens that business's record, not the finder. Saving upper-cases the typed
    // address.
    EXPECT_EQ(Linked("B1"), "B1");
    EXPECT_EQ(Where("B1"),
              (QStringList{"10 MAIN ST", "SPRINGFIELD", "IL", "62701", "(217) 555-0199"}));
}

// The details start the finder from the name and city; a business added from there is written
// with every detail.
TEST_F(BusinessIndexLibrary, BusinessLinkDetailsFillTheFinderAndTheNewBusiness) {
    Business("B1", "CASH CORNER", {"5 RIVER RD", "SPRINGFIELD"});
    Driver
        .Then([](QWidget* AFinder) {
            EXPECT_EQ(TModalDriver::Find<QLineEdit>(AFinder, "edtBUSINESS")->text(), "CASH CORNER");
            // Name and city are both filled from the details and upper-cased. The seeded CASH
            // CORNER is in another city, so the list is empty.
            EXPECT_EQ(TModalDriver::Find<QLineEdit>(AFinder, "edtCITY")->text(), "RIVERTON");
            EXPECT_TRUE(Found(AFinder).isEmpty());
            PressLater(AFinder, "btnAdd");
        })
        .Then([](QWidget* ARecord) {
            EXPECT_EQ(TModalDriver::Find<QLineEdit>(ARecord, "edtADDRESS")->text(), "12 ELM ST");
            Press(ARecord, "btnSave");
        });
    const QString number = Link({{BusinessDetailName, "Cash Corner"},
                                 {BusinessDetailAddress, "12 Elm St"},
                                 {BusinessDetailCity, "Riverton"},
                                 {BusinessDetailState, "wy"},
                                 {BusinessDetailZip, "82501"},
                                 {BusinessDetailPhone, "(307) 555-0100"}});
    EXPECT_FALSE(number.isEmpty());
    // The state given as "wy" is stored as "WY", along with every other detail.
    EXPECT_EQ(Where(number),
              (QStringList{"12 ELM ST", "RIVERTON", "WY", "82501", "(307) 555-0100"}));
    EXPECT_EQ(Driver.Pending(), 0);
}

TEST_F(BusinessIndexLibrary, BusinessLinkStartsTheFinderFromTheGivenName) {
    Business("B1", "ACME PAWN");
    Business("B2", "ACME LOANS");
    Business("B3", "ZENITH PAWN");
    Driver.Then([](QWidget* AFinder) {
        EXPECT_EQ(AFinder->windowTitle(), "Find or Add Business");
        EXPECT_EQ(TModalDriver::Find<QLineEdit>(AFinder, "edtBUSINESS")->text(), "ACME");
        // Name-prefix results in name order: ACME LOANS (B2) comes before ACME PAWN (B1).
        EXPECT_EQ(Found(AFinder), (QStringList{"B2", "B1"}));
        PickFound(AFinder, "B1");
    });
    EXPECT_EQ(Link({{BusinessDetailName, "Acme"}}), "B1");
    EXPECT_EQ(Driver.Pending(), 0);
}

TEST_F(BusinessIndexLibrary, AddedBusinessGetsTheNextNumberAndIsReturned) {
    Driver
        .Then([](QWidget* AFinder) {
            QTest::keyClicks(TModalDriver::Find<QLineEdit>(AFinder, "edtBUSINESS"), "new pawn");
            Press(AFinder, "btnSearch");
            EXPECT_TRUE(Found(AFinder).isEmpty());
            PressLater(AFinder, "btnAdd");
        })
        .Then([](QWidget* ARecord) {
            EXPECT_EQ(ARecord->windowTitle(), "New Business");
            EXPECT_EQ(TModalDriver::Find<QLineEdit>(ARecord, "edtBUSINESS")->text(), "NEW PAWN");
            Press(ARecord, "btnSave");
        });
    const QString result = Result([this](char* AResult) {
        Entry<TMasterBusinessIndex_Linked>("MasterBusinessIndex_Linked")(
            "", "ADMIN", "Pawn Transaction", AResult);
    });
    // The expected number is "VPD", then the year modulo 100 padded to two digits, then "MBI" and
    // 000001, the first number on this empty table.
    const QString number =
        QStringLiteral("VPD%1MBI").arg(QDate::currentDate().year() % 100, 2, 10, QChar(u'0')) +
        QStringLiteral("000001");
    EXPECT_EQ(result, number);
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT BUSINESS FROM MBI WHERE ORSKBID = :n", {number}),
              "NEW PAWN");
}
} // namespace
