#include "PawnModules.h"
#include "VqUniqueID.h"
#include "fmPawnMain.h"
#include "fraPawnSearch.h"

#include <QComboBox>
#include <QImage>
#include <QTableView>
#include <gtest/gtest.h>

// The status pictures are resources of the pawn library, linked here as the program links them:
// every hit status and the open ticket must have its own picture in the grids and lists.
namespace {
class StatusPictures : public PawnModules {
protected:
    static QImage Drawn(const QIcon& AIcon) { return AIcon.pixmap(16, 16).toImage(); }
    // A ticket with one hit of status AStatus on one item.
    void TicketWithHit(const QString& ANumber, int AStatus) {
        const QString item = NewUniqueKey();
        Site.Db().ExecSQL("INSERT INTO PAWN_FRM (PAWNTICKNO, LNAME, UNIQUEKEY) VALUES (:n, 'DOE', "
                          ":k)",
                          {ANumber, NewUniqueKey()});
        Site.Db().ExecSQL("INSERT INTO PAWN_PRP (PAWNTICKNO, DESCRIPT, UNIQUEKEY) VALUES (:n, "
                          "'RING', :k)",
                          {ANumber, item});
        Site.Db().ExecSQL(
            "INSERT INTO PAWN_HIT (UNIQUEKEY, PAWNREPNO, PROPERTYKEY, HITSTATUS, "
            "[DATE], [TIME]) VALUES (:k, :n, :p, :s, :d, '10:00')",
            {NewUniqueKey(), ANumber, item, AStatus, QDateTime(QDate(2026, 1, 2), QTime())});
    }
};

TEST_F(StatusPictures, EveryHitStatusAndTheOpenTicketHaveTheirOwnPicture) {
    // Pictures 0-3 are the hit statuses 108001-108004, picture 4 the open ticket.
    const QList<QIcon>& images = TfrmPawnMain::imgStatus();
    ASSERT_EQ(images.size(), 5);
    QList<QImage> pictures;
    for (int i = 0; i < images.size(); ++i) {
        const QImage picture = Drawn(images[i]);
        ASSERT_FALSE(picture.isNull()) << "picture " << i;
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other) << "picture " << i << " repeats another";
        pictures.append(picture);
    }

    const int statuses[] = {TdtmPawn::HitConfirmed, TdtmPawn::HitPending, TdtmPawn::HitNotConfirmed,
                            TdtmPawn::HitUnrelated};
    for (int status : statuses)
        TicketWithHit(QStringLiteral("PIC%1").arg(status), status);
    TfrmPawnMain window;
    ASSERT_TRUE(window.FormShow());

    // The ticket list draws each ticket's status in its picture column.
    const QAbstractItemModel* tickets = window.findChild<QTableView*>("DBGridPawn")->model();
    for (int status : statuses) {
        ASSERT_TRUE(
            window.fraPawnSearch1->SearchForPawnNumber(QStringLiteral("PIC%1").arg(status)));
        ASSERT_EQ(tickets->rowCount(), 1);
        EXPECT_EQ(Drawn(tickets->index(0, 0).data(Qt::DecorationRole).value<QIcon>()),
                  pictures[status - TdtmPawn::HitConfirmed])
            << status;
    }

    // The hit status list of the search shows each status with its picture.
    const auto* list = window.findChild<QComboBox*>("dblcHitStatus");
    int listed = 0;
    for (int i = 0; i < list->count(); ++i) {
        bool single = false;
        const int status = list->itemData(i).toString().toInt(&single);
        if (!single)
            continue;
        ++listed;
        EXPECT_EQ(Drawn(list->itemIcon(i)), pictures[status - TdtmPawn::HitConfirmed]) << status;
    }
    EXPECT_EQ(listed, 4);
}
} // namespace
