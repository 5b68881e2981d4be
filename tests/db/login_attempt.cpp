// One sign-in for the lockout tests, from a process of its own: connects to the site
// CONNECT-STRING, says "READY", waits for a line on its input, calls vqsp_Login with USER and
// PASSWORD, and prints the result value, the message and the number of password checks it
// made, separated by tabs.
#include "VqMSAccess.h"
#include "VqRoutines.h"
#include "VqSQLDatabase.h"

#include <QCoreApplication>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: login_attempt CONNECT-STRING USER PASSWORD\n";
        return 2;
    }
    try {
        InstallServerRoutines();
        TVqSQLDatabase db;
        db.SetConnectString(QString::fromUtf8(argv[1]));
        db.EnsureConnected();
        TVqMSStoredProc login;
        login.SetConnection(&db);
        login.SetStoredProcName(QStringLiteral("vqsp_Login"));
        login.Prepare();
        login.ParamByName("UserName").SetValue(QString::fromUtf8(argv[2]));
        login.ParamByName("Password").SetValue(QString::fromUtf8(argv[3]));
        login.ParamByName("PrimaryLogin").SetValue(true);
        std::cout << "READY" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        const quint64 before = PasswordChecksAtFullCost();
        login.ExecProc();
        std::cout << login.ParamByName("RETURN_VALUE").Value().toInt() << '\t'
                  << login.ParamByName("ErrorMessage").Value().toString().toStdString() << '\t'
                  << PasswordChecksAtFullCost() - before << std::endl;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
