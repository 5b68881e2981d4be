/*
 * Drives TVqDateEdit with real key and mouse events in a small form and checks how it reads typed,
 * pasted and stepped dates. DateForm sets the global short date format for its lifetime and puts
 * the previous one back when it is destroyed, so every case builds a fresh form. Two-digit years
 * are read through the window given to SetCenturyStart: 2000 maps 00-99 onto one century, while
 * 1950 splits them at 50. OpenCalendar clicks the box's arrow to open the popup calendar.
 */
#include "VqDateEdit.h"
#include "VqFormat.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A window with a field, a date box in the short date format AFormat reading two-digit years
// from ACenturyStart, and another field, in that tab order.
class DateForm {
public:
    DateForm(const QString& AFormat, int ACenturyStart)
        : FFormat(TVqFormatSettings::ShortDateFormat()) {
        TVqFormatSettings::SetShortDateFormat(AFormat);
        auto* layout = new QVBoxLayout(&Window);
        // Widgets are created in the order Before, Box, After, which is also their tab order.
        for (QWidget* w : std::initializer_list<QWidget*>{Before = new QLineEdit(&Window),
                          Box = new TVqDateEdit(&Window), After = new QLineEdit(&Window)})
            layout->addWidget(w);
        Box->SetCenturyStart(ACenturyStart);
        Window.show();
        // hasFocus reports true only inside the active window, so the focus checks need this.
        QApplication::setActiveWindow(&Window);
    }
    ~DateForm() { TVqFormatSettings::SetShortDateFormat(FFormat); }

    // Tabs into the box from the field before it, types AText over the date (nothing typed:
    // Delete), and tabs out of it.
    void TypeAndLeave(const QString& AText) {
        Before->setFocus();
        QTest::keyClick(Before, Qt::Key_Tab);
        EXPECT_TRUE(Box->hasFocus());
        if (AText.isEmpty())
            QTest::keyClick(Box, Qt::Key_Delete);
        else
            QTest::keyClicks(Box, AText);
        QTest::keyClick(Box, Qt::Key_Tab);
    }
    QCalendarWidget* OpenCalendar() {
        // The box is drawn like an editable combo box, so the arrow's rectangle is worked out from
        // a combo box style option under the box's current style.
        QStyleOptionComboBox option;
        option.initFrom(Box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = Box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxArrow, Box);
        // A click at the centre of the arrow opens the popup; the calendar returned is the one in
        // that popup.
        QTest::mouseClick(Box, Qt::LeftButton, {}, arrow.center());
        return Box->calendarWidget();
    }

    QWidget Window;
    QLineEdit* Before;
    TVqDateEdit* Box;
    QLineEdit* After;

private:
    QString FFormat;
};

// A date as ISO text; "blank" for none.
std::string Iso(const QDate& ADate) {
    return ADate.isValid() ? ADate.toString(Qt::ISODate).toStdString() : "blank";
}

constexpr int Ticket = 2000; // the ticket window reads 00-99 as 2000-2099
constexpr int Search = 1950; // the search reads 50-99 as 1950-1999 and 00-49 as 2000-2049

// A typed date in the user's format, read by the box's century window; a text that is no date
// leaves the date the box had.
TEST(DateBox, TakesTypedDatesInTheShortFormatAndItsCenturyWindow) {
    const QDate none;
    const QDate march(2021, 3, 4);
    // For example, Ticket reads 12/31/50 as 2050 and Search reads it as 1950. The invalid
    // 2/30/2024 and the incomplete 1/1/202 keep the starting date, which is shown as a single
    // space when blank.
    const struct {
        const char* Format;
        int Century;
        QDate Start;
        const char* Typed;
        QDate Expected;
        const char* Shown;
    } cases[] = {
        {"M/d/yyyy", Ticket, none, "1/1/2024", {2024, 1, 1}, "1/1/2024"},
        {"M/d/yyyy", Search, none, "1/1/2024", {2024, 1, 1}, "1/1/2024"},
        {"M/d/yyyy", Ticket, none, "01/01/2024", {2024, 1, 1}, "1/1/2024"},
        {"M/d/yyyy", Search, march, "01/01/2024", {2024, 1, 1}, "1/1/2024"},
        {"M/d/yyyy", Ticket, none, "1/1/24", {2024, 1, 1}, "1/1/2024"},
        {"M/d/yyyy", Search, none, "1/1/24", {2024, 1, 1}, "1/1/2024"},
        {"M/d/yyyy", Ticket, none, "12/31/49", {2049, 12, 31}, "12/31/2049"},
        {"M/d/yyyy", Search, none, "12/31/49", {2049, 12, 31}, "12/31/2049"},
        {"M/d/yyyy", Ticket, none, "12/31/50", {2050, 12, 31}, "12/31/2050"},
        {"M/d/yyyy", Search, none, "12/31/50", {1950, 12, 31}, "12/31/1950"},
        {"M/d/yyyy", Ticket, none, "2/30/2024", none, " "},
        {"M/d/yyyy", Search, march, "2/30/2024", march, "3/4/2021"},
        {"M/d/yyyy", Search, march, "1/1/202", march, "3/4/2021"},
        {"M/d/yyyy", Ticket, march, "", none, " "},
        {"MM/dd/yyyy", Search, none, "7/4/76", {1976, 7, 4}, "07/04/1976"},
        {"dd.MM.yyyy", Search, none, "31.12.49", {2049, 12, 31}, "31.12.2049"},
        {"dd/MM/yy", Ticket, none, "3/4/99", {2099, 4, 3}, "03/04/2099"},
    };
    // Each case builds its own form, so neither the format nor the starting date of one case
    // carries over to the next.
    for (const auto& c : cases) {
        // The name identifies a failing case, for example M/d/yyyy 1950 "12/31/50" over blank.
        const std::string name = std::string(c.Format) + " " + std::to_string(c.Century) + " \"" +
                                 c.Typed + "\" over " + Iso(c.Start);
        DateForm form(QString::fromLatin1(c.Format), c.Century);
        form.Box->SetValue(c.Start);
        form.TypeAndLeave(QString::fromLatin1(c.Typed));
        EXPECT_TRUE(form.After->hasFocus()) << name;
        EXPECT_EQ(Iso(form.Box->Value().toDate()), Iso(c.Expected)) << name;
        EXPECT_EQ(form.Box->Value().isNull(), !c.Expected.isValid()) << name;
        // The text is shown with a four-digit year even for dd/MM/yy, where 3/4/99 under Ticket
        // shows as 03/04/2099.
        EXPECT_EQ(form.Box->text().toStdString(), c.Shown) << name;
        // Each outcome, blank included, must be acceptable input, so tabbing out reaches After in
        // every case.
        EXPECT_TRUE(form.Box->hasAcceptableInput()) << name;
    }
}

