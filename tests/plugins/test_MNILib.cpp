/*
 * Tests the name index library, libMNILib.so, through its exported entry points. NameIndexLibrary
 * loads the library, Linked calls MasterNameIndex_Linked with a person number, and Stored reads
 * the saved MNI row back for comparison. Each test seeds people with Person and queues Driver
 * steps that search, pick, add or edit in the finder and record windows. It then checks the
 * returned number, the stored row, and any prompt texts.
 */
#include "IndexLibrary.h"
#include "UserInput.h"
#include "VqDBLib.h"
#include "VqFormat.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {
class NameIndexLibrary : public IndexLibrary {
protected:
    NameIndexLibrary() : IndexLibrary("libMNILib.so") {}
    QString Linked(const char* AMniNo) {
        return Result([&](char* AResult) {
            Entry<TMasterNameIndex_Linked>("MasterNameIndex_Linked")(AMniNo, "ADMIN",
                                                                     "Pawn Transaction", AResult);
        });
    }
    QStringList Stored(const char* ANumber) {
        QSqlQuery q = Site.Db().RunSql("SELECT LNAME, FNAME, DOB, RACE, SEX, UniqueKey FROM MNI "
                                       "WHERE ORSKID = :n",
                                       {ANumber});
        if (!q.next())
            return {};
        // UniqueKey is replaced by its length because new keys are generated: a seeded "KEY-P1"
        // gives 6, and a key made by the library gives 22.
        return {q.value(0).toString(),
                q.value(1).toString(),
                q.value(2).toDate().toString(Qt::ISODate),
                q.value(3).toString(),
                q.value(4).toString(),
                QString::number(q.value(5).toString().size())};
    }
};

TEST_F(NameIndexLibrary, FinderSearchesByNameSoundAndBirthAndAPickReturnsTheNumber) {
    Person("P1", "SMITH", "JOHN", QDate(1980, 1, 2));
    Person("P2", "SMYTHE", "JANE", QDate(1975, 5, 6));
    Person("P3", "SMITHERS", "ANN", QDate(1980, 1, 2));
    Person("P4", "JONES", "JOHN", QDate(1980, 1, 2));
    Driver.Then([this](QWidget* AFinder) {
        EXPECT_EQ(AFinder->windowTitle(), "Find or Add Person");
        EXPECT_EQ(AFinder->parentWidget(), &Owner);
        const struct {
            const char* Last;
            const char* First;
            QDate Born;
            bool Soundex;
            QStringList Numbers;
        } cases[] = {
            {"smith", "", QDate(), false, {"P1", "P3"}},
            {"smith", "", QDate(), true, {"P1", "P2"}},
            {"", "jo", QDate(), false, {"P4", "P1"}},
            {"sm", "", QDate(1980, 1, 2), false, {"P1", "P3"}},
            {"", "", QDate(1975, 5, 6), false, {"P2"}},
            {"brown", "", QDate(), true, {}},
        };
        for (const auto& c : cases) {
            Type(AFinder, "edtLNAME", QLatin1String(c.Last));
            Type(AFinder, "edtFNAME", QLatin1String(c.First));
            auto* born = TModalDriver::Find<QDateEdit>(AFinder, "edtDOB");
            // The date edit's minimum date stands for an empty birth date.
            born->setDate(c.Born.isValid() ? c.Born : born->minimumDate());
            TModalDriver::Find<QCheckBox>(AFinder, "ckSoundex")->setChecked(c.Soundex);
            Press(AFinder, "btnSearch");
            EXPECT_EQ(Found(AFinder), c.Numbers) << c.Last << c.First;
        }
        // The last case found nothing, so the label says so and OK stays disabled.
        EXPECT_EQ(TModalDriver::Find<QLabel>(AFinder, "lblFound")->text(), "Nothing found.");
        EXPECT_FALSE(TModalDriver::Find<QPushButton>(AFinder, "btnOK")->isEnabled());

        // Searching with every box empty is refused.
        Type(AFinder, "edtLNAME", QString());
        auto* born = TModalDriver::Find<QDateEdit>(AFinder, "edtDOB");
        born->setDate(born->minimumDate());
        Press(AFinder, "btnSearch");
        EXPECT_EQ(Prompts.Texts(), QStringList{"Enter something to search for."});

        Type(AFinder, "edtLNAME", "smith");
        TModalDriver::Find<QCheckBox>(AFinder, "ckSoundex")->setChecked(false);
        Press(AFinder, "btnSearch");
        EXPECT_EQ(TModalDriver::Find<QLabel>(AFinder, "lblFound")->text(), "2 found.");
        // Birth dates are shown in the user's short date format, as everywhere else.
        const QString format = TVqFormatSettings::ShortDateFormat();
        // The format is changed after the search, and the grid shows the new format, so dates are
        // formatted when read rather than stored as text. The old format is restored before the
        // check so a failure cannot leave the change behind.
        TVqFormatSettings::SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
        const QAbstractItemModel* model = Grid(AFinder)->model();
        QStringList shown;
        for (int column = 0; column < model->columnCount(); ++column)
            shown.append(model->index(0, column).data().toString());
        TVqFormatSettings::SetShortDateFormat(format);
        EXPECT_TRUE(shown.contains("02.01.1980")) << shown.join(u'|').toStdString();
        PickFound(AFinder, "P3");
    });
    EXPECT_EQ(Linked(""), "P3");
    EXPECT_EQ(Driver.Pending(), 0);
}

