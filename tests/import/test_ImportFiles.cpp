/*
 * Checks the readers behind the import: which kind of file a package reads, how tab-delimited text
 * and dBASE tables come out as rows of text values, which damaged files are refused and with what
 * message, and how the file dialog's filter and the list of unmapped stores are built. The fixture
 * gives each test a fresh temporary folder. WriteTable makes a four-record table with shapelib,
 * and tests then patch its bytes or write memo files beside it before opening it with
 * TImportFile::Open.
 */
#include "VqVirtualTable.h"
#include "utImportChoices.h"
#include "utImportFiles.h"
#include "utImportRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <ostream>
#include <shapefil.h>

// gtest looks up this overload to print QString values when an expectation fails.
void PrintTo(const QString& AText, std::ostream* AStream);

namespace {
// ASSERT_* only works in functions returning void, so a failed open here is recorded with EXPECT
// and gives an empty array.
QByteArray readAll(const QString& APath) {
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << APath.toStdString();
    return file.readAll();
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void writeAll(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
    file.write(AData);
}

// Every record of AFile, its values joined by "|".
QStringList records(TImportFile& AFile) {
    QStringList rows;
    while (AFile.Next()) {
        QStringList values;
        // One value per field name, so an empty last field still leaves its bar, as in "Café|".
        for (int i = 0; i < AFile.FieldNames().size(); ++i)
            values.append(AFile.Value(i));
        rows.append(values.join(u'|'));
    }
    return rows;
}

class ImportFiles : public ::testing::Test {
protected:
    QString Path(const QString& AName) const { return Dir.filePath(AName); }

    // A dBASE table written with shapelib: a text, a number, a date and a logical field, and
    // AMemo a memo field whose values are block numbers; the third record deleted.
    QString WriteTable(const QString& AName, const char* ACodePage, bool AMemo) {
        const QString path = Path(AName);
        DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), ACodePage);
        EXPECT_NE(dbf, nullptr);
        DBFAddField(dbf, "LASTNAME", FTString, 12, 0);
        DBFAddField(dbf, "AMOUNT", FTDouble, 8, 2);
        DBFAddNativeFieldType(dbf, "TRANDATE", 'D', 8, 0);
        DBFAddNativeFieldType(dbf, "FIREARM", 'L', 1, 0);
        if (AMemo)
            DBFAddNativeFieldType(dbf, "NOTES", 'M', 10, 0);
        const struct {
            const char* Name;
            double Amount;
            const char* Date;
            char Logical;
            const char* Memo;
        } rows[] = {{"Caf\xE9", 12.5, "20260301", 'T', "1"},
                    {"SMITH", 3, "20251231", 'F', ""},
                    {"GONE", 1, "20250101", 'T', ""},
                    {"", 0, "", '?', ""}};
        // Rows are numbered from 0, so row 2 is "GONE", which is marked deleted below.
        int row = 0;
        for (const auto& r : rows) {
            DBFWriteStringAttribute(dbf, row, 0, r.Name);
            // A zero amount is written as NULL rather than as 0.
            if (r.Amount != 0)
                DBFWriteDoubleAttribute(dbf, row, 1, r.Amount);
            else
                DBFWriteNULLAttribute(dbf, row, 1);
            // shapelib writes dates as numbers; the bytes go in as they stand.
            QByteArray date(r.Date);
            // An empty date becomes "00000000"; the direct write copies all 8 bytes of the field.
            date = date.leftJustified(8, '0');
            DBFWriteAttributeDirectly(dbf, row, 2, date.data());
            DBFWriteLogicalAttribute(dbf, row, 3, r.Logical);
            // The memo value "1" is a block number in the memo file, not text.
            if (AMemo)
                DBFWriteStringAttribute(dbf, row, 4, r.Memo);
            ++row;
        }
        DBFMarkRecordDeleted(dbf, 2, 1);
        DBFClose(dbf);
        return path;
    }

