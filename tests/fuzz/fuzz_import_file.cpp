// Feeds arbitrary bytes to the readers of the shops' export files. The first byte chooses the
// reading (even: tab-delimited text; odd: a dBASE table, whose memo file is the bytes after the
// first "\x1A\x1A\x1A\x1A" of the rest). Whatever the bytes, opening either refuses the file
// with EImportFileError or gives records that all read, each with a value for every field.
#include "utImportFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char* AWhat) {
    std::fprintf(stderr, "%s\n", AWhat);
    std::abort();
}

void write(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    // A reader that leaves files open runs out of them here.
    if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size())
        fail("the input could not be written");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize == 0)
        return 0;
    static const QString folder = [] {
        const QString path = QDir::temp().filePath(
            QStringLiteral("fuzz_import_file-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(path);
        return path;
    }();
    const bool dbf = AData[0] % 2 == 1;
    const QByteArray rest(reinterpret_cast<const char*>(AData + 1), qsizetype(ASize - 1));
    const QString path = folder + (dbf ? QStringLiteral("/shop.dbf") : QStringLiteral("/x.txt"));
    if (dbf) {
        const qsizetype split = rest.indexOf("\x1A\x1A\x1A\x1A");
        write(path, split < 0 ? rest : rest.left(split));
        write(folder + QStringLiteral("/shop.dbt"), split < 0 ? QByteArray() : rest.mid(split + 4));
    } else {
        write(path, rest);
    }
    try {
        auto file =
            TImportFile::Open(path, dbf ? TImportFileKind::DBase : TImportFileKind::TabText);
        const int fields = int(file->FieldNames().size());
        if (fields == 0 || file->FieldWidths().size() != fields)
            fail("a file without fields was opened");
        int records = 0;
        while (file->Next()) {
            ++records;
            for (int i = 0; i < fields; ++i)
                if (file->Value(i).size() > file->FieldWidths()[i])
                    fail("a value is wider than its field");
        }
        if (records != file->Count())
            fail("the records read differ from the count");
    } catch (const EImportFileError&) {
    }
    return 0;
}
