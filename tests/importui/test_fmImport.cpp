#include "ExportFiles.h"
#include "PawnModules.h"
#include "ShortcutClashes.h"
#include "VqDBLib.h"
#include "fmEditImportMappings.h"
#include "fmImport.h"
#include "utImportShops.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// A record of a shop's file: where it was pawned, the ticket and the customer's race.
struct TFileRecord {
    QString StoreId;
    QString StoreName;
    QString Ticket;
    QString Race = QStringLiteral("W");
};

// The import window on a demo site, with the business index library in the site's library
// folder. The demo registers its even shops for PawnMaster and maps its odd shops (and the
// first) to stores of Leads Online files.
class ImportWindow : public PawnModules {
protected:
    ImportWindow() {
        EXPECT_TRUE(QFile::link(PAWN_PLUGIN_DIR "/libMBILib.so", Site.LibDir() + "/libMBILib.so"));
        LeadsOnline = FormatKey("Leads Online");
        FirstShop = Scalar("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1001'").toString();
        FirstShopName = BusinessName(FirstShop);
    }
    QVariant Scalar(const QString& ASql, const QVariantList& AValues = {}) {
        return QueryScalar(Site.Db(), ASql, AValues);
    }
    QString FormatKey(const QString& ADescription) {
        return Scalar("SELECT UniqueKey FROM ImpCfgFormat WHERE ExportingDescription = :d",
                      {ADescription})
            .toString();
    }
    QString BusinessName(const QString& AMBINo) {
        return Scalar("SELECT BUSINESS FROM MBI WHERE ORSKBID = :m", {AMBINo}).toString();
    }
    QStringList Column(const QString& ASql, const QVariantList& AValues = {}) {
        QStringList values;
        QSqlQuery q = Site.Db().RunSql(ASql, AValues);
        while (q.next())
            values.append(q.value(0).toString().trimmed());
        return values;
    }
    // The format's file with every column it configures; ADbf writes a dBASE table.
    QString WriteFile(const QString& AFormat, const QList<TFileRecord>& ARecords,
                      bool ADbf = false) {
        QList<TExportRecord> records;
        for (const TFileRecord& r : ARecords)
            records.append(ADbf ? TExportRecord{{"TICKETNO", r.Ticket},
                                                {"TRANDATE", "1/2/2015"},
                                                {"TRANTIME", "10:30"},
                                                {"TRANTYPE", "P"},
                                                {"LASTNAME", "DOE"},
                                                {"RACE", r.Race},
                                                {"PROPTYPE", "RING"},
                                                {"AMOUNT", "10"}}
                                : TExportRecord{{"store_id", r.StoreId},
                                                {"store_nm", r.StoreName},
                                                {"ticket_no", r.Ticket},
                                                {"transaction_date", "1/2/2015 10:30:00 AM"},
                                                {"transaction_type", "P"},
                                                {"last_name", "DOE"},
                                                {"race", r.Race},
                                                {"property_type", "RING"},
                                                {"amount", "10"}});
        const QString path = Site.Dir() + (ADbf ? "/export.dbf" : "/export.txt");
        WriteExportFile(path, ExportColumns(Site.Db(), AFormat), records, ADbf);
        return path;
    }
    std::unique_ptr<TfmImport> Open() {
        auto window = std::make_unique<TfmImport>();
        window->show();
        return window;
    }
    // Chooses the file through the open dialog; the filter the dialog showed first.
    QString ChooseFile(TfmImport& AWindow, const QString& APath) {
        Prompts.Answer(QStringList{APath});
        AWindow.btnFileSelectClick();
        return Prompts.Shown().isEmpty() ? QString() : Prompts.Shown().last().Selected;
    }
    static int PreviewRows(TfmImport& AWindow) {
        const QAbstractItemModel* preview =
            Find<QTableView>(&AWindow, "dbgImportFileDisplay")->model();
        return preview ? preview->rowCount() : 0;
    }
    // The control numbers of the imported tickets of a shop.
    QStringList Tickets(const QString& AMBINo) {
        return Column("SELECT CONTROLNO FROM PAWN_FRM WHERE BORSKBID = :m AND CONTROLNO LIKE "
                      "'IMP-%' ORDER BY CONTROLNO",
                      {AMBINo});
    }
    int Staged() { return Scalar("SELECT COUNT(*) FROM PawnImportStaging").toInt(); }
    template <class T> static T* Find(QWidget* AWindow, const char* AName) {
        return TModalDriver::Find<T>(AWindow, AName);
    }
    // Runs AStep once the driver's step has returned: a window that AStep opens is then driven
    // by the driver's next step.
    static void Later(QWidget* AWindow, const std::function<void()>& AStep) {
        QTimer::singleShot(0, AWindow, AStep);
    }
    // Runs AStep on AWindow once ACondition holds (checked while the window's run pumps events).
    static void When(QWidget* AWindow, const std::function<bool()>& ACondition,
                     const std::function<void()>& AStep) {
        auto* timer = new QTimer(AWindow);
        QObject::connect(timer, &QTimer::timeout, AWindow, [=] {
            if (!ACondition())
                return;
            timer->stop();
            AStep();
        });
        timer->start(1);
    }

