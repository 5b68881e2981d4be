/*
 * Tests the key helpers: cutting a GUID text down to upper-case hex digits, writing a number as
 * base-64 key digits, turning hex into a key, and making new keys. The expected keys use 64
 * symbols in the order 0-9, A-Z, a-z, '{', '|', so 63 is '|'. A 128-bit key takes 22 digits, and
 * its first digit only holds 2 bits, so it runs from 0 to 3.
 */
#include "VqUniqueID.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {
struct HexCase {
    const char* Hex;
    const char* Key;
};

class HexToKey : public testing::TestWithParam<HexCase> {};

TEST_P(HexToKey, WritesGroupsAsAlphabetPairs) {
    EXPECT_EQ(HexToBase64Key(QString::fromLatin1(GetParam().Hex)),
              QString::fromLatin1(GetParam().Key));
}

// The worked values split the hex into groups of three digits, each becoming two key digits, with
// any shorter group at the left. "1234" splits as "1" → "01" and "234" (564 = 8·64 + 52) → "8q".
// All F's start with "FF" = 255 = 3·64 + 63 → "3|".
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, HexToKey,
    testing::Values(HexCase{"00000000000000000000000000000000", "0000000000000000000000"},
                    HexCase{"123456789ABCDEF0123456789ABCDEF0", "0ID5PuchpUy18qLdYQlDxm"},
                    HexCase{"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "3|||||||||||||||||||||"},
                    // A shorter group stands at the left.
                    HexCase{"1234", "018q"}));

TEST(UniqueKey, HexDigitsOnlyKeepsHexUpperCased) {
    EXPECT_EQ(HexDigitsOnly("{1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809}"),
              "1A2B3C4D5E6F708192A3B4C5D6E7F809");
    EXPECT_EQ(HexDigitsOnly("xyz-G"), "");
}

TEST(UniqueKey, IntToKeyDigitsMostSignificantFirst) {
    EXPECT_EQ(IntToKeyDigits(2, 0), "00");
    EXPECT_EQ(IntToKeyDigits(2, 63), "0|");
    EXPECT_EQ(IntToKeyDigits(2, 64), "10");
    EXPECT_EQ(IntToKeyDigits(2, 4095), "||");
}

TEST(UniqueKey, NewKeysHaveTheKeyFormAndDiffer) {
    const QRegularExpression form(QStringLiteral("^[0-3][0-9A-Za-z{|]{21}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString key = NewUniqueKey();
        ASSERT_TRUE(form.match(key).hasMatch()) << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 1000);
}
} // namespace
