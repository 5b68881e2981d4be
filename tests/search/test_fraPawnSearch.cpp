/*
 * Tests the pawn search frame through its widgets on a seeded demo site. Tests pick pages by tab,
 * type into fields with simulated keys, and run the search with Enter or the apply action. Results
 * are checked against counts from direct SQL on the same database. The fixture builds and shows
 * the frame over the ticket query, the article type and hit status sources, and an agency
 * abbreviation. Scripted prompts record each message the frame shows. Further tests cover date
 * entry, the results limit, the summary text, saved search state, pawn number normalisation and
 * destroying the frame while a filter box has focus.
 */
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "VqFormat.h"
#include "dmPawn.h"
#include "fraPawnSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The pawn search frame over the ticket list of a demo site.
class PawnSearchFrame : public ::testing::Test {
protected:
    PawnSearchFrame() : Site(300) {
        // Built in the constructor body, once every member the sources point into already exists.
        Frame = std::make_unique<TfraPawnSearch>(Sources());
        Frame->show();
    }
    TfraPawnSearch::TSources Sources() {
        TfraPawnSearch::TSources sources;
        sources.Tickets = &Pawn.tblPawn;
        sources.ArticleTypes = &Pawn.tblCfgPropertyType;
        sources.HitStatuses = &Pawn.qryHitStatus;
        // The abbreviation starts the suggested prefix of new pawn numbers.
        sources.AgencyAbbrev = [] { return QStringLiteral("VPD"); };
        return sources;
    }
    template <class T> T* Find(const char* AName) {
        return TModalDriver::Find<T>(Frame.get(), AName);
    }
    void Page(const char* AName) {
        Find<QTabWidget>("pcSearch")->setCurrentWidget(Find<QWidget>(AName));
    }
    // Clears first, so the typed keys replace the text rather than extend it.
    void Type(const char* AEdit, const QString& AText) {
        QLineEdit* edit = Find<QLineEdit>(AEdit);
        edit->clear();
        QTest::keyClicks(edit, AText);
    }
    QStringList Column(const char* AField) {
        QStringList values;
        TVqMSQuery& q = Pawn.tblPawn;
        for (int row = 0; row < q.RecordCount(); ++row)
            values.append(q.FieldValueAt(row, q.FieldByName(QLatin1String(AField))).toString());
        return values;
    }
    // The separate count that the frame's result is compared with.
    int Count(const QString& ASql) { return QueryScalar(Site.Db(), ASql).toInt(); }

    TSeededSite Site;
    TdtmPawn Pawn;
    TScriptedPrompts Prompts;
    std::unique_ptr<TfraPawnSearch> Frame;
};

TEST_F(PawnSearchFrame, CustomerSearchWithAndWithoutSoundex) {
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), 0); // nothing until the first search
    Page("tsCustomerSearch");
    Type("edtLastName", "smi");
    // Enter in a field of the frame searches.
    QTest::keyClick(Find<QLineEdit>("edtLastName"), Qt::Key_Return);
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), Count("SELECT COUNT(*) FROM PAWN_FRM WHERE LNAME LIKE "
                                                "'SMI%'"));
    // The count label shows the number of rows found.
    EXPECT_EQ(Find<QLabel>("lblResultCount")->text(), QString::number(Pawn.tblPawn.RecordCount()));
    for (const QString& name : Column("LNAME"))
        EXPECT_TRUE(name.startsWith("SMI")) << name.toStdString();

    Type("edtLastName", "smith");
    // Soundex makes SMITH match by sound, so SMYTHE tickets join the result.
    Find<QCheckBox>("ckSoundexCustomer")->click();
    Frame->actApply->trigger();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(),
              Count("SELECT COUNT(*) FROM PAWN_FRM WHERE LNAME IN ('SMITH', 'SMYTHE')"));
    // Neither search shows a prompt.
    EXPECT_TRUE(Prompts.Shown().isEmpty());
}