// By keyboard alone: Enter in a search box searches, and Enter on the list picks the row.
TEST_F(NameIndexLibrary, EnterSearchesAndThenPicks) {
    Person("P1", "SMITH", "JOHN", QDate(1980, 1, 2));
    Person("P3", "SMITHERS", "ANN", QDate(1980, 1, 2));
    Driver.Then([](QWidget* AFinder) {
        UserInput::Activate(AFinder);
        EXPECT_EQ(UserInput::Focused(), "edtLNAME");
        UserInput::Type(AFinder, "smith");
        // Enter in the name box runs the search and moves focus to the list.
        UserInput::Press(AFinder, Qt::Key_Return);
        EXPECT_EQ(Found(AFinder), (QStringList{"P1", "P3"}));
        EXPECT_EQ(UserInput::Focused(), "grdFound");
        // Down moves from P1 to P3, the second row.
        UserInput::Press(AFinder, Qt::Key_Down);
        UserInput::Press(AFinder, Qt::Key_Return);
        // If the finder is still open, it is cancelled so the outer call returns instead of
        // waiting.
        if (AFinder->isVisible()) {
            ADD_FAILURE() << "Enter on the list did not pick";
            Press(AFinder, "btnCancel");
        }
    });
    EXPECT_EQ(Linked(""), "P3");
    EXPECT_EQ(Driver.Pending(), 0);
}

TEST_F(NameIndexLibrary, AddedPersonGetsTheNextNumberAndIsReturned) {
    const QString number =
        QStringLiteral("VPD%1MNI").arg(QDate::currentDate().year() % 100, 2, 10, QChar(u'0'));
    Driver
        .Then([](QWidget* AFinder) {
            Type(AFinder, "edtLNAME", "doe");
            Type(AFinder, "edtFNAME", "jane");
            PressLater(AFinder, "btnAdd");
        })
        .Then([this](QWidget* ARecord) {
            EXPECT_EQ(ARecord->windowTitle(), "New Person");
            EXPECT_EQ(TModalDriver::Find<QLineEdit>(ARecord, "edtFNAME")->text(), "JANE");
            // A person needs a last name.
            Type(ARecord, "edtLNAME", QString());
            // Saving without a last name shows the prompt and keeps the window open for a second
            // try.
            Press(ARecord, "btnSave");
            EXPECT_EQ(Prompts.Texts(), QStringList{"Last Name is required."});
            Type(ARecord, "edtLNAME", "doe");
            TModalDriver::Find<QDateEdit>(ARecord, "edtDOB")->setDate(QDate(1990, 3, 4));
            Type(ARecord, "edtRACE", "w");
            Type(ARecord, "edtSEX", "f");
            Press(ARecord, "btnSave");
        });
    EXPECT_EQ(Linked(""), number + "000001");
    EXPECT_EQ(Stored(qPrintable(number + "000001")),
              (QStringList{"DOE", "JANE", "1990-03-04", "W", "F", "22"}));
}

