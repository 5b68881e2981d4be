/*
 * Checks that the date editor made for a date-of-birth index field reads a typed two-digit year as
 * the latest matching year not after this one. The shared short date format is set to month-first
 * for the test and restored afterwards; each date is typed into the editor and the value read back
 * is compared.
 */
#include "VqFormat.h"
#include "VqIndexDescription.h"
#include "utIndexFieldEdit.h"

#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Birth dates lie in the past: a two-digit year is the last year ending in those digits, up to
// this year.
TEST(IndexFieldEditor, BirthDatesReadTwoDigitYearsWithinTheLastHundredYears) {
    // The destructor restores the saved format even when an assertion ends the test early.
    struct TMonthFirst {
        const QString Saved = TVqFormatSettings::ShortDateFormat();
        TMonthFirst() { TVqFormatSettings::SetShortDateFormat(QStringLiteral("M/d/yyyy")); }
        ~TMonthFirst() { TVqFormatSettings::SetShortDateFormat(Saved); }
    } format;
    const TIndexField born{"DOB", "Date of Birth", TIndexFieldKind::Date, 10, true};
    const std::unique_ptr<QWidget> editor(CreateFieldEditor(born, nullptr));
    auto* box = qobject_cast<QDateEdit*>(editor.get());
    ASSERT_NE(box, nullptr);
    const int year = QDate::currentDate().year();
    for (const int expected : {year, year - 99, 1980}) {
        // In 2025 the years 2025, 1926 and 1980 are typed as "25", "26" and "80"; year - 99 is the
        // oldest year the rule allows.
        const QString typed = QStringLiteral("1/2/%1").arg(expected % 100, 2, 10, QLatin1Char('0'));
        // Selecting all first makes each typed date replace the previous one.
        box->selectAll();
        QTest::keyClicks(box, typed);
        EXPECT_EQ(FieldEditorValue(box, born).toDate().toString(Qt::ISODate).toStdString(),
                  QDate(expected, 1, 2).toString(Qt::ISODate).toStdString())
            << typed.toStdString();
    }
}
} // namespace
