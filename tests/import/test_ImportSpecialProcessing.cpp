/*
 * Checks two of the import's value helpers against a seeded site database. The first test adds one
 * state code that only this site has and a second row for a seeded code. It then expects
 * KnownStateCode to keep or drop the leading code of each value, and the CfgState row count to be
 * the same afterwards. The second test expects ApplySpecialProcessing to choose its conversion by
 * the exact tag text. A blank, unknown or differently cased tag is expected to leave the value
 * untouched.
 */
#include "ImportErrors.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "utImportValues.h"

#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values as quoted text in failure messages. The engine tests declare
// this function and rely on this definition of it.
void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {
int stateRows(TSeededSite& ASite) {
    // Counting the rows before and after the lookups shows that no looked-up value changed the
    // table, including the one written as a statement.
    return QueryScalar(ASite.Db(), QStringLiteral("SELECT COUNT(*) FROM CfgState")).toInt();
}

TEST(ImportSpecialProcessing, StateCodesSurviveOnlyWhenTheSiteListsThemOnce) {
    TSeededSite site;
    // A code of the site's own, and a second row for a seeded one.
    const QString insert =
        QStringLiteral("INSERT INTO CfgState (CODE, descript, uniquekey) VALUES (:c, :d, :k)");
    site.Db().ExecSQL(insert, {QStringLiteral("XQ"), QStringLiteral("Test state"),
                               QStringLiteral("ImportTestState00001")});
    // A second WY row means the site lists WY twice, so the case "WY 1" expects an empty result
    // although WY is seeded.
    site.Db().ExecSQL(insert, {QStringLiteral("WY"), QStringLiteral("Wyoming again"),
                               QStringLiteral("ImportTestState00002")});
    const int rows = stateRows(site);
    // An empty expected Code means the lookup should find no known code in that value.
    const struct {
        const char* Value;
        const char* Code;
    } cases[] = {
        {"TX 12345678", "TX"},
        {"NY", "NY"},
        {"tx 12345678", "tx"},
        {"XQ 1", "XQ"},
        {"ZZ 12345678", ""},
        {"ZZ", ""},
        {"WY 1", ""},
        {"TX12345678", ""},
        {"O' 1", ""},
        {"'; DELETE FROM CfgState; --", ""},
        {"'", "'"},
    };
    // All cases share one assertion, so each failure prints the input that caused it.
    for (const auto& c : cases)
        EXPECT_EQ(KnownStateCode(site.Db(), QString::fromUtf8(c.Value)), QString(c.Code))
            << c.Value;
    EXPECT_EQ(stateRows(site), rows);
}

TEST(ImportSpecialProcessing, TagsChooseTheProcessing) {
    TSeededSite site;
    const QString address = QStringLiteral("123 N MAIN ST");
    const struct {
        QString Tag;
        QString Value;
        // std::nullopt means the parameter is left as it is. An empty QString means processing ran
        // and gave nothing, as for the unlisted state QQ.
        std::optional<QString> Result;
    } cases[] = {
        {HouseNumberTag, address, QStringLiteral("123")},
        {StreetDirectionTag, address, QStringLiteral("N")},
        {StreetNameTag, address, QStringLiteral("MAIN ST")},
        {StateCodeTag, QStringLiteral("NY 1234"), QStringLiteral("NY")},
        {StateCodeTag, QStringLiteral("QQ 1234"), QString()},
        {TimeOnlyTag, QStringLiteral("1/2/2015 10:30:00 PM"), QStringLiteral("22:30")},
        // No processing: the parameter is left as it is.
        {QString(), address, std::nullopt},
        {QStringLiteral("   "), address, std::nullopt},
        {TimeOnlyTag.toLower(), QStringLiteral("1/2/2015 10:30:00 PM"), std::nullopt},
        {QStringLiteral("UnknownProcessing"), address, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplySpecialProcessing(site.Db(), c.Tag, c.Value), c.Result)
            << c.Tag.toStdString();
    // A time-only tag on a value with no time part is expected to throw, not to return nothing.
    EXPECT_THROW(ApplySpecialProcessing(site.Db(), TimeOnlyTag, QStringLiteral("1/2/2015")),
                 EImportException);
}
} // namespace