TEST(DateBox, TabAndShiftTabLeaveTheBoxEnterTakesTheDateAndPastedDatesCount) {
    DateForm form(QStringLiteral("M/d/yyyy"), Search);
    form.Box->SetValue(QDate(2021, 3, 4));
    form.Box->setFocus();
    // Tab leaves the box instead of moving between its date sections, and Backtab does the same in
    // the other direction.
    QTest::keyClick(form.Box, Qt::Key_Tab);
    EXPECT_TRUE(form.After->hasFocus());
    QTest::keyClick(form.After, Qt::Key_Backtab);
    EXPECT_TRUE(form.Box->hasFocus());
    QTest::keyClick(form.Box, Qt::Key_Backtab);
    EXPECT_TRUE(form.Before->hasFocus());

    form.Box->setFocus();
    form.Box->selectAll();
    // The text is typed over a full selection, and Return alone, without leaving the box, commits
    // 5/6/22 as 2022 under the 1950 window.
    QTest::keyClicks(form.Box, QStringLiteral("5/6/22"));
    QTest::keyClick(form.Box, Qt::Key_Return);
    EXPECT_EQ(form.Box->date(), QDate(2022, 5, 6));
    EXPECT_EQ(form.Box->text(), "5/6/2022");

    // A pasted date is read as a typed one.
    form.Box->SetValue(QVariant());
    QApplication::clipboard()->setText(QStringLiteral("7/4/76"));
    // The pasted 7/4/76 is read like typed text and becomes 1976 once the box is left.
    QTest::keySequence(form.Box, QKeySequence::Paste);
    QTest::keyClick(form.Box, Qt::Key_Tab);
    EXPECT_EQ(form.Box->date(), QDate(1976, 7, 4));
}

TEST(DateBox, UpAndDownStepByDaysFromTodayWhenBlank) {
    DateForm form(QStringLiteral("M/d/yyyy"), Search);
    form.Box->setFocus();
    // A blank box steps from today: Up gives today itself, and Down then gives yesterday.
    QTest::keyClick(form.Box, Qt::Key_Up);
    EXPECT_EQ(form.Box->date(), QDate::currentDate());
    QTest::keyClick(form.Box, Qt::Key_Down);
    EXPECT_EQ(form.Box->date(), QDate::currentDate().addDays(-1));
}

TEST(DateBox, ABlankBoxOpensItsCalendarAtTodayAndStaysBlankUntilADayIsChosen) {
    DateForm form(QStringLiteral("M/d/yyyy"), Search);
    const QDate today = QDate::currentDate();
    // No date has been set, so the box is still blank here.
    QCalendarWidget* calendar = form.OpenCalendar();
    ASSERT_TRUE(calendar && calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), today.year());
    EXPECT_EQ(calendar->monthShown(), today.month());
    // The key goes to the popup that holds the calendar, and Escape closes it without choosing a
    // day.
    QTest::keyClick(calendar->parentWidget(), Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(form.Box->Value().isNull());

    // A date opens the calendar at its own month.
    form.Box->SetValue(QDate(2021, 3, 4));
    form.OpenCalendar();
    EXPECT_EQ(calendar->yearShown(), 2021);
    EXPECT_EQ(calendar->monthShown(), 3);
    QTest::keyClick(calendar->parentWidget(), Qt::Key_Escape);
    EXPECT_EQ(form.Box->date(), QDate(2021, 3, 4));

    // Enter in the calendar of a blank box takes the day it shows, today.
    form.Box->SetValue(QVariant());
    form.OpenCalendar();
    // Return is sent to the calendar's day grid, which takes the day it shows.
    QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(form.Box->date(), today);
}
} // namespace
