#pragma once

#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqIndexLinkLibrary.h"

#include <QAbstractItemModel>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>

// A link library called through its entry points as a program calls it, on a seeded site, with
// a shown main window handed to SetAppHandle.
class IndexLibrary : public ::testing::Test {
protected:
    explicit IndexLibrary(const char* AFileName)
        : Library(QStringLiteral(PAWN_PLUGIN_DIR "/") + QLatin1String(AFileName)) {
        Owner.show();
        if (!Library.load())
            ADD_FAILURE() << Library.errorString().toStdString();
        else
            Entry<TSetAppHandle>("SetAppHandle")(&Owner);
    }
    template <class TEntry> TEntry Entry(const char* AName) {
        const auto entry = reinterpret_cast<TEntry>(Library.resolve(AName));
        EXPECT_NE(entry, nullptr) << AName;
        return entry;
    }
    // Runs ACall with a result buffer full of marks and returns what it wrote there.
    static QString Result(const std::function<void(char*)>& ACall) {
        std::array<char, IndexLinkResultSize> buffer;
        buffer.fill('#');
        ACall(buffer.data());
        EXPECT_NE(std::find(buffer.begin(), buffer.end(), '\0'), buffer.end());
        return QString::fromUtf8(buffer.data());
    }
    void Person(const char* ANumber, const char* ALast, const char* AFirst, const QDate& ABorn) {
        Site.Db().ExecSQL(
            "INSERT INTO MNI (ORSKID, LNAME, FNAME, DOB, I_REGSXPR, UniqueKey) "
            "VALUES (:n, :l, :f, :d, 0, :k)",
            {ANumber, ALast, AFirst, QDateTime(ABorn, QTime()), QStringLiteral("KEY-") + ANumber});
    }
    // A business; AWhere holds its address, city, state, zip and phone, as far as given.
    void Business(const char* ANumber, const char* AName, const QStringList& AWhere = {}) {
        Site.Db().ExecSQL("INSERT INTO MBI (ORSKBID, BUSINESS, ADDRESS, CITY, STATE, ZIP, PHONE, "
                          "UniqueKey) VALUES (:n, :b, :a, :c, :s, :z, :p, :k)",
                          {ANumber, AName, AWhere.value(0), AWhere.value(1), AWhere.value(2),
                           AWhere.value(3), AWhere.value(4), QStringLiteral("KEY-") + ANumber});
    }
    // The first column (the number) of every row the finder lists.
    static QStringList Found(QWidget* AFinder) {
        const QAbstractItemModel* model = Grid(AFinder)->model();
        QStringList numbers;
        for (int row = 0; row < model->rowCount(); ++row)
            numbers.append(model->index(row, 0).data().toString().trimmed());
        return numbers;
    }
    // Replaces the text of the line edit ABox as the user types it.
    static void Type(QWidget* AWindow, const char* ABox, const QString& AText) {
        auto* box = TModalDriver::Find<QLineEdit>(AWindow, ABox);
        box->clear();
        QTest::keyClicks(box, AText);
    }
    static QTableView* Grid(QWidget* AFinder) {
        return TModalDriver::Find<QTableView>(AFinder, "grdFound");
    }
    static void Press(QWidget* AWindow, const char* AButton) {
        TModalDriver::Find<QPushButton>(AWindow, AButton)->click();
    }
    // Presses a button that opens another modal window once the running step has returned: the
    // driver runs no step while another one runs.
    static void PressLater(QWidget* AWindow, const char* AButton) {
        QTimer::singleShot(0, TModalDriver::Find<QPushButton>(AWindow, AButton),
                           &QPushButton::click);
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    TModalDriver Driver;
    QMainWindow Owner;
    QLibrary Library;
};
