// Holds a record lock for the record-lock tests: opens the row of TABLE with UniqueKey KEY on
// the site CONNECT-STRING, enters edit mode, says "LOCKED" and waits until it is killed or its
// input ends.
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: lock_holder CONNECT-STRING TABLE KEY\n";
        return 2;
    }
    try {
        TVqSQLDatabase db;
        db.SetConnectString(QString::fromUtf8(argv[1]));
        TVqMSQuery q;
        q.SetConnection(&db);
        q.SetSQLText(QStringLiteral("SELECT * FROM %1 WHERE UniqueKey = :k")
                         .arg(QString::fromUtf8(argv[2])));
        q.ParamByName("k").SetValue(QString::fromUtf8(argv[3]));
        q.Open();
        q.Edit();
        std::cout << "LOCKED" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        q.Cancel();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