    // Sets the version byte of a table.
    void SetVersion(const QString& APath, quint8 AVersion) {
        QByteArray data = readAll(APath);
        data[0] = char(AVersion);
        writeAll(APath, data);
    }

    QTemporaryDir Dir;
};

// Extensions match in any case ("X.TXT", "shop.Dbf"), but a bare "dbf" with no dot matches
// nothing. Leads Online reads only text, PawnMaster only tables, and an unknown package reads
// neither.
TEST_F(ImportFiles, PackagesReadTheirOwnExtensionsAndLeadsOnlineFormatsGoByColumns) {
    const struct {
        const char* Package;
        const char* File;
        TImportFileKind Kind;
    } cases[] = {
        {"Leads Online", "x.txt", TImportFileKind::TabText},
        {"Leads Online FL", "X.TXT", TImportFileKind::TabText},
        {"Leads Online", "x.dbf", TImportFileKind::None},
        {"PawnMaster", "shop.Dbf", TImportFileKind::DBase},
        {"PawnMaster", "shop.txt", TImportFileKind::None},
        {"Other", "x.txt", TImportFileKind::None},
        {"PawnMaster", "dbf", TImportFileKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportFileKindOf(c.Package, c.File), c.Kind) << c.Package << " " << c.File;
    EXPECT_EQ(LeadsOnlineFormatName(36), "Leads Online");
    EXPECT_EQ(LeadsOnlineFormatName(35), "Leads Online FL");
    EXPECT_EQ(LeadsOnlineFormatName(37), "Leads Online FL");
    EXPECT_EQ(NotReadableAsMessage("PawnMaster", "/tmp/a.txt"),
              "PawnMaster exports are dBASE tables (.DBF); '/tmp/a.txt' is not one.");
}

// Every case has the header "a\tb". Blank lines and a line holding only a tab give no record. The
// UTF-8 mark is dropped, so the first name is "a". Windows-1252 turns 0x80 into €.
TEST_F(ImportFiles, TextFilesReadWithEveryLineEndAndTheirEncoding) {
    const QString longValue(300, u'x');
    const struct {
        const char* Case;
        QByteArray Data;
        QStringList Records;
    } cases[] = {
        {"LF", "a\tb\n1\t2\n3\t4\n", {"1|2", "3|4"}},
        {"CRLF", "a\tb\r\n1\t2\r\n3\t4", {"1|2", "3|4"}},
        {"CR", "a\tb\r1\t2\r3\t4\r", {"1|2", "3|4"}},
        {"mixed, blank and empty lines", "a\tb\r\n1\t2\n\n\t\r3\t4\r\n", {"1|2", "3|4"}},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "a\tb\nCaf\xC3\xA9\t\n",
         {"Café|"}},
        {"Windows-1252", "a\tb\nCaf\xE9\t\x80\n", {"Café|€"}},
        {"a value longer than any column",
         "a\tb\n" + longValue.toLatin1() + "\t2\n",
         {longValue + "|2"}},
    };
    for (const auto& c : cases) {
        writeAll(Path("file.txt"), c.Data);
        auto file = TImportFile::Open(Path("file.txt"), TImportFileKind::TabText);
        EXPECT_EQ(file->FieldNames(), QStringList({"a", "b"})) << c.Case;
        EXPECT_EQ(file->Count(), c.Records.size()) << c.Case;
        EXPECT_EQ(records(*file), c.Records) << c.Case;
    }
    // The preview gets fields as wide as their widest value: nothing is cut.
    auto file = TImportFile::Open(Path("file.txt"), TImportFileKind::TabText);
    EXPECT_EQ(file->FieldWidths(), QList<int>({300, 1}));
    TVirtualTable table;
    // The copy into the table keeps all 300 characters.
    LoadImportFile(*file, table);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName("a")->AsString(), longValue);
}

