// Adds one file as an attachment for the kill test: opens the site CONNECT-STRING, adds FILE to
// ticket TICKET as the attachments frame does (the row and its bytes in one transaction), and
// says "CHUNK n" before each chunk and "DONE" at the end, so that the test can kill it mid-way.
#include "VqSQLDatabase.h"
#include "dmAttachments.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: attachment_runner CONNECT-STRING TICKET FILE\n";
        return 2;
    }
    try {
        TVqSQLDatabase db;
        db.SetConnectString(QString::fromUtf8(argv[1]));
        TdtmAttachments store;
        store.SetConnection(&db);
        store.SetTableName(QStringLiteral("PawnAttachments"));
        store.SetAttachedToFKeyFields(QStringLiteral("PawnTickNo"));
        store.SetAttachedToFKey(QString::fromUtf8(argv[2]));
        int chunk = 0;
        TVqTransaction transaction(db);
        store.LoadAttachmentFromFile(store.CreateAttachmentRecord(), QString::fromUtf8(argv[3]),
                                     [&](int, const QString&) {
                                         std::printf("CHUNK %d\n", ++chunk);
                                         std::fflush(stdout);
                                     });
        transaction.Commit();
        std::printf("DONE\n");
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