TEST_F(PawnSearchFrame, APastedLineBreakIsRefusedAndSortingKeepsTheStatementWhole) {
    Page("tsShopSearch");
    // A paste sets the box's text whole, line break included.
    Find<QLineEdit>("edtShopName")
        ->setText(QStringLiteral("X\n;CREATE TABLE PWNED();SELECT*FROM PAWN_FRM--"));
    // A value with a line break is refused with a prompt, and no search runs.
    Frame->actApply->trigger();
    EXPECT_EQ(Prompts.Texts(), QStringList{"Invalid search value."});
    // What a column title's click does, then a search with a value the user typed.
    Pawn.tblPawn.SetOrderBy(QStringLiteral("LNAME"));
    Type("edtShopName", "a");
    // The search that follows keeps the ORDER BY set above.
    Frame->actApply->trigger();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(),
              Count("SELECT COUNT(*) FROM PAWN_FRM WHERE BBUSINESS LIKE 'A%'"));
    EXPECT_EQ(Pawn.tblPawn.GetOrderBy(), "LNAME");
    // No table of that name exists afterwards, so the text after the line break never ran as a
    // statement.
    EXPECT_FALSE(Site.Db().Handle().tables().contains("PWNED", Qt::CaseInsensitive));
    // Only the one refusal prompt was shown; the later search with a valid value added none.
    EXPECT_EQ(Prompts.Texts().size(), 1);
}

TEST_F(PawnSearchFrame, SimpleModeClearsTheTabLeftAdvancedModeKeepsBoth) {
    Page("tsCustomerSearch");
    Type("edtLastName", "SMITH");
    // In simple mode, leaving a tab clears and disables its fields.
    Page("tsShopSearch");
    EXPECT_TRUE(Find<QLineEdit>("edtLastName")->text().isEmpty());
    EXPECT_FALSE(Find<QLineEdit>("edtLastName")->isEnabled());

    // In advanced mode the fields of every tab are kept and combined with AND. Applying moves to
    // the advanced page and writes a summary of all the filled fields.
    Frame->SetAdvancedSearchEnabled(true);
    Page("tsCustomerSearch");
    Type("edtLastName", "SMITH");
    Page("tsShopSearch");
    Type("edtShopName", "RIVER");
    Frame->actApply->trigger();
    EXPECT_EQ(Find<QLineEdit>("edtLastName")->text(), "SMITH");
    EXPECT_EQ(Find<QTabWidget>("pcSearch")->currentWidget(), Find<QWidget>("tsAdvancedSearch"));
    const QString summary = Find<QPlainTextEdit>("mmSummary")->toPlainText();
    EXPECT_TRUE(summary.contains("Last Name") && summary.contains("SMITH"))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("Pawn Shop") && summary.contains("RIVER"))
        << summary.toStdString();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(),
              Count("SELECT COUNT(*) FROM PAWN_FRM WHERE LNAME LIKE 'SMITH%' AND BBUSINESS LIKE "
                    "'RIVER%'"));
}

TEST_F(PawnSearchFrame, PropertySearchByDescriptionAndHitStatus) {
    Page("tsPropItemsSearch");
    Type("edtDescription", "ring");
    QComboBox* status = Find<QComboBox>("dblcHitStatus");
    // Index 1 must be the choice that lists every status.
    ASSERT_EQ(status->itemText(1), "Any Status");
    status->setCurrentIndex(1);
    Frame->actApply->trigger();
    // Any status still needs a hit row for the ticket, so the expected count joins PAWN_HIT.
    EXPECT_EQ(Pawn.tblPawn.RecordCount(),
              Count("SELECT COUNT(DISTINCT f.PAWNTICKNO) FROM PAWN_FRM f JOIN PAWN_PRP p ON "
                    "p.PAWNTICKNO = f.PAWNTICKNO JOIN PAWN_HIT h ON h.PAWNREPNO = f.PAWNTICKNO "
                    "WHERE p.DESCRIPT LIKE 'RING%'"));
}