    QString LeadsOnline;
    QString FirstShop;
    QString FirstShopName;
};

// A store of the file that no registration maps is mapped on the way, to a business added in
// the business index: the demo's first shop, which then holds a second Leads Online
// registration. The chosen registration gets the store, not the first one of the same name.
TEST_F(ImportWindow, ALeadsOnlineFileImportsEachStoreMappingANewOneOnTheWay) {
    const QStringList mapped =
        Column("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1002'", {});
    ASSERT_EQ(mapped.size(), 1);
    const QString path = WriteFile(LeadsOnline, {{"1002", "SECOND", "IMP-1"},
                                                 {"9001", FirstShopName, "IMP-2"},
                                                 {"9001", FirstShopName, "IMP-3"}});
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), "Pawn Import");
    EXPECT_EQ(ShortcutClashes::Clashes(window.get()), QStringList());
    EXPECT_EQ(Find<QComboBox>(window.get(), "dbcbExportBiz")->currentText(), "Leads Online");
    EXPECT_EQ(Find<QLineEdit>(window.get(), "DBEdit1")->text(), "Leads Online");
    // "Leads Online" is no registration to delete, and nothing is read yet to import.
    EXPECT_FALSE(Find<QToolButton>(window.get(), "btnDelete")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(window.get(), "btnImport")->isEnabled());

    EXPECT_EQ(ChooseFile(*window, path), "Leads Online (*.TXT)");
    EXPECT_EQ(Prompts.Shown().last().Title, "Select File to Import");
    EXPECT_TRUE(Prompts.Shown().last().Text.endsWith(";;All files (*.*)"));
    EXPECT_EQ(Find<QLabel>(window.get(), "lblRecordCount")->text(), "3 Records");
    EXPECT_EQ(PreviewRows(*window), 3);
    auto* import = Find<QPushButton>(window.get(), "btnImport");
    EXPECT_EQ(window->focusWidget(), import);

    Prompts.Answer(TVqAnswer::Yes);
    Driver
        .Then([&](QWidget* AMapping) {
            EXPECT_EQ(AMapping->windowTitle(), "Configure Import Store");
            EXPECT_EQ(Find<QLineEdit>(AMapping, "StoreNameEdit")->text(), FirstShopName);
            EXPECT_EQ(Find<QLineEdit>(AMapping, "StoreIdEdit")->text(), "9001");
            EXPECT_EQ(Find<QLineEdit>(AMapping, "FormatTypeEdit")->text(), "Leads Online");
            auto* businesses = Find<QComboBox>(AMapping, "ImportBusinessComboBox");
            // Every Leads Online registration of the demo maps a store already.
            EXPECT_EQ(businesses->count(), 0);
            Later(AMapping, [=, this] {
                Find<QToolButton>(AMapping, "btnAddPawnShop")->click();
                EXPECT_EQ(businesses->count(), 1);
                EXPECT_EQ(businesses->currentText(), FirstShopName);
                QTest::keyClick(AMapping, Qt::Key_Return);
            });
        })
        // The business index's finder, searched from the store's name.
        .Then([&](QWidget* AFinder) { PickFound(AFinder, FirstShop); });
    QTest::keyClick(import, Qt::Key_Space);
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(Prompts.Texts().mid(1),
              QStringList({"Import records to Leads Online?\nDo you want to continue?",
                           "All Pending records successfully imported"}));

    EXPECT_EQ(Tickets(mapped.first()), QStringList({"IMP-1"}));
    EXPECT_EQ(Tickets(FirstShop), QStringList({"IMP-2", "IMP-3"}));
    EXPECT_EQ(Staged(), 0);
    EXPECT_EQ(Column("SELECT StoreId FROM IMPCFGBUSINESS WHERE MBINO = :m AND FKFormat = :f "
                     "ORDER BY StoreId",
                     {FirstShop, LeadsOnline}),
              QStringList({"1001", "9001"}));
    EXPECT_EQ(Column("SELECT StoreId FROM IMPCFGBUSINESS WHERE MBINO = :m AND FKFormat <> :f",
                     {FirstShop, LeadsOnline}),
              QStringList({""}));
    // Ready for the next file.
    EXPECT_TRUE(import->isVisible());
    EXPECT_TRUE(import->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(window.get(), "btnCancelImport")->isVisible());
}

