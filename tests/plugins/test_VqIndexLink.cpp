#include "QtPrinters.h"
#include "VqIndexLink.h"
#include "VqIndexLinkLibrary.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace {
TEST(IndexLink, ResultsAreCutToTheBufferWithoutSplittingACharacter) {
    const QString long24 = QString(24, u'A');
    const struct {
        QString Value;
        QString Written;
    } cases[] = {
        {"VPD26MNI000001", "VPD26MNI000001"},
        {long24, long24},
        {long24 + "BC", long24},
        // Two-byte characters: the 12th ends at byte 24, a 13th would not fit.
        {QString(13, QChar(0xE9)), QString(12, QChar(0xE9))},
        // A three-byte character that would end at byte 25 is left out whole.
        {QString(22, u'A') + QChar(0x20AC), QString(22, u'A')},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::array<char, IndexLinkResultSize + 1> buffer;
        buffer.fill('#');
        WriteLinkResult(buffer.data(), c.Value);
        EXPECT_EQ(buffer.back(), '#') << "wrote past the buffer: " << c.Value.toStdString();
        EXPECT_EQ(QString::fromUtf8(buffer.data()), c.Written);
    }
    WriteLinkResult(nullptr, "B1");
}

TEST(IndexLink, MissingTextsAreEmpty) {
    EXPECT_EQ(LinkText(nullptr), "");
    EXPECT_EQ(LinkText("M\xC3\xBCller"), QString::fromUtf8("M\xC3\xBCller"));
}
} // namespace
