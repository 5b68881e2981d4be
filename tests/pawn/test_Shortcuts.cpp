#include "PawnModules.h"
#include "QtPrinters.h"
#include "ShortcutClashes.h"
#include "UserInput.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "fmPawnMain.h"
#include "fmViewPawn.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Every window of the program, as a user with full access meets it, is checked for keys it binds
// twice (shortcuts, and the Alt letters of its captions).
class Shortcuts : public PawnModules {
protected:
    Shortcuts() {
        for (const char* file : {"libMNILib.so", "libMBILib.so"})
            EXPECT_TRUE(QFile::link(QStringLiteral(PAWN_PLUGIN_DIR "/") + QLatin1String(file),
                                    Site.LibDir() + "/" + QLatin1String(file)));
        Number = QueryScalar(Site.Db(), "SELECT MIN(PAWNTICKNO) FROM PAWN_FRM WHERE ORSKID IS "
                                        "NOT NULL AND BORSKBID IS NOT NULL")
                     .toString();
    }
    ~Shortcuts() override { Main.reset(); }
    void SignIn() {
        Main = std::make_unique<TfrmPawnMain>();
        ASSERT_TRUE(Main->FormShow());
    }
    std::unique_ptr<TfrmViewPawn> Ticket() {
        auto window = std::make_unique<TfrmViewPawn>();
        window->SetPawnTickNo(Number);
        window->SetUserUniqueKey(Pawn->qryPawnUser.FieldByName("UNIQUEKEY")->AsString().trimmed());
        window->SetUserAccess(Main->RunLevel());
        window->SetUser(Main->UserName());
        window->show();
        return window;
    }
    // Records the clashes of a window and the windows checked.
    void Check(QWidget* AWindow) {
        Checked.append(AWindow->objectName());
        EXPECT_EQ(ShortcutClashes::Clashes(AWindow), QStringList())
            << AWindow->objectName().toStdString();
    }
    static void PressLater(QWidget* AWindow, const char* AButton) {
        QTimer::singleShot(0, TModalDriver::Find<QPushButton>(AWindow, AButton),
                           &QPushButton::click);
    }

    std::unique_ptr<TfrmPawnMain> Main;
    QString Number;
    QStringList Checked;
};

// The walk finds a key bound twice.
TEST_F(Shortcuts, AKeyBoundTwiceIsFound) {
    QWidget window;
    window.setObjectName("window");
    auto* button = new QPushButton("E&xit", &window);
    button->setObjectName("btnExit");
    auto* action = new QAction("Close", &window);
    action->setObjectName("miClose");
    action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    window.addAction(action);
    EXPECT_EQ(
        ShortcutClashes::Clashes(&window),
        QStringList{"Alt+X: QAction \"Close\" (miClose) and QPushButton \"E&xit\" (btnExit)"});
    button->setText("Exit");
    EXPECT_EQ(ShortcutClashes::Clashes(&window), QStringList());
}

TEST_F(Shortcuts, SignInAndChangePassword) {
    DialogSignIn();
    Driver
        .Then([&](QWidget* ASignIn) {
            Check(ASignIn);
            SignInStep("DEMO_LA", TSeededSite::LimitedPassword(), true)(ASignIn);
        })
        .Then([&](QWidget* AChange) {
            Check(AChange);
            TModalDriver::Find<QPushButton>(AChange, "btnCancel")->click();
        });
    Main = std::make_unique<TfrmPawnMain>();
    Main->FormShow();
    EXPECT_EQ(Checked, (QStringList{"frmLoginDialog", "frmChangePasswordDlg"}));
}

// The main window holds the search frame and the saved searches.
TEST_F(Shortcuts, MainWindowTicketWindowAndPropertyEditor) {
    SignIn();
    Main->show();
    Check(Main.get());
    auto ticket = Ticket();
    Check(ticket.get());
    Driver.Then([&](QWidget* AEditor) {
        Check(AEditor);
        TModalDriver::Find<QPushButton>(AEditor, "btnSaveExit")->click();
    });
    ticket->btnPropClick();
    EXPECT_EQ(Checked, (QStringList{"frmPawnMain", "frmViewPawn", "frmPawnProp"}));
}

// The finders of the name and business index, and their entry window for adding and viewing.
TEST_F(Shortcuts, IndexFindersAndEntries) {
    SignIn();
    auto ticket = Ticket();
    // A linked person is shown in the entry window.
    Driver.Then([&](QWidget* ARecord) {
        Check(ARecord);
        TModalDriver::Find<QPushButton>(ARecord, "btnClose")->click();
    });
    ticket->btnLinkPersonClick();

    // Without one, the finder opens, and Add opens the entry window for a new one.
    Site.Db().ExecSQL("UPDATE PAWN_FRM SET ORSKID = NULL, BORSKBID = NULL WHERE PAWNTICKNO = :n",
                      {Number});
    ticket->close();
    ticket = Ticket();
    for (const auto link : {&TfrmViewPawn::btnLinkPersonClick, &TfrmViewPawn::btnLinkBusClick}) {
        Driver
            .Then([&](QWidget* AFinder) {
                Check(AFinder);
                PressLater(AFinder, "btnAdd");
            })
            .Then([&](QWidget* ARecord) {
                Check(ARecord);
                TModalDriver::Find<QPushButton>(ARecord, "btnClose")->click();
            })
            .Then([&](QWidget* AFinder) {
                TModalDriver::Find<QPushButton>(AFinder, "btnCancel")->click();
            });
        (ticket.get()->*link)();
    }
    EXPECT_EQ(Checked, (QStringList{"frmIndexRecord", "frmIndexFind", "frmIndexRecord",
                                    "frmIndexFind", "frmIndexRecord"}));
}
} // namespace