// A file name typed into the file box is read when the box is left; each unmapped store is
// asked for once, and a store left unmapped stops the import before anything is staged.
TEST_F(ImportWindow, AStoreLeftUnmappedImportsNothing) {
    auto window = Open();
    const QString path = WriteFile(
        LeadsOnline,
        {{"9001", "NORTH", "IMP-1"}, {"9001", "NORTH", "IMP-2"}, {"9002", "SOUTH", "IMP-3"}});
    auto* box = Find<QLineEdit>(window.get(), "edFileName");
    QTest::keyClicks(box, path + ".old");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Prompts.Texts(), QStringList({"Unable to open " + path +
                                            ".old\n\rThe file does not "
                                            "exist."}));
    EXPECT_EQ(box->text(), "");
    QTest::keyClicks(box, path);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Find<QLabel>(window.get(), "lblRecordCount")->text(), "3 Records");
    EXPECT_TRUE(Find<QPushButton>(window.get(), "btnImport")->isEnabled());
    // Typing again drops what was read.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(PreviewRows(*window), 0);
    EXPECT_FALSE(Find<QPushButton>(window.get(), "btnImport")->isEnabled());
    QTest::keyClicks(box, path.right(1));
    QTest::keyClick(box, Qt::Key_Return);
    Prompts.Answer(TVqAnswer::Yes);
    QStringList asked;
    Driver.Then([&](QWidget* AMapping) {
        asked.append(Find<QLineEdit>(AMapping, "StoreIdEdit")->text());
        QTest::keyClick(AMapping, Qt::Key_Escape);
    });
    // Ok with no business chosen is a cancel too.
    Driver.Then([&](QWidget* AMapping) {
        asked.append(Find<QLineEdit>(AMapping, "StoreIdEdit")->text());
        Find<QPushButton>(AMapping, "OkButton")->click();
    });
    window->actImportExecute();
    EXPECT_EQ(asked, QStringList({"9001", "9002"}));
    EXPECT_EQ(Prompts.Texts().last(),
              "Error. All stores in the import file must be mapped to a pawn business.");
    EXPECT_EQ(Staged(), 0);
    EXPECT_TRUE(Tickets(FirstShop).isEmpty());
    EXPECT_TRUE(Column("SELECT StoreId FROM IMPCFGBUSINESS WHERE StoreId LIKE '900%'").isEmpty());
    // A shop of another package reads the file as that package would: not at all.
    auto* shops = Find<QComboBox>(window.get(), "dbcbExportBiz");
    QTest::keyClick(shops, Qt::Key_Down);
    EXPECT_EQ(Find<QLineEdit>(window.get(), "DBEdit1")->text(), "PawnMaster");
    EXPECT_EQ(PreviewRows(*window), 0);
    EXPECT_FALSE(Find<QPushButton>(window.get(), "btnImport")->isEnabled());
    QTest::keyClick(shops, Qt::Key_Up);
    EXPECT_EQ(PreviewRows(*window), 3);
}