TEST_F(ImportFiles, DBaseTablesGiveTextOfEveryFieldTypeAndTheirMemos) {
    // dBASE III with a memo file: block 0 is the header, the memo in block 1 ends with 0x1A.
    const QString table = WriteTable("shop.dbf", "LDID/87", true);
    // 0x83 makes the reader look for a .dbt memo file.
    SetVersion(table, 0x83);
    QByteArray dbt(512, '\0');
    qToLittleEndian<quint32>(2, dbt.data());
    // NOTES holds "1", and block 1 × 512 bytes gives offset 512, where this text is appended after
    // the zero header block.
    dbt += "Ring, gold\r\nengraved\x1A\x1A";
    // The table is "shop.dbf" and this is "SHOP.DBT", so the memo file is found whatever the case
    // of its name.
    writeAll(Path("SHOP.DBT"), dbt);
    const QStringList wanted{"Café|12.50|20260301|T|Ring, gold\r\nengraved",
                             "SMITH|3.00|20251231|F|"};
    auto file = TImportFile::Open(table, TImportFileKind::DBase);
    EXPECT_EQ(file->FieldNames(),
              QStringList({"LASTNAME", "AMOUNT", "TRANDATE", "FIREARM", "NOTES"}));
    // The deleted "GONE" record is not among the records.
    EXPECT_EQ(file->Count(), 2);
    // NOTES was declared 10 wide, but its width is that of the longest memo: "Ring, gold" (10) +
    // CRLF (2) + "engraved" (8) = 20.
    EXPECT_EQ(file->FieldWidths(), QList<int>({12, 8, 8, 1, 20}));
    EXPECT_EQ(records(*file), wanted);

    // FoxPro: the memo file has its block size in its header and a length before each memo.
    SetVersion(table, 0xF5);
    // With the .dbt gone, version 0xF5 must read "shop.fpt".
    QFile::remove(Path("SHOP.DBT"));
    QByteArray fpt(512, '\0');
    qToBigEndian<quint16>(512, fpt.data() + 6);
    fpt += QByteArray(8, '\0') + "Ring, gold\r\nengraved" + QByteArray(300, '\0');
    // These two words overwrite the 8 zero bytes at block 1 (offset 512): 1, then the memo's
    // length 20. The 20 text bytes follow at 520.
    qToBigEndian<quint32>(1, fpt.data() + 512);
    qToBigEndian<quint32>(20, fpt.data() + 516);
    writeAll(Path("shop.fpt"), fpt);
    file = TImportFile::Open(table, TImportFileKind::DBase);
    EXPECT_EQ(records(*file), wanted);

    // The language driver byte names the code page: 0x02 is code page 850, where 0x82 is é.
    QByteArray data = readAll(table);
    data[29] = 0x02;
    data.replace("Caf\xE9", "Caf\x82");
    writeAll(table, data);
    file = TImportFile::Open(table, TImportFileKind::DBase);
    ASSERT_TRUE(file->Next());
    EXPECT_EQ(file->Value(0), "Café");
}

