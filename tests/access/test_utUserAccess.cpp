/*
 * Checks three access-level helpers with table-driven cases: the ordinal of a level code, the
 * agency prefix of a report number, and the level a user keeps on another agency's record. Each
 * failure message names its input.
 */
#include "VqErrors.h"
#include "utUserAccess.h"

#include <gtest/gtest.h>

namespace {
TEST(AccessLevels, OrdinalsOfTheThreeCodesInAnyCase) {
    const struct {
        const char* Level;
        int Ordinal;
    } cases[] = {{"XX", 0}, {"la", 1}, {"LA", 1}, {"Fa", 2}, {"FA", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(AccessLevelToOrdinal(c.Level), c.Ordinal) << c.Level;
    // The codes are checked exactly apart from letter case, so a leading space is rejected. Each
    // bad code must raise EVqError quoting that code.
    for (const char* bad : {"", "ZZ", " FA"}) {
        try {
            AccessLevelToOrdinal(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EVqError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid access level '%1'").arg(bad));
        }
    }
}

TEST(AccessLevels, ReportNumbersGiveTheirAgencyPrefix) {
    const struct {
        const char* Number;
        const char* Agency;
    } cases[] = {
        {"VPD26PWN000042", "VPD"},
        {"ABCD1", "ABCD"},
        {"A1", "A"},
        {"ABCDE1", ""}, // first digit after the fifth character
        {"12ABC", ""},
        {"NODIGITS", ""},
        {"", ""},
    };
    // The cases show that at most four characters may come before the first digit. "ABCDE1" and
    // "12ABC" both yield an empty agency.
    for (const auto& c : cases)
        EXPECT_EQ(ReportNumberAgency(c.Number), QString(c.Agency)) << c.Number;
}

TEST(AccessLevels, OtherAgenciesRecordsGetLimitedAccessAtMost) {
    const struct {
        const char* Level;
        const char* UserAgency;
        const char* RecordAgency;
        const char* Expected;
    } cases[] = {
        {"FA", "VPD", "VPD", "FA"}, {"FA", "VPD", "vpd", "FA"}, {"FA", "VPD", "OTH", "LA"},
        {"LA", "VPD", "OTH", "LA"}, {"XX", "VPD", "OTH", "XX"}, {"FA", "VPD", " ", "FA"},
        {"FA", "", "OTH", "LA"},
    };
    // A full-access user drops to "LA" when the agencies differ, ignoring case. A blank record
    // agency keeps "FA", an empty user agency still restricts, and "XX" passes through.
    for (const auto& c : cases)
        EXPECT_EQ(RestrictedAgencyLevel(c.Level, c.UserAgency, c.RecordAgency), QString(c.Expected))
            << c.Level << " " << c.UserAgency << " " << c.RecordAgency;
}
} // namespace