// Cancel stops the first pass: nothing is committed, and the window cannot be closed while the
// run goes on.
TEST_F(ImportWindow, CancelledRunCommitsNothing) {
    QList<TFileRecord> records;
    for (int i = 0; i < 400; ++i)
        records.append({"1001", FirstShopName, QStringLiteral("IMP-%1").arg(i, 3, 10, QChar('0'))});
    auto window = Open();
    ChooseFile(*window, WriteFile(LeadsOnline, records));
    Prompts.Answer(TVqAnswer::Yes);
    bool whileRunning = false;
    Prompts.SetOnShow([&](const TScriptedPrompts::TPrompt& APrompt) {
        if (APrompt.Text != "Process cancelled, no data committed.")
            return;
        whileRunning = Find<QPushButton>(window.get(), "btnCancelImport")->isVisible() &&
                       Find<QProgressBar>(window.get(), "pbImport")->isVisible() &&
                       !Find<QComboBox>(window.get(), "dbcbExportBiz")->isEnabled() &&
                       !window->close() && window->isVisible();
    });
    Driver.Then([&](QWidget* AProgress) {
        auto* label = Find<QLabel>(AProgress, "ProgressLabel");
        When(
            AProgress, [=] { return label->text().startsWith("Processing record"); },
            [=] { Find<QPushButton>(AProgress, "CancelButton")->click(); });
    });
    window->actImportExecute();
    EXPECT_TRUE(whileRunning);
    EXPECT_EQ(Prompts.Texts().last(), "Process cancelled, no data committed.");
    EXPECT_EQ(Staged(), 0);
    EXPECT_TRUE(Tickets(FirstShop).isEmpty());
    EXPECT_FALSE(Find<QPushButton>(window.get(), "btnCancelImport")->isVisible());
    EXPECT_EQ(window->focusWidget(), Find<QToolButton>(window.get(), "btnFileSelect"));
    window->findChild<QAction*>("Exit1")->trigger();
    EXPECT_FALSE(window->isVisible());
}

// A value without a translation stays staged and is listed in the progress window.
TEST_F(ImportWindow, AnUntranslatedValueIsListedAndItsRecordStaysStaged) {
    auto window = Open();
    ChooseFile(*window, WriteFile(LeadsOnline, {{"1001", FirstShopName, "IMP-1", "PURPLE"},
                                                {"1001", FirstShopName, "IMP-2"}}));
    Prompts.Answer(TVqAnswer::Yes);
    QStringList errors;
    Driver.Then([&](QWidget* AProgress) {
        auto* close = Find<QPushButton>(AProgress, "CancelButton");
        When(
            AProgress, [=] { return close->text() == "Close"; },
            [&errors, AProgress] {
                const QAbstractItemModel* model = Find<QTableView>(AProgress, "ErrorGrid")->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    errors.append(model->index(row, 0).data().toString());
                QTest::keyClick(AProgress, Qt::Key_Escape);
            });
    });
    window->actImportExecute();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("PURPLE")) << errors.first().toStdString();
    EXPECT_EQ(Tickets(FirstShop), QStringList({"IMP-2"}));
    EXPECT_EQ(Staged(), 1);
}

