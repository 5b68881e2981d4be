/*
 * Runs the import progress window through whole imports against a seeded site database. The
 * fixture wires the engine and the form together. The form's start callback runs both engine
 * passes, the engine feeds record counts and progress back into the form, and the form's cancel
 * sets the engine's cancel flag. Each test appends records to the in-memory file, may replace a
 * callback, and runs the form modally with exec. It then checks the prompts shown, the window's
 * labels and the rows left in PawnImportStaging. Checks made after a run are queued with a
 * zero-delay timer, so they run only once the start callback has returned.
 */
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqUniqueID.h"
#include "dmKDVRecImport.h"
#include "frmImportProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The window an import runs in, over the engine on a seeded site with the "Leads Online"
// package and a shop for its store S-7.
class ImportProgress : public ::testing::Test {
protected:
    ImportProgress() {
        // The format key looked up here is shared by the shop row, the engine and the rows the
        // tests insert, so all of them refer to the same package.
        Format = QueryScalar(Site.Db(), "SELECT UniqueKey FROM ImpCfgFormat WHERE "
                                        "ExportingDescription = 'Leads Online'")
                     .toString();
        // Every record appended by Record carries store S-7, so this row gives them a registered
        // shop.
        Site.Db().ExecSQL("INSERT INTO IMPCFGBUSINESS (UNIQUEKEY, MBINO, BUSINESSNAME, FKFormat, "
                          "StoreId) VALUES (:k, 'VPD-SHOP-7', 'CORNER PAWN', :f, 'S-7')",
                          {NewUniqueKey(), Format});
        Engine.xsFormatFK = Format;
        // Tests that must act after the run replace this callback, but they still call Run so that
        // both passes happen.
        Form.SetOnStart([this] { return Run(); });
        // Engine errors are written into the form's own table, so the form can list them once the
        // run ends.
        Engine.SetErrors(&Form.ErrorsVirtualTable);
        Engine.SetOnRecordCount(
            [this](TdtmKDVRecImport&, int ACount) { Form.SetRecordCount(ACount); });
        Engine.SetOnProgress([this](TdtmKDVRecImport& AEngine) { Form.Progress(AEngine); });
        Form.SetOnCancel([this] { Engine.SetCancelProcessing(true); });
        // The fields are declared once, before Open, and Record fills exactly these.
        for (const char* field : {"store_id", "ticket_no", "transaction_date", "last_name", "race"})
            File.AddFieldDef(field);
        File.Open();
    }
    void Record(const QString& ATicket, const QString& ARace = "W") {
        File.Append();
        File.FieldByName("store_id")->SetValue("S-7");
        File.FieldByName("ticket_no")->SetValue(ATicket);
        File.FieldByName("transaction_date")->SetValue("3/1/2026 10:30:00 AM");
        File.FieldByName("last_name")->SetValue("DOE");
        File.FieldByName("race")->SetValue(ARace);
        File.Post();
    }
    // Both passes, as the import window runs them; whether the file was staged.
    bool Run() {
        const bool staged = Engine.ProcessImportFile(File);
        // The second pass works on the staged rows; rows it cannot import stay staged and are what
        // Staged counts.
        Engine.ProcessPendingImports();
        return staged;
    }
    int Staged() {
        return QueryScalar(Site.Db(), "SELECT COUNT(*) FROM PawnImportStaging").toInt();
    }

    TSeededSite Site;
    QString Format;
    TdtmKDVRecImport Engine;
    TVirtualTable File;
    // Members are built in declaration order, so Engine and its PendingImports exist before the
    // form is built over them.
    TImportStagingForm Form{Engine.PendingImports};
    TScriptedPrompts Prompts;
};

TEST_F(ImportProgress, ACleanRunSaysSoAndClosesItself) {
    Record("T-1");
    Record("T-2");
    QStringList progress;
    // The label is read when a prompt appears, which is after the run has finished.
    Prompts.SetOnShow([&](const TScriptedPrompts::TPrompt&) {
        progress.append(Form.findChild<QLabel*>("ProgressLabel")->text());
    });
    EXPECT_EQ(Form.exec(), QDialog::Accepted);
    EXPECT_EQ(Prompts.Texts(), QStringList({"All Pending records successfully imported"}));
    // The bar ran again for the second pass's rows.
    EXPECT_EQ(progress, QStringList({"Processing record 2 of 2"}));
    EXPECT_EQ(Form.findChild<QPushButton*>("CancelButton")->text(), "Close");
    EXPECT_EQ(Staged(), 0);
}