TEST_F(ImportFiles, VisualFoxProTablesWithTheirBinaryFields) {
    // Written by hand: shapelib writes dBASE III headers only. Two fields of Visual FoxPro's
    // own types (a whole number and a date and time) and its 263-byte back link after them.
    const int headerLength = 32 + 2 * 32 + 1 + 263;
    QByteArray data(headerLength, '\0');
    data[0] = char(0x30);
    // Record count at offset 4, header length at 8 and record length at 10: one flag byte plus
    // fields of 4 and 8 bytes makes 13.
    qToLittleEndian<quint32>(1, data.data() + 4);
    qToLittleEndian<quint16>(headerLength, data.data() + 8);
    qToLittleEndian<quint16>(1 + 4 + 8, data.data() + 10);
    data[29] = 0x03;
    // Each descriptor gets its name, its type at byte 11, the field's offset in the record at 12
    // and its width at 16.
    const auto field = [&](int AIndex, const char* AName, char AType, int AOffset, int AWidth) {
        char* descriptor = data.data() + 32 + 32 * AIndex;
        std::memcpy(descriptor, AName, std::strlen(AName));
        descriptor[11] = AType;
        qToLittleEndian<quint32>(AOffset, descriptor + 12);
        descriptor[16] = char(AWidth);
    };
    field(0, "QTY", 'I', 1, 4);
    field(1, "STAMP", 'T', 5, 8);
    data[32 + 64] = 0x0D;
    QByteArray record(13, '\0');
    // A space in the flag byte marks a live record.
    record[0] = ' ';
    qToLittleEndian<qint32>(-42, record.data() + 1);
    qToLittleEndian<qint32>(QDate(2026, 3, 1).toJulianDay(), record.data() + 5);
    // The 'T' field is a Julian day number and then milliseconds since midnight: 14:05 is
    // 50,700,000.
    qToLittleEndian<qint32>((14 * 3600 + 5 * 60) * 1000, record.data() + 9);
    writeAll(Path("vfp.dbf"), data + record + "\x1A");
    auto file = TImportFile::Open(Path("vfp.dbf"), TImportFileKind::DBase);
    EXPECT_EQ(file->FieldNames(), QStringList({"QTY", "STAMP"}));
    EXPECT_EQ(records(*file), QStringList({"-42|2026-03-01T14:05:00"}));
}

TEST_F(ImportFiles, FilesThatCannotBeReadWholeAreRefusedNamingFileAndRecord) {
    const QString table = WriteTable("bad.dbf", "LDID/87", true);
    SetVersion(table, 0x83);
    const QByteArray good = readAll(table);
    QByteArray dbt(512, '\0');
    dbt += "short memo\x1A";
    // headerRecords patches the record count at offset 4, and recordLength patches the record
    // length at offset 10, so each case breaks one header value.
    const auto headerRecords = [&](quint32 ACount) {
        QByteArray data = good;
        qToLittleEndian<quint32>(ACount, data.data() + 4);
        return data;
    };
    const auto recordLength = [&](quint16 ALength) {
        QByteArray data = good;
        qToLittleEndian<quint16>(ALength, data.data() + 10);
        return data;
    };
    QByteArray farMemo = good;
    // NOTES is 10 wide, so "1" padded with spaces becomes "9". Block 9 begins at 9 × 512 = 4608,
    // far past the 523-byte memo file.
    farMemo.replace("1         ", "9         ");
    const struct {
        const char* Case;
        const char* File;
        QByteArray Data;
        QByteArray Memo;
        const char* Message;
    } cases[] = {
        {"empty text", "x.txt", "", {}, "x.txt': the file is empty."},
        {"names only", "x.txt", "a\tb\r\n", {}, "x.txt': the file has no records after"},
        {"NUL bytes",
         "x.txt",
         QByteArray("a\tb\n1\0\t2\n", 9),
         {},
         "x.txt', record 1: the line "
         "holds a NUL byte"},
        {"cut record", "x.txt", "a\tb\n1\t2\n3", {}, "x.txt', record 2: the record has 1 values"},
        {"binary junk",
         "x.txt",
         QByteArray("\x7F"
                    "ELF\x02\x01\0\0",
                    8),
         {},
         "NUL byte"},
        {"truncated table", "bad.dbf", good.left(good.size() - 60), dbt,
         "bad.dbf': its header promises 4 records; the file holds 2."},
        {"more records promised", "bad.dbf", headerRecords(9), dbt,
         "its header promises 9 records; the file holds 4."},
        {"wrong record length", "bad.dbf", recordLength(30), dbt,
         "its header gives records of 30 bytes, its fields 40."},
        {"memo file missing", "bad.dbf", good, {}, "its memo file BAD.DBT is missing."},
        {"memo past the end", "bad.dbf", farMemo, dbt,
         "bad.dbf', record 1: the memo of field NOTES lies past the end of the memo file."},
        {"not a table",
         "bad.dbf",
         "Hello, world. This is not a table at all.",
         {},
         "the file is not a dBASE table (its first byte is 48)."},
    };
    // A refused file leaves no file open.
    const auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::Files).size(); };
    const qsizetype filesBefore = openFiles();
    for (const auto& c : cases) {
        // Removing bad.dbt before each case means a memo only exists where the case writes one.
        QFile::remove(Path("bad.dbt"));
        writeAll(Path(c.File), c.Data);
        // {} is a null array, so no memo file is written and "memo file missing" is refused.
        if (!c.Memo.isNull())
            writeAll(Path("bad.dbt"), c.Memo);
        const TImportFileKind kind =
            QString(c.File).endsWith(".txt") ? TImportFileKind::TabText : TImportFileKind::DBase;
        try {
            TImportFile::Open(Path(c.File), kind);
            ADD_FAILURE() << c.Case << ": no error";
        } catch (const EImportFileError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message)))
                << c.Case << ": " << e.Message().toStdString();
            // Every message starts with the full path of the file, whatever else it says.
            EXPECT_TRUE(e.Message().startsWith("File '" + Dir.path())) << c.Case;
        }
    }
    EXPECT_EQ(openFiles(), filesBefore);
    // A file that does not exist is refused the same way.
    EXPECT_THROW(TImportFile::Open(Path("missing.txt"), TImportFileKind::TabText),
                 EImportFileError);
}
} // namespace