// The search frame in a month/day/year short date format.
class PawnSearchByDate : public PawnSearchFrame {
protected:
    // Sets the format before building a frame of its own, which replaces the base fixture's frame;
    // only the ticket source is given.
    PawnSearchByDate() {
        TVqFormatSettings::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
        TfraPawnSearch::TSources sources;
        sources.Tickets = &Pawn.tblPawn;
        Frame = std::make_unique<TfraPawnSearch>(sources);
        Frame->show();
        // Made active so the date boxes can take keyboard focus.
        QApplication::setActiveWindow(Frame.get());
    }
    // Puts back the format saved in FFormat.
    ~PawnSearchByDate() override { TVqFormatSettings::SetShortDateFormat(FFormat); }
    // Types AText over the date in the box, tabs out of it, and gives the box's date (ISO).
    std::string TypeDate(const char* ABox, const QString& AText) {
        auto* box = Find<QDateEdit>(ABox);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, AText);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus()) << ABox;
        return box->date().toString(Qt::ISODate).toStdString();
    }

    // Member initialisers run before the constructor body changes the format, so this holds the
    // previous one.
    const QString FFormat = TVqFormatSettings::ShortDateFormat();
};

TEST_F(PawnSearchByDate, TypedDatesReadTwoDigitYearsFrom1950AndNarrowTheSearch) {
    Page("tsDateTimeSearch");
    EXPECT_EQ(TypeDate("dtpTransDateFrom", "12/31/50"), "1950-12-31");
    // Two-digit years 50 to 99 read as 1950 to 1999, and 00 to 49 as 2000 to 2049: 50 gives 1950,
    // 49 gives 2049.
    EXPECT_EQ(TypeDate("dtpTransDateFrom", "12/31/49"), "2049-12-31");

    // The tickets of the first day of the demo tickets, typed with a two-digit year.
    QList<QDate> days;
    for (QSqlQuery q = Site.Db().RunSql("SELECT TRANSDATE FROM PAWN_FRM"); q.next();)
        days.append(q.value(0).toDate());
    const QDate day = *std::min_element(days.begin(), days.end());
    // Month and day without padding, the year as two digits: the earliest ticket date typed the
    // way a user would.
    const QString typed = QStringLiteral("%1/%2/%3")
                              .arg(day.month())
                              .arg(day.day())
                              .arg(day.year() % 100, 2, 10, QLatin1Char('0'));
    const std::string iso = day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(TypeDate("dtpTransDateFrom", typed), iso);
    EXPECT_EQ(TypeDate("dtpTransDateTo", typed), iso);
    Frame->actApply->trigger();
    // A From and To on the same day find exactly that day's tickets.
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), days.count(day));
    // and fewer than all of them, so the range really narrowed the search.
    EXPECT_LT(days.count(day), days.size());
}

TEST_F(PawnSearchFrame, ReachingTheLimitWarnsAndTurnsTheCountRed) {
    Frame->FilterList().SetResultsLimit(100);
    // With no field filled the search matches every ticket, so the limit is reached.
    Frame->actApply->trigger();
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), 100);
    EXPECT_EQ(Prompts.Texts(), QStringList{"Requested search was limited to the first 100 "
                                           "matches.\n\t     Please be more specific."});
    // Reaching the limit turns the count label red.
    EXPECT_EQ(Find<QLabel>("lblResultCount")->palette().color(QPalette::WindowText),
              QColor(Qt::red));
}

TEST_F(PawnSearchFrame, TheSummarysRuleIsAsLongAsItsLongestLine) {
    Page("tsCustomerSearch");
    Type("edtLastName", "SMITH");
    Type("edtFirstName", "JO");
    Frame->SearchString();
    const QStringList lines = Frame->SearchSummary().split(u'\n');
    ASSERT_GE(lines.size(), 4) << Frame->SearchSummary().toStdString();
    EXPECT_EQ(lines[0], "CUSTOMER SEARCH");
    int widest = 0;
    for (QString line : lines.mid(2))
        widest = std::max(widest, int(line.remove(u'\r').size()));
    // The second line underlines with = as wide as the widest line from the third on, carriage
    // returns not counted.
    EXPECT_EQ(lines[1], QString(widest, u'='));
}

