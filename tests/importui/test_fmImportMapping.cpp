/*
 * Tests the data-element mapping editor on a demo site: who may open and change it, how race
 * translations are added, refused, edited and deleted, how failing queries and unsaved changes on
 * close are reported, and how an error row in the import progress window opens it. The fixture
 * builds one TdtmImpDataMapping, locates "Leads Online" in its exporter query and hands that same
 * module to every editor it opens. Tests then read state both through the module's queries and
 * straight from the database. Prompt answers are queued before the action that shows the prompts,
 * and each Driver step drives the next modal window in the order they open.
 */
#include "ExportFiles.h"
#include "PawnModules.h"
#include "ShortcutClashes.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqUniqueID.h"
#include "dmImpDataMapping.h"
#include "fmImport.h"
#include "fmImportMapping.h"
#include "utImportRun.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The mapping editor on a demo site, on the "Leads Online" package and its race translations.
class MappingEditor : public PawnModules {
protected:
    // FullUser is the user name of person DEMO1; editors opened for it get the editing buttons
    // that the "LA" user does not.
    MappingEditor() {
        FullUser = Scalar("SELECT UserName FROM Users WHERE PERNO = 'DEMO1'").toString();
        // Locating the package moves the shared exporter query onto it; the first test expects the
        // editor's exporter box to show "Leads Online".
        Mapping.qryExporter.Locate("ExportingDescription", {"Leads Online"});
        LeadsOnline = Mapping.qryExporter.FieldByName("uniquekey")->AsString();
        // Black is the key that Translations marks with " (B)". BlackName is trimmed so it matches
        // the trimmed descriptions in Translations and can be found in cbSystemCode.
        Black = Scalar("SELECT uniquekey FROM cfgrace WHERE race = 'B'").toString();
        BlackName = Scalar("SELECT descript FROM cfgrace WHERE race = 'B'").toString().trimmed();
    }
    QVariant Scalar(const QString& ASql, const QVariantList& AValues = {}) {
        return QueryScalar(Site.Db(), ASql, AValues);
    }
    // The editor is non-modal, on the shared module, and always starts on category RACE. AValue
    // goes to SetAddOnShow; for an "LA" user it does not reach edImportValue.
    std::unique_ptr<TfrmImportMapping> Open(const QString& AUser, const QString& AValue = {}) {
        auto editor = std::make_unique<TfrmImportMapping>(AUser, Mapping);
        editor->SetCategory("RACE");
        editor->SetAddOnShow(AValue);
        editor->show();
        return editor;
    }
    template <class T> static T* Find(QWidget* AWindow, const char* AName) {
        return TModalDriver::Find<T>(AWindow, AName);
    }
    static bool Enabled(QWidget* AWindow, const char* AName) {
        return Find<QWidget>(AWindow, AName)->isEnabled();
    }
    // The race translations of the package: "value=code key".
    QStringList Translations() {
        QStringList rows;
        // Follows each map row to its element and category, keeping only Leads Online RACE rows
        // whose import value starts with P. Every value the tests add (PURPLE, PINK, PURPLEBLACK)
        // starts with P.
        QSqlQuery q = Site.Db().RunSql(
            "SELECT d.importcode, d.fkkdvcode, d.codedesc FROM ImpCfgDataMap d JOIN ImpCfgElement "
            "e ON e.Uniquekey = d.fkelement JOIN ImpCfgCategory c ON c.Uniquekey = e.FkCategory "
            "WHERE e.FKFormat = :f AND c.Category = 'RACE' AND d.importcode LIKE 'P%'",
            {LeadsOnline});
        // Example row: "PURPLE=<description> (B)". The description is trimmed, and " (B)" is added
        // only when the mapped system code is race B's key.
        while (q.next())
            rows.append(q.value(0).toString() + "=" + q.value(2).toString().trimmed() +
                        (q.value(1).toString() == Black ? " (B)" : ""));
        // Sorted so comparisons do not depend on the order the query returns rows.
        rows.sort();
        return rows;
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for user choices, so the
    // signal is emitted by hand to run the editor's handler. An unknown description gives index -1
    // and clears the box.
    static void ChooseCode(QWidget* AEditor, const QString& ADescription) {
        auto* codes = Find<QComboBox>(AEditor, "cbSystemCode");
        codes->setCurrentIndex(codes->findText(ADescription));
        emit codes->activated(codes->currentIndex());
    }

    QString FullUser;
    QString LeadsOnline;
    QString Black;
    QString BlackName;
    // One module shared by every editor of a test, so a row posted in an editor is visible through
    // qryMap here.
    TdtmImpDataMapping Mapping;
};

// Users with "LA" see the translations but change nothing, even when opened on a value to
// translate; users without a level are turned away.
TEST_F(MappingEditor, LimitedUsersOnlyLookAndOthersAreTurnedAway) {
    // Gives DEMO2 level "LA" for module IMPORTCFG, section RUN; the editor opened as "DEMO_LA"
    // then reports that level.
    Site.Db().ExecSQL("INSERT INTO ACCESSv4 (UNIQUEKEY, PERNO, SUITE, MODULE, SECTION, LEVEL) "
                      "VALUES (:k, 'DEMO2', 'RMS', 'IMPORTCFG', 'RUN', 'LA')",
                      {NewUniqueKey()});
    auto editor = Open("DEMO_LA", "PURPLE");
    EXPECT_EQ(editor->windowTitle(), "Import Data Element Mapping ");
    EXPECT_EQ(editor->UserAccessLevel(), "LA");
    EXPECT_EQ(Find<QComboBox>(editor.get(), "dbcbExporter")->currentText(), "Leads Online");
    EXPECT_EQ(Find<QComboBox>(editor.get(), "cbDataTypes")->currentText(), "RACE");
    EXPECT_GT(Find<QTableView>(editor.get(), "dbgMapping")->model()->rowCount(), 0);
    // For this level every editing button stays disabled, even with a value passed in.
    for (const char* name : {"btnAdd", "btnEdit", "btnDelete", "btnSave", "btnEditLocation"})
        EXPECT_FALSE(Enabled(editor.get(), name)) << name;
    EXPECT_FALSE(Find<QWidget>(editor.get(), "btnAdvanced")->isVisibleTo(editor.get()));
    // Shown, not started.
    EXPECT_EQ(Mapping.qryMap.State(), TDataSetState::dsBrowse);
    // Opening on "PURPLE" starts no new row for this user, so the box does not take the value.
    EXPECT_NE(Find<QLineEdit>(editor.get(), "edImportValue")->text(), "PURPLE");
    EXPECT_TRUE(Find<QLabel>(editor.get(), "lblBusinesses")->isVisibleTo(editor.get()));
    EXPECT_EQ(Find<QLabel>(editor.get(), "lblBusinesses")->text(), "Businesses using Leads Online");
    // Both grids sort by their column titles, descending on the second click.
    for (const char* name : {"dbgBusinesses", "dbgMapping"}) {
        auto* grid = Find<QTableView>(editor.get(), name);
        const auto first = [grid] { return grid->model()->index(0, 0).data().toString(); };
        // The header signal is emitted directly. A second click on column 0 must put a greater
        // first cell on top, showing that the order flipped to descending.
        emit grid->horizontalHeader()->sectionClicked(0);
        const QString ascending = first();
        emit grid->horizontalHeader()->sectionClicked(0);
        EXPECT_GT(first(), ascending) << name;
    }
    EXPECT_TRUE(Prompts.Shown().isEmpty());
    EXPECT_EQ(ShortcutClashes::Clashes(editor.get()), QStringList());

    // With no access row the dialog refuses at once. The rights message is the only prompt, since
    // none was shown before.
    TfrmImportMapping refused("DEMO_NONE", Mapping);
    EXPECT_EQ(refused.exec(), QDialog::Rejected);
    EXPECT_EQ(Prompts.Texts(),
              QStringList{"You do not have sufficient rights to access this module"});
}

// A translation is added, refused when it repeats a value, edited, cancelled and (after the
// question) deleted; the next import of a file with the value uses it.
TEST_F(MappingEditor, TranslationsAreAddedEditedAndDeletedAndTheImportUsesThem) {
    auto editor = Open(FullUser);
    QWidget* w = editor.get();
    ASSERT_TRUE(Enabled(w, "btnAdd"));
    // The code panel is enabled only while a row is being added or edited. Meanwhile the exporter
    // box and Add are disabled, so the package cannot change under an unsaved row.
    EXPECT_FALSE(Enabled(w, "pnlCode"));
    Find<QPushButton>(w, "btnAdd")->click();
    EXPECT_TRUE(Enabled(w, "pnlCode"));
    EXPECT_FALSE(Enabled(w, "dbcbExporter"));
    EXPECT_FALSE(Enabled(w, "btnAdd"));
    // Typed in lower case and listed as PURPLE: the value is stored in capitals.
    QTest::keyClicks(Find<QLineEdit>(w, "edImportValue"), "purple");
    ChooseCode(w, BlackName);
    Find<QPushButton>(w, "btnSave")->click();
    EXPECT_EQ(Translations(), QStringList{"PURPLE=" + BlackName + " (B)"});
    EXPECT_FALSE(Enabled(w, "pnlCode"));
    EXPECT_TRUE(Enabled(w, "dbcbExporter"));

    // The same value again, in other letters: refused, and the new row stays to be mended.
    Find<QPushButton>(w, "btnAdd")->click();
    // "Purple" is refused as a repeat of PURPLE, so the check ignores case. The unsaved row keeps
    // Save enabled until Escape in the value box drops it, and the editor stays open.
    QTest::keyClicks(Find<QLineEdit>(w, "edImportValue"), "Purple");
    ChooseCode(w, BlackName);
    Find<QPushButton>(w, "btnSave")->click();
    EXPECT_EQ(Prompts.Texts(), QStringList{"Error encountered posting data mapping: The import "
                                           "value PURPLE is already translated for this field."});
    EXPECT_TRUE(Enabled(w, "btnSave"));
    QTest::keyClick(Find<QLineEdit>(w, "edImportValue"), Qt::Key_Escape);
    EXPECT_FALSE(Enabled(w, "btnSave"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Translations().size(), 1);

    // The import reads the translation.
    const QString shop =
        Scalar("SELECT MBINO FROM IMPCFGBUSINESS WHERE StoreId = '1001'").toString();
    // A one-record file for store 1001 with race "Purple". TImportRun imports it without the
    // window, and the ticket's RACE comes out "B", so the import's lookup ignores case too.
    const QString path = Site.Dir() + "/race.txt";
    WriteExportFile(path, ExportColumns(Site.Db(), LeadsOnline),
                    {{{"store_id", "1001"},
                      {"store_nm", "FIRST"},
                      {"ticket_no", "IMP-RACE"},
                      {"transaction_date", "1/2/2015 10:30:00 AM"},
                      {"transaction_type", "P"},
                      {"last_name", "DOE"},
                      {"race", "Purple"},
                      {"property_type", "RING"}}},
                    false);
    TImportRun run;
    EXPECT_TRUE(run.ImportFile(path, "Leads Online", QString()).Succeeded());
    EXPECT_EQ(
        Scalar("SELECT RACE FROM PAWN_FRM WHERE CONTROLNO = 'IMP-RACE' AND BORSKBID = :s", {shop})
            .toString(),
        "B");

    // Edited to another code, then an edit given up.
    ASSERT_TRUE(Mapping.qryMap.Locate("importcode", {"PURPLE"}));
    Find<QPushButton>(w, "btnEdit")->click();
    auto* codes = Find<QComboBox>(w, "cbSystemCode");
    // Takes the first code in the list, or the second when the first is BlackName, so the edit
    // always changes the code and the row loses its " (B)".
    const QString other = codes->itemText(codes->findText(BlackName) == 0 ? 1 : 0);
    ChooseCode(w, other);
    Find<QPushButton>(w, "btnSave")->click();
    EXPECT_EQ(Translations(), QStringList{"PURPLE=" + other});
    Find<QPushButton>(w, "btnEdit")->click();
    ChooseCode(w, BlackName);
    // Cancel gives up the pending edit; the saved code stays.
    Find<QPushButton>(w, "btnCancel")->click();
    EXPECT_EQ(Translations(), QStringList{"PURPLE=" + other});

    Prompts.Clear();
    // Two answers for two deletes: No keeps the row and Yes removes it. Both questions carry the
    // same text.
    Prompts.Answer(TVqAnswer::No);
    Prompts.Answer(TVqAnswer::Yes);
    Find<QPushButton>(w, "btnDelete")->click();
    EXPECT_EQ(Translations().size(), 1);
    Find<QPushButton>(w, "btnDelete")->click();
    EXPECT_EQ(Prompts.Texts(),
              QStringList(2, "Delete the translation of PURPLE to " + other + "?"));
    EXPECT_TRUE(Translations().isEmpty());

    // A value too long for the file's translations is refused, whichever way it came in.
    Mapping.AppendTranslation("PURPLEBLACK");
    // The row is appended through the module, not the editor, and Post still throws EVqError.
    // Cancel drops the row so qryMap is not left in insert state.
    Mapping.qryMap.FieldByName("fkkdvcode")->SetValue(Black);
    EXPECT_THROW(Mapping.qryMap.Post(), EVqError);
    Mapping.qryMap.Cancel();
    // A category the package has no import field for: nothing to translate into.
    auto* types = Find<QComboBox>(w, "cbDataTypes");
    // WARRANT TYPE has no Leads Online element, so Element() is empty and Add is disabled.
    types->setCurrentIndex(types->findText("WARRANT TYPE"));
    emit types->activated(types->currentIndex());
    EXPECT_TRUE(Mapping.Element().isEmpty());
    EXPECT_FALSE(Enabled(w, "btnAdd"));
}

// A failing query is named after what it was for; the editor stays open.
TEST_F(MappingEditor, AFailingQueryIsNamedAndTheEditorStays) {
    auto editor = Open(FullUser);
    // With the table renamed, the HAIR COLOR query fails. A single prompt names what the query was
    // for, and the database's message follows.
    Site.Db().ExecSQL("ALTER TABLE cfghair RENAME TO cfghair_gone");
    auto* types = Find<QComboBox>(editor.get(), "cbDataTypes");
    types->setCurrentIndex(types->findText("HAIR COLOR"));
    emit types->activated(types->currentIndex());
    ASSERT_EQ(Prompts.Texts().size(), 1);
    EXPECT_TRUE(Prompts.Texts().first().startsWith("Error encountered with data mapping query: "))
        << Prompts.Texts().first().toStdString();
    EXPECT_TRUE(editor->isVisible());
    Site.Db().ExecSQL("ALTER TABLE cfghair_gone RENAME TO cfghair");
}

// A package that no application owns keeps its locations here. Closing with both the locations
// and a translation unsaved asks twice; Cancel at the first question keeps the window as it is.
TEST_F(MappingEditor, ClosingAsksAboutUnsavedLocationsThenTranslations) {
    // With no Application set, the editor shows the location box and hides the business list.
    // Refresh makes the shared exporter query read the change before the editor opens.
    Site.Db().ExecSQL("UPDATE ImpCfgFormat SET Application = NULL, publishlocation = '/in' WHERE "
                      "uniquekey = :k",
                      {LeadsOnline});
    Mapping.qryExporter.Refresh();
    auto editor = Open(FullUser);
    QWidget* w = editor.get();
    EXPECT_FALSE(Find<QLabel>(w, "lblBusinesses")->isVisibleTo(w));
    auto* publish = Find<QLineEdit>(w, "edpublishlocation");
    EXPECT_EQ(publish->text(), "/in");
    EXPECT_TRUE(publish->isReadOnly());
    Find<QPushButton>(w, "btnEditLocation")->click();
    EXPECT_FALSE(publish->isReadOnly());
    EXPECT_TRUE(publish->hasFocus() || w->focusWidget() == publish);
    // selectAll makes the typed "/srv/in" replace "/in" instead of appending to it.
    publish->selectAll();
    QTest::keyClicks(publish, "/srv/in");
    // A translation left unsaved as well, so closing asks a second question.
    Find<QPushButton>(w, "btnAdd")->click();
    QTest::keyClicks(Find<QLineEdit>(w, "edImportValue"), "PINK");
    ChooseCode(w, BlackName);

    const QString location = "File Location information has not been saved.\n\n\rClick 'Yes' to "
                             "save the changes and Exit.\n\rClick 'No' to discard the changes "
                             "and Exit.\n\rClick 'Cancel' to continue editing.";
    // Cancel at the location question aborts the close before the translation question is asked,
    // and both pending changes stay savable.
    Prompts.Answer(TVqAnswer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(Prompts.Texts(), QStringList{location});
    EXPECT_TRUE(Enabled(w, "btnSaveLocation") && Enabled(w, "btnSave"));

    Prompts.Clear();
    // Yes saves the location and No discards the translation. The second question is the first
    // with "File Location" replaced by "Data Element".
    Prompts.Answer(TVqAnswer::Yes);
    Prompts.Answer(TVqAnswer::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(Prompts.Texts(),
              QStringList({location, QString(location).replace("File Location", "Data Element")}));
    EXPECT_EQ(Scalar("SELECT publishlocation FROM ImpCfgFormat WHERE uniquekey = :k", {LeadsOnline})
                  .toString(),
              "/srv/in");
    EXPECT_TRUE(Translations().isEmpty());
}

// An error of the progress window opens the editor on its package, category and value, ready
// for the system code; the translation added there is kept.
TEST_F(MappingEditor, AnUntranslatedValueIsTranslatedFromTheProgressWindow) {
    // The import window's fixture links the same library. Logging in as FullUser gives the editor
    // opened from the progress window a user who may add translations.
    EXPECT_TRUE(QFile::link(PAWN_PLUGIN_DIR "/libMBILib.so", Site.LibDir() + "/libMBILib.so"));
    ASSERT_EQ(Access->Login("Pawn Transactions", true), FullUser);
    const QString path = Site.Dir() + "/export.txt";
    WriteExportFile(path, ExportColumns(Site.Db(), LeadsOnline),
                    {{{"store_id", "1001"},
                      {"store_nm", "FIRST"},
                      {"ticket_no", "IMP-1"},
                      {"transaction_date", "1/2/2015 10:30:00 AM"},
                      {"transaction_type", "P"},
                      {"last_name", "DOE"},
                      {"race", "PURPLE"},
                      {"property_type", "RING"}}},
                    false);
    TfmImport window;
    window.show();
    // The queued path answers the file dialog, so the file is read without a real dialog.
    Prompts.Answer(QStringList{path});
    window.btnFileSelectClick();
    Prompts.Answer(TVqAnswer::Yes);
    QString shown;
    Driver
        .Then([&](QWidget* AProgress) {
            // Polls every millisecond until the button reads "Close", which marks the end of the
            // run. Return on the first error row opens the editor, which the next step drives, and
            // Escape then closes the progress window.
            auto* close = Find<QPushButton>(AProgress, "CancelButton");
            auto* timer = new QTimer(AProgress);
            QObject::connect(timer, &QTimer::timeout, AProgress, [=] {
                if (close->text() != "Close")
                    return;
                timer->stop();
                auto* errors = Find<QTableView>(AProgress, "ErrorGrid");
                errors->setFocus();
                errors->setCurrentIndex(errors->model()->index(0, 0));
                QTest::keyClick(errors, Qt::Key_Return);
                QTest::keyClick(AProgress, Qt::Key_Escape);
            });
            timer->start(1);
        })
        .Then([&](QWidget* AEditor) {
            // Saved as "package|category|value" and checked after the run, since this step runs
            // inside the modal editor.
            shown = Find<QComboBox>(AEditor, "dbcbExporter")->currentText() + "|" +
                    Find<QComboBox>(AEditor, "cbDataTypes")->currentText() + "|" +
                    Find<QLineEdit>(AEditor, "edImportValue")->text();
            // The editor opens ready for the system code, with focus on cbSystemCode.
            EXPECT_EQ(AEditor->focusWidget(), Find<QComboBox>(AEditor, "cbSystemCode"));
            ChooseCode(AEditor, BlackName);
            Find<QPushButton>(AEditor, "btnSave")->click();
            Find<QPushButton>(AEditor, "btnClose")->click();
        });
    window.actImportExecute();
    // Both steps ran, and the translation saved from the progress window is kept in the database.
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(shown, "Leads Online|RACE|PURPLE");
    EXPECT_EQ(Translations(), QStringList{"PURPLE=" + BlackName + " (B)"});
}

TEST_F(MappingEditor, Screenshot) {
    const QString folder = qEnvironmentVariable("PAWN_SCREENSHOT_DIR");
    // Skipped unless a screenshot folder is set, so normal runs write no files.
    if (folder.isEmpty())
        GTEST_SKIP() << "PAWN_SCREENSHOT_DIR not set";
    // Opened on "PURPLE" for a full user, so the capture shows a value being added.
    auto editor = Open(FullUser, "PURPLE");
    editor->resize(1060, 560);
    QApplication::processEvents();
    EXPECT_TRUE(editor->grab().save(folder + "/mapping-editor.png"));
}
} // namespace