TEST_F(NameIndexLibrary, PersonIsShownReadOnlyAndEditSavesCorrections) {
    Person("P1", "SMITH", "JOHN", QDate(1980, 1, 2));
    Driver.Then([](QWidget* ARecord) {
        EXPECT_EQ(ARecord->windowTitle(), "Person P1");
        EXPECT_EQ(TModalDriver::Find<QLineEdit>(ARecord, "edtORSKID")->text(), "P1");
        EXPECT_EQ(TModalDriver::Find<QLineEdit>(ARecord, "edtFNAME")->text(), "JOHN");
        EXPECT_EQ(TModalDriver::Find<QDateEdit>(ARecord, "edtDOB")->date(), QDate(1980, 1, 2));
        // The record opens read-only: the edit panel and Save are disabled until Edit is pressed.
        EXPECT_FALSE(TModalDriver::Find<QWidget>(ARecord, "pnlEdit")->isEnabled());
        EXPECT_FALSE(TModalDriver::Find<QPushButton>(ARecord, "btnSave")->isEnabled());
        Press(ARecord, "btnEdit");
        EXPECT_TRUE(TModalDriver::Find<QWidget>(ARecord, "pnlEdit")->isEnabled());
        Type(ARecord, "edtFNAME", "jon");
        TModalDriver::Find<QCheckBox>(ARecord, "edtI_REGSXPR")->setChecked(true);
        Press(ARecord, "btnSave");
    });
    // The number is trimmed before lookup, so " P1 " opens P1.
    EXPECT_EQ(Linked(" P1 "), "P1");
    // Race and sex stay empty, and the key keeps its seeded length of 6.
    EXPECT_EQ(Stored("P1"), (QStringList{"SMITH", "JON", "1980-01-02", "", "", "6"}));
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT I_REGSXPR FROM MNI WHERE ORSKID = 'P1'").toInt(), 1);

    // Closing without Save changes nothing; an unknown number is reported.
    Driver.Then([](QWidget* ARecord) {
        Press(ARecord, "btnEdit");
        Type(ARecord, "edtFNAME", "x");
        Press(ARecord, "btnClose");
    });
    EXPECT_EQ(Linked("P1"), "P1");
    EXPECT_EQ(Stored("P1").value(1), "JON");
    // An unknown number returns an empty string and shows a prompt naming the number.
    EXPECT_EQ(Linked("P9"), "");
    EXPECT_EQ(Prompts.Texts(), QStringList{"Person P9 was not found."});
}

TEST_F(NameIndexLibrary, CancelReturnsNothingAndAddsNobody) {
    Driver
        .Then([](QWidget* AFinder) {
            Type(AFinder, "edtLNAME", "doe");
            PressLater(AFinder, "btnAdd");
        })
        .Then([](QWidget* ARecord) { Press(ARecord, "btnClose"); })
        .Then([](QWidget* AFinder) { Press(AFinder, "btnCancel"); });
    EXPECT_EQ(Linked(""), "");
    EXPECT_EQ(Driver.Pending(), 0);
    // Nothing was saved along the way, so the table stays empty.
    EXPECT_EQ(QueryScalar(Site.Db(), "SELECT COUNT(*) FROM MNI").toInt(), 0);
}
} // namespace
