/*
 * Exercises the configuration-file reader against files written into a fresh temporary folder. It
 * covers section and key lookup in any letter case, and defaults for absent or unparseable values.
 * It covers integer and Boolean reading, and errors that name the file for bad encodings, for keys
 * repeated across same-named sections, and for a path that cannot be read as a file.
 */
#include "VqIniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class VqIniFileTest : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, with no encoding step, so rows can feed Latin-1 or UTF-16
    // bytes. The QFile closes when it leaves scope, before the returned path is handed to the
    // reader.
    QString Write(const QByteArray& AContents) {
        QFile file(FileName());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AContents);
        return file.fileName();
    }
    QString FileName() const { return FDir.filePath(QStringLiteral("Velqora.ini")); }

    QTemporaryDir FDir;
};

TEST_F(VqIniFileTest, FindsSectionsAndKeysInAnyLetterCase) {
    // Lines before the first section, lines starting with ; or # (even after spaces) and lines
    // without = are skipped. Values are trimmed at both ends, but an inline # stays part of the
    // value. A byte-order mark at the start of a line does not hide the section header after it.
    const TVqIniFile ini(Write("Orphan=before any section\r\n"
                               "\xEF\xBB\xBF[DataProvider]\r\n"
                               "; ConnStr=commented out\r\n"
                               "ConnStr = Provider=SQLite;Data Source=/srv/a b.db # kept \r\n"
                               "[paths]\n"
                               "  # LogPath=commented out\n"
                               "HelpPath=/usr/share/pawn/help\n"
                               "a line without an equals sign\n"
                               "[Server]\n"
                               "ServerKey=\n"
                               "[ PATHS ]\n"
                               "logpath=  /var/log/pawn  \n"));
    // The Expected column is compared as text, so "(default)" marks the cases where the reader
    // fell back to the default it was given.
    const struct {
        const char* Section;
        const char* Key;
        const char* Expected;
    } rows[] = {
        {"dataprovider", "CONNSTR", "Provider=SQLite;Data Source=/srv/a b.db # kept"},
        {"Paths", "helppath", "/usr/share/pawn/help"},
        {"Paths", "LogPath", "/var/log/pawn"}, // a repeated section adds to the first
        {"Server", "ServerKey", ""},           // present but empty is not the default
        {"Paths", "a line without an equals sign", "(default)"},
        {"", "Orphan", "(default)"},
        {"Missing", "ConnStr", "(default)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Section) + "/" + row.Key);
        EXPECT_EQ(ini.ReadString(row.Section, row.Key, QStringLiteral("(default)")).toStdString(),
                  row.Expected);
    }
}

// Integers are plain decimal: surrounding spaces are allowed and 010 reads as 10, while hex,
// words, empty values and values too large for int give the default 5. In these rows ReadBool is
// false only for 0 and true for other integers. Where the integer read falls back, ReadBool
// returns its own default, so the two Boolean columns differ exactly on the rows whose Integer is
// 5.
TEST_F(VqIniFileTest, ReadsIntegersAndBooleans) {
    const TVqIniFile ini(Write("[N]\nzero=0\none=1\nnegative=-3\nspaced= 7 \nleadingZero=010\n"
                               "hex=0x10\nword=yes\nempty=\nhuge=99999999999\n"));
    const struct {
        const char* Key;
        int Integer;  // default 5
        bool OrTrue;  // ReadBool with default true
        bool OrFalse; // ReadBool with default false
    } rows[] = {
        {"zero", 0, false, false},   {"one", 1, true, true},          {"negative", -3, true, true},
        {"spaced", 7, true, true},   {"leadingZero", 10, true, true}, {"hex", 5, true, false},
        {"word", 5, true, false},    {"empty", 5, true, false},       {"huge", 5, true, false},
        {"missing", 5, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Key);
        EXPECT_EQ(ini.ReadInteger("n", row.Key, 5), row.Integer);
        EXPECT_EQ(ini.ReadBool("N", row.Key, true), row.OrTrue);
        EXPECT_EQ(ini.ReadBool("N", row.Key, false), row.OrFalse);
    }
}

// Nothing is written in this test, so the file does not exist, and the reader treats it as having
// no sections instead of raising.
TEST_F(VqIniFileTest, MissingFileReadsAsEmpty) {
    const TVqIniFile ini(FileName());
    EXPECT_EQ(ini.ReadString("DataProvider", "ConnStr", "none").toStdString(), "none");
}

TEST_F(VqIniFileTest, DamagedFileRaisesErrorNamingTheFile) {
    const struct {
        const char* Name;
        QByteArray Contents;
        const char* Message; // %1 is the file's path
    } rows[] = {
        {"Latin-1 byte", QByteArray("[A]\nkey=caf\xE9\n"),
         "The configuration file '%1' is not UTF-8 text (line 2)."},
        {"sequence cut off at the line end", QByteArray("[A]\n\nkey=caf\xC3\nnext=1\n"),
         "The configuration file '%1' is not UTF-8 text (line 3)."},
        {"UTF-16 with byte-order mark", QByteArray("\xFF\xFE[\0A\0]\0", 8),
         "The configuration file '%1' is not UTF-8 text (line 1)."},
        {"UTF-16 without byte-order mark", QByteArray("[\0A\0]\0\n\0", 8),
         "The configuration file '%1' is not UTF-8 text (line 1)."},
        {"key repeated in another letter case",
         QByteArray("[Paths]\nHelpPath=a\n[Server]\nHelpPath=b\n[paths]\nHELPPATH=c\n"),
         "The key 'HELPPATH' appears more than once in section [paths] of the configuration file "
         "'%1' (lines 2 and 6)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString path = Write(row.Contents);
        // Constructing the reader is what raises, so reaching ADD_FAILURE means the file was
        // accepted.
        try {
            TVqIniFile ini(path);
            ADD_FAILURE() << "no error raised";
        } catch (const EVelqoraIniError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      QString::fromUtf8(row.Message).arg(path).toStdString());
        }
    }
}

// The temporary folder itself is passed as the file name so that opening it fails. Only the
// message prefix is checked because the reason after the colon comes from the system.
TEST_F(VqIniFileTest, UnreadableFileRaisesErrorNamingTheFile) {
    const QString folder = FDir.path();
    try {
        TVqIniFile ini(folder);
        ADD_FAILURE() << "no error raised";
    } catch (const EVelqoraIniError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot read the configuration file '" + folder + "': "))
            << e.what();
    }
}

} // namespace
