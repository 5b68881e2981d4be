#include "IndexLibrary.h"
#include "VqDBLib.h"

#include <QLineEdit>

namespace {
class BusinessIndexLibrary : public IndexLibrary {
protected:
    BusinessIndexLibrary() : IndexLibrary("libMBILib.so") {}
};

TEST_F(BusinessIndexLibrary, BusinessLinkStartsTheFinderFromTheGivenName) {
    Business("B1", "ACME PAWN");
    Business("B2", "ACME LOANS");
    Business("B3", "ZENITH PAWN");
    Driver.Then([](QWidget* AFinder) {
        EXPECT_EQ(AFinder->windowTitle(), "Find or Add Business");
        EXPECT_EQ(TModalDriver::Find<QLineEdit>(AFinder, "edtBUSINESS")->text(), "ACME");
        EXPECT_EQ(Found(AFinder), (QStringList{"B2", "B1"}));
        Pick(AFinder, "B1");
    });
    const QString result = Result([this](char* AResult) {
        Entry<TMasterBusinessLink>("MasterBusinessLink")("ADMIN", "Pawn Import", "", "Acme", "", "",
                                                         "", "", "", "", "", "", "", "", "", "", "",
                                                         "", "", "", "", AResult);
    });
    EXPECT_EQ(result, "B1");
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
    const QString number =
        QStringLiteral("VPD%1MBI").arg(QDate::currentDate().year() % 100, 2, 10, QChar(u'0')) +
        QStringLiteral("000001");
    EXPECT_EQ(result, number);
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT BUSINESS FROM MBI WHERE ORSKBID = :n", {number}),
              "NEW PAWN");
}
} // namespace