TEST_F(ImportProgress, ErrorsStayForReviewAndOnlyTranslationsCanBeReviewed) {
    // The unknown race value PURPLE leaves T-1 staged with an error, while T-2 imports normally.
    Record("T-1", "PURPLE");
    Record("T-2");
    // A row of a shop that is registered no more.
    Site.Db().ExecSQL("INSERT INTO PawnImportStaging (UniqueKey, Created, MBINo, FKFormat, "
                      "ControlNum) VALUES ('GONE-SHOP-ROW', :c, 'VPD-GONE', :f, 'T-9')",
                      {QDateTime::currentDateTime(), Format});
    QStringList reviewed;
    Form.SetOnReview([&](const QString& AFormat, const QString& ACategory, const QString& AValue) {
        reviewed.append(
            QStringList{AFormat == Format ? "format" : AFormat, ACategory, AValue}.join('|'));
    });
    // Once the run has returned and the window has taken it in: the review, then Esc.
    Form.SetOnStart([&] {
        const bool staged = Run();
        QTimer::singleShot(0, &Form, [&] {
            // The guard presses Escape even when the ASSERT below returns early, so exec still
            // ends.
            auto closing = qScopeGuard([&] { QTest::keyClick(&Form, Qt::Key_Escape); });
            EXPECT_EQ(Form.findChild<QPushButton*>("CancelButton")->text(), "Close");
            auto* errors = Form.findChild<QTableView*>("ErrorGrid");
            // One error comes from the PURPLE record and one from the row of the unregistered
            // shop.
            ASSERT_EQ(errors->model()->rowCount(), 2);
            EXPECT_EQ(errors->model()->headerData(0, Qt::Horizontal).toString(), "Error Message");
            // Each row chosen and reviewed from the keyboard; Enter leaves the window open.
            errors->setFocus();
            for (int row = 0; row < 2; ++row) {
                errors->setCurrentIndex(errors->model()->index(row, 0));
                QTest::keyClick(errors, Qt::Key_Return);
            }
            EXPECT_TRUE(Form.isVisible());
            EXPECT_EQ(Form.findChild<QTableView*>("ImportStagingGrid")->model()->rowCount(), 2);
        });
        return staged;
    });
    EXPECT_EQ(Form.exec(), QDialog::Rejected);
    // Rows remain, so no claim that all were imported.
    EXPECT_EQ(Prompts.Texts(), QStringList());
    EXPECT_EQ(reviewed, QStringList({"format|RACE|PURPLE"}));
    // T-1 and GONE-SHOP-ROW remain staged after the run.
    EXPECT_EQ(Staged(), 2);
}

TEST_F(ImportProgress, RowsLeftWithoutAnErrorKeepTheWindowOpenAndAreCounted) {
    Record("T-1");
    // Another workstation stages a row while the second pass runs; it waits for the next one.
    Engine.SetOnRecordCount([&](TdtmKDVRecImport&, int ACount) {
        Form.SetRecordCount(ACount);
        // Only the first call with exactly one staged row inserts; the insert raises the count to
        // two, so later calls do nothing.
        if (Staged() == 1)
            Site.Db().ExecSQL("INSERT INTO PawnImportStaging (UniqueKey, Created, MBINo, "
                              "FKFormat, ControlNum) VALUES ('LATER-ROW', :c, 'VPD-SHOP-7', :f, "
                              "'T-2')",
                              {QDateTime::currentDateTime(), Format});
    });
    Form.SetOnStart([&] {
        const bool staged = Run();
        QTimer::singleShot(0, &Form, [&] {
            EXPECT_EQ(Form.findChild<QLabel*>("ProgressLabel")->text(),
                      "Staged records not imported: 1");
            QTest::keyClick(&Form, Qt::Key_Escape);
        });
        return staged;
    });
    EXPECT_EQ(Form.exec(), QDialog::Rejected);
    EXPECT_EQ(Prompts.Texts(), QStringList());
    EXPECT_EQ(Staged(), 1);
}

TEST_F(ImportProgress, CancelStopsTheRunAndClosesTheWindowWhenItHasReturned) {
    for (const char* ticket : {"T-1", "T-2", "T-3"})
        Record(ticket);
    int records = 0;
    Engine.SetOnProgress([&](TdtmKDVRecImport& AEngine) {
        Form.Progress(AEngine);
        // The click on the second record fires the form's cancel handler, which sets the engine's
        // cancel flag while the run is still going.
        if (++records == 2)
            QTest::mouseClick(Form.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(Form.exec(), QDialog::Rejected);
    EXPECT_TRUE(Engine.CancelProcessing());
    EXPECT_EQ(Prompts.Texts(), QStringList());
    EXPECT_EQ(Staged(), 0);
}
} // namespace