namespace {
TEST(ImportChoices, TheDialogFilterFollowsTheFormatsAndStoresAreCheckedOncePerId) {
    QList<TImportFormatInfo> formats(2);
    formats[0].Description = "Leads Online";
    formats[0].FileFormat = "txt";
    formats[1].Description = "PawnMaster";
    formats[1].FileFormat = "DBF";
    const TImportFileFilter filter = ImportFileFilter(formats);
    // Each filter entry shows the format's extension as stored. Extensions lists them upper-cased,
    // with "*" for All files. FilterFor matches in any case, and falls back to All files.
    EXPECT_EQ(filter.Filters,
              QStringList({"Leads Online (*.txt)", "PawnMaster (*.DBF)", "All files (*.*)"}));
    EXPECT_EQ(filter.Extensions, QStringList({"TXT", "DBF", "*"}));
    EXPECT_EQ(filter.FilterFor("dbf"), "PawnMaster (*.DBF)");
    EXPECT_EQ(filter.FilterFor("XLS"), "All files (*.*)");

    TVirtualTable file;
    file.AddFieldDef("store_id");
    file.AddFieldDef("store_nm");
    file.Open();
    for (const auto& [id, name] : QList<std::pair<QString, QString>>{{"S-1", "MAPPED"},
                                                                     {"S-2", "FIRST NAME"},
                                                                     {"", "NO STORE"},
                                                                     {"S-2", "SECOND NAME"},
                                                                     {"S-3", "THIRD"},
                                                                     {"s-1", "OTHER CASE"}}) {
        file.Append();
        file.FieldByName("store_id")->SetValue(id);
        file.FieldByName("store_nm")->SetValue(name);
        file.Post();
    }
    // "S-1" is mapped, the empty id is skipped, and the second "S-2" keeps the first name. "s-1"
    // is listed, so ids are compared with their case.
    EXPECT_EQ(
        UnmappedStores(file, {"S-1"}),
        QList<TImportStore>({{"S-2", "FIRST NAME"}, {"S-3", "THIRD"}, {"s-1", "OTHER CASE"}}));
    TVirtualTable noStores;
    noStores.AddFieldDef("ticket_no");
    noStores.Open();
    // A file without a store_id field gives no stores.
    EXPECT_TRUE(UnmappedStores(noStores, {}).isEmpty());
}
} // namespace