TEST_F(PawnSearchFrame, ASavedSearchComesBackWithTabModeFieldsAndResults) {
    Frame->SetAdvancedSearchEnabled(true);
    Page("tsCustomerSearch");
    Type("edtLastName", "S");
    Frame->actApply->trigger();
    const int found = Pawn.tblPawn.RecordCount();
    ASSERT_GT(found, 0) << Frame->FilterList().FilterStr().toStdString();
    // The state string carries page, mode and field values; restoring it below also reruns the
    // search.
    const QString state = Frame->SearchString();
    EXPECT_TRUE(state.startsWith("51")) << state.toStdString(); // advanced page, advanced mode
    EXPECT_TRUE(Frame->SearchSummary().startsWith("ADVANCED SEARCH\n="))
        << Frame->SearchSummary().toStdString();

    Frame->SetAdvancedSearchEnabled(false);
    Frame->ClearAll();
    Frame->ClearSearchResults();
    // Mode, fields and results are all reset, so the restore has to bring back each one itself.
    ASSERT_EQ(Pawn.tblPawn.RecordCount(), 0);
    Frame->SetSearchString(state);
    EXPECT_TRUE(Frame->AdvancedSearchEnabled());
    EXPECT_EQ(Find<QLineEdit>("edtLastName")->text(), "S");
    EXPECT_EQ(Pawn.tblPawn.RecordCount(), found);
}

TEST_F(PawnSearchFrame, PawnNumbersSearchAndNormalise) {
    const QString number =
        QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_FRM").toString();
    // An existing number finds exactly its ticket; an unknown one returns false and finds none.
    EXPECT_TRUE(Frame->SearchForPawnNumber(number));
    EXPECT_EQ(Column("PAWNTICKNO"), QStringList{number});
    EXPECT_FALSE(Frame->SearchForPawnNumber("NOSUCH"));

    // Entering the empty field suggests the prefix of a new number; leaving it with only the
    // prefix empties it again.
    QLineEdit* field = Find<QLineEdit>("edtIDNumber");
    field->clear();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
    // The agency abbreviation, the current two-digit year and PWN.
    EXPECT_EQ(field->text(), "VPD" + QDate::currentDate().toString("yy") + "PWN");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(field->text(), "");

    const struct {
        const char* Typed;
        const char* Left;
    } cases[] = {{"vpd26pwn42", "VPD26PWN000042"}, {"VPD26PWN", ""},   {"VPD26PWN0", ""},
                 {"A26PWNX1", "A26PWNX00001"},     {"12345", "12345"}, {"hello", "hello"}};
    // Lower case is raised and the trailing number zero-padded, 42 becoming 000042. A bare prefix,
    // or a prefix with only a zero, leaves nothing, and plain numbers or words stay as typed.
    for (const auto& c : cases)
        EXPECT_EQ(TfraPawnSearch::NormalizeReportNumber(c.Typed), QString(c.Left)) << c.Typed;
}

// A frame that is a window of its own, destroyed while a filter box it holds has the focus,
// loses that focus as it goes; none of its handlers may run on members already gone.
TEST_F(PawnSearchFrame, DestroyedWithTheFocusInAFilterBox) {
    const struct {
        const char* Page;
        const char* Box;
    } cases[] = {{"tsCustomerSearch", "edtLastName"}, {"tsIDNumbersSearch", "edtIDNumber"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        // A fresh frame for each case; the previous frame is destroyed when the pointer takes the
        // new one.
        Frame = std::make_unique<TfraPawnSearch>(Sources());
        Frame->show();
        Page(c.Page);
        QApplication::setActiveWindow(Frame.get());
        QLineEdit* edit = Find<QLineEdit>(c.Box);
        edit->setFocus();
        QTest::keyClicks(edit, "1");
        // Lets the focus change settle before it is checked.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // Destroys the frame while the box still has the focus.
        Frame.reset();
        QApplication::processEvents();
        // No widget keeps the focus once the frame is gone.
        EXPECT_EQ(QApplication::focusWidget(), nullptr);
    }
}
} // namespace