// A business registered for PawnMaster from the business index (not twice for one package),
// its dBASE file imported without a store check, and the registration removed again.
TEST_F(ImportWindow, APawnMasterShopIsRegisteredImportedAndUnregistered) {
    const QString shop =
        Scalar("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1002'").toString();
    const QString name = BusinessName(shop);
    auto window = Open();
    auto* shops = Find<QComboBox>(window.get(), "dbcbExportBiz");
    const int registered = shops->count();
    Driver.Then([&](QWidget* AFinder) { SearchAndPick(AFinder, "edtBUSINESS", name, shop); })
        .Then([&](QWidget* ADialog) {
            EXPECT_EQ(ADialog->windowTitle(), "Pawn Import");
            EXPECT_EQ(Find<QLineEdit>(ADialog, "edBusinessName")->text(), name);
            auto* packages = Find<QComboBox>(ADialog, "dblFormatType");
            EXPECT_EQ(ADialog->focusWidget(), packages);
            // Offered the package in the window: the shop already uses it.
            EXPECT_EQ(packages->currentText(), "Leads Online");
            QTest::keyClick(ADialog, Qt::Key_Return);
            EXPECT_TRUE(ADialog->isVisible());
            packages->setCurrentIndex(packages->findText("PawnMaster"));
            QTest::keyClick(ADialog, Qt::Key_Return);
        });
    window->btnAddPawnShopClick();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(Prompts.Texts(), QStringList({name + " is already associated with Leads Online."}));
    EXPECT_EQ(shops->count(), registered + 1);
    EXPECT_EQ(shops->currentText(), name);
    EXPECT_EQ(Find<QLineEdit>(window.get(), "DBEdit1")->text(), "PawnMaster");
    EXPECT_TRUE(Find<QToolButton>(window.get(), "btnDelete")->isEnabled());

    // A text file is not what PawnMaster sends: nothing is read, nothing can be imported.
    const QString pawnMaster = FormatKey("PawnMaster");
    const QString text = WriteFile(LeadsOnline, {{"1", "X", "IMP-0"}});
    EXPECT_EQ(ChooseFile(*window, text), "PawnMaster (*.DBF)");
    EXPECT_EQ(PreviewRows(*window), 0);
    EXPECT_FALSE(Find<QPushButton>(window.get(), "btnImport")->isEnabled());
    ChooseFile(*window, WriteFile(pawnMaster, {{"", "", "IMP-1"}, {"", "", "IMP-2"}}, true));
    EXPECT_EQ(Find<QLabel>(window.get(), "lblRecordCount")->text(), "2 Records");
    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    window->actImportExecute();
    EXPECT_EQ(Prompts.Texts(),
              QStringList({"Import records to " + name + "?\nDo you want to continue?",
                           "All Pending records successfully imported"}));
    EXPECT_EQ(Tickets(shop), QStringList({"IMP-1", "IMP-2"}));

    Prompts.Clear();
    Prompts.Answer(TVqAnswer::Yes);
    window->btnDeleteClick();
    EXPECT_EQ(Prompts.Texts(), QStringList({"Are you sure you want to delete " + name +
                                            " as a user of the PawnMaster software package?\n"}));
    EXPECT_EQ(shops->count(), registered);
    EXPECT_EQ(shops->findText(name), -1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPCFGBUSINESS WHERE MBINO = :m AND FKFormat = :f",
                     {shop, pawnMaster})
                  .toInt(),
              0);
}

// The store mappings: removed only after the question, redone only once the new mapping is
// confirmed (a cancelled redo keeps the old one).
TEST_F(ImportWindow, MappingsAreRemovedAndRedoneOnlyWhenConfirmed) {
    const QString other =
        Scalar("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1004'").toString();
    TEditImportMappings mappings{QString()};
    mappings.show();
    TVqMSQuery& list = mappings.PawnBusinessesQuery;
    const int count = list.RecordCount();
    ASSERT_TRUE(list.Locate("StoreId", {"1002"}));
    Prompts.Answer(TVqAnswer::No);
    mappings.DeleteMappingButtonClick();
    EXPECT_EQ(list.RecordCount(), count);
    EXPECT_TRUE(Prompts.Texts().first().startsWith("Are you sure you want to delete the mapping "
                                                   "of store "));
    Prompts.Answer(TVqAnswer::Yes);
    mappings.DeleteMappingButtonClick();
    EXPECT_EQ(list.RecordCount(), count - 1);
    EXPECT_TRUE(Column("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1002'").isEmpty());

    ASSERT_TRUE(list.Locate("StoreId", {"1004"}));
    Driver.Then([&](QWidget* AMapping) {
        EXPECT_EQ(Find<QLineEdit>(AMapping, "StoreIdEdit")->text(), "1004");
        EXPECT_EQ(Find<QLineEdit>(AMapping, "FormatTypeEdit")->text(), "Leads Online");
        QTest::keyClick(AMapping, Qt::Key_Escape);
    });
    mappings.ReconfigureMappingButtonClick();
    EXPECT_EQ(Column("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1004'"),
              QStringList{other});

    // Redone onto the demo's first shop, added in the business index.
    Driver
        .Then([&](QWidget* AMapping) {
            Later(AMapping, [=] {
                Find<QToolButton>(AMapping, "btnAddPawnShop")->click();
                Find<QPushButton>(AMapping, "OkButton")->click();
            });
        })
        .Then([&](QWidget* AFinder) {
            Find<QLineEdit>(AFinder, "edtBUSINESS")->clear();
            SearchAndPick(AFinder, "edtBUSINESS", FirstShopName, FirstShop);
        });
    mappings.ReconfigureMappingButtonClick();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(Column("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1004'"),
              QStringList{FirstShop});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPCFGBUSINESS WHERE MBINO = :m", {other}).toInt(), 0);
    EXPECT_EQ(list.RecordCount(), count - 1);
    EXPECT_EQ(list.FieldByName("StoreId")->AsString(), "1004");
}
} // namespace

namespace {
TEST_F(ImportWindow, Screenshots) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    // A registration free for the new store, so the mapping dialog offers it.
    TImportShops(Site.Db()).AddRegistration(FirstShop, LeadsOnline);
    QList<TFileRecord> records;
    for (int i = 0; i < 12; ++i)
        records.append({i % 3 == 2 ? "1004" : "1001", i % 3 == 2 ? "EASTSIDE LOAN" : FirstShopName,
                        QStringLiteral("IMP-%1").arg(100 + i), i == 4 ? "PURPLE" : "W"});
    records.append({"9001", FirstShopName, "IMP-200"});
    auto window = Open();
    window->resize(980, 520);
    ChooseFile(*window, WriteFile(LeadsOnline, records));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(folder + "/import-window.png"));
    Prompts.Answer(TVqAnswer::Yes);
    Driver
        .Then([&](QWidget* AMapping) {
            QApplication::processEvents();
            EXPECT_TRUE(AMapping->grab().save(folder + "/store-mapping.png"));
            QTest::keyClick(AMapping, Qt::Key_Return);
        })
        .Then([&](QWidget* AProgress) {
            AProgress->resize(900, 480);
            auto* close = Find<QPushButton>(AProgress, "CancelButton");
            When(
                AProgress, [=] { return close->text() == "Close"; },
                [=] {
                    Find<QTableView>(AProgress, "ErrorGrid")->selectRow(0);
                    QApplication::processEvents();
                    EXPECT_TRUE(AProgress->grab().save(folder + "/import-progress.png"));
                    QTest::keyClick(AProgress, Qt::Key_Escape);
                });
        });
    window->actImportExecute();
    EXPECT_EQ(Driver.Pending(), 0);
}
} // namespace
