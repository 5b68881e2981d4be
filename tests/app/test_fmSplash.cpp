/*
 * Drives a TfrmSplash start-up screen through its public stepping and naming calls, then checks
 * what its child widgets, looked up by object name, show afterwards. The fixture builds one splash
 * for each test and resets the global application information in TearDown, so names set by one
 * test cannot leak into the next. Tests cover the caption's text and format, progress as the
 * truncated share of steps taken, which labels are visible before and after the first step, event
 * processing during a step, where the names come from, and the window's fixed look and placement.
 */
#include "fmSplash.h"

#include "VqApplicationInfo.h"
#include "VqVersion.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Lets gtest print a QString in a failure message as quoted text rather than as raw bytes.
void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

class SplashTest : public ::testing::Test {
protected:
    // ApplicationInformationNamesComeFirst changes the long name and the group name, and any
    // splash built later reads them, so a default object is put back after every test.
    void TearDown() override { VqApplicationInfo() = TVqApplicationInfo(); }

    // Returns null when no child has that name; tests that dereference the result depend on the
    // names used in the form.
    QLabel* Label(const char* AName) const {
        return FSplash.findChild<QLabel*>(QString::fromLatin1(AName));
    }
    QProgressBar* Bar() const {
        return FSplash.findChild<QProgressBar*>(QStringLiteral("pbarPrimary"));
    }

    // Each test gets a fresh splash, so each one starts at progress 0 with the default step count.
    TfrmSplash FSplash;
};

TEST_F(SplashTest, StartUpStepsShowCaptionAndProgress) {
    struct Step {
        QString Caption;
        int Position;
    };
    // With a maximum of 4, step k shows k*100/4, which gives 25, 50, 75 and 100.
    const Step steps[] = {
        {QStringLiteral("Opening Configuration Database"), 25},
        {QStringLiteral("Opening Pawn Database"), 50},
        {QStringLiteral("Opening MNI Database"), 75},
        {QStringLiteral("Opening Pawn Forms"), 100},
    };
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->minimum(), 0);
    EXPECT_EQ(Bar()->maximum(), 100);
    EXPECT_EQ(Bar()->value(), 0);
    for (const Step& step : steps) {
        FSplash.PrimaryStepIt(4, step.Caption);
        EXPECT_EQ(Label("lblPrimaryCaption")->text(),
                  QStringLiteral("Initializing [") + step.Caption + QStringLiteral("]..."));
        EXPECT_EQ(Bar()->value(), step.Position);
    }
}

TEST_F(SplashTest, ProgressIsTheTruncatedShareOfSteps) {
    struct Case {
        int Max;
        std::vector<int> Positions;
    };
    // Step k of Max shows k*100/Max with the fraction dropped. For example, with Max 7 the third
    // step gives 300/7 = 42.86, shown as 42. Steps past Max, and any step with a Max of 0, show
    // 100.
    const Case cases[] = {
        {3, {33, 66, 100}},
        {6, {16, 33, 50, 66, 83, 100}},
        {7, {14, 28, 42, 57, 71, 85, 100}},
        // More steps than announced stay complete.
        {2, {50, 100, 100}},
        {0, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Max);
        // The step count builds up inside one splash, so every case needs its own splash to start
        // from zero.
        TfrmSplash splash;
        auto* bar = splash.findChild<QProgressBar*>(QStringLiteral("pbarPrimary"));
        for (const int position : c.Positions) {
            splash.PrimaryStepIt(c.Max, QStringLiteral("Step"));
            EXPECT_EQ(bar->value(), position);
        }
    }
}

TEST_F(SplashTest, OneArgumentStepCountsToMaxSteps) {
    // The first one-argument step counts as 1 of the default 10, which is 10. After SetMaxSteps(4)
    // the count carries on, so the second step is 2 of 4, which is 50.
    EXPECT_EQ(FSplash.MaxSteps(), 10);
    FSplash.PrimaryStepIt(QStringLiteral("First"));
    EXPECT_EQ(Bar()->value(), 10);
    FSplash.SetMaxSteps(4);
    FSplash.PrimaryStepIt(QStringLiteral("Second"));
    EXPECT_EQ(Bar()->value(), 50);
}

TEST_F(SplashTest, CaptionIsShownTrimmedAndAsPlainText) {
    // Leading spaces, the tab and trailing spaces are all dropped from the caption.
    FSplash.PrimaryStepIt(4, QStringLiteral("  \tOpening Pawn Forms  "));
    QLabel* caption = Label("lblPrimaryCaption");
    EXPECT_EQ(caption->text(), QStringLiteral("Initializing [Opening Pawn Forms]..."));
    // The ampersand and the tags must appear literally: plain-text format stops the tags from
    // rendering, and the label has no buddy widget.
    FSplash.PrimaryStepIt(4, QStringLiteral("Pawn & Shop <b>Forms</b>"));
    EXPECT_EQ(caption->text(), QStringLiteral("Initializing [Pawn & Shop <b>Forms</b>]..."));
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    EXPECT_EQ(caption->buddy(), nullptr);
}

TEST_F(SplashTest, NameLabelsAppearWithTheFirstStep) {
    // The caption label starts hidden, so it is shown here by hand before the name labels are
    // checked.
    FSplash.show();
    FSplash.PrimaryCaptionLabel()->show();
    const char* names[] = {"lblPROGRAM_GROUP", "lblMODULE_NAME", "lblVERSION_NO"};
    for (const char* name : names)
        EXPECT_FALSE(Label(name)->isVisible()) << name;
    // Only the first step makes the program-group, module-name and version labels visible.
    FSplash.PrimaryStepIt(4, QStringLiteral("Opening Configuration Database"));
    for (const char* name : names)
        EXPECT_TRUE(Label(name)->isVisible()) << name;
    EXPECT_TRUE(Label("lblPrimaryCaption")->isVisible());
    EXPECT_TRUE(Bar()->isVisible());
}

TEST_F(SplashTest, CaptionLabelStartsHiddenForTheStartUpToShow) {
    FSplash.show();
    EXPECT_FALSE(Label("lblPrimaryCaption")->isVisible());
    EXPECT_EQ(FSplash.PrimaryCaptionLabel(), Label("lblPrimaryCaption"));
    EXPECT_EQ(FSplash.PrimaryProgressBar(), Bar());
}

TEST_F(SplashTest, StepLetsPendingEventsRun) {
    bool ran = false;
    // A zero-delay timer fires only when events are processed, so its having run by the time
    // PrimaryStepIt returns shows that the step processes pending events.
    QTimer::singleShot(0, &FSplash, [&ran] { ran = true; });
    FSplash.PrimaryStepIt(4, QStringLiteral("Opening Pawn Database"));
    EXPECT_TRUE(ran);
}

TEST_F(SplashTest, NamesComeFromTheVersionInformationOfTheProgram) {
    // With no application information set, the labels come from the version constants: the file
    // description, the product name, and "Version " followed by the file version.
    EXPECT_EQ(FSplash.FileName(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(Label("lblPROGRAM_GROUP")->text(), QStringLiteral(VQ_FILE_DESCRIPTION));
    EXPECT_EQ(Label("lblMODULE_NAME")->text(), QStringLiteral(VQ_PRODUCT_NAME));
    EXPECT_EQ(Label("lblVERSION_NO")->text(), QStringLiteral("Version ") + VQ_FILE_VERSION);
}

TEST_F(SplashTest, ApplicationInformationNamesComeFirst) {
    VqApplicationInfo().SetLongName(QStringLiteral("Records Management"));
    // Setting the same file name again rebuilds the labels. The program group picks up the new
    // long name, while the module name still falls back to the product name.
    FSplash.SetFileName(FSplash.FileName());
    EXPECT_EQ(Label("lblPROGRAM_GROUP")->text(), QStringLiteral("Records Management"));
    EXPECT_EQ(Label("lblMODULE_NAME")->text(), QStringLiteral(VQ_PRODUCT_NAME));

    VqApplicationInfo().SetLongGroupName(QStringLiteral("Investigations"));
    // A splash built after the group name is set shows that group name in its module label, while
    // the version label keeps the file version.
    TfrmSplash splash;
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblPROGRAM_GROUP"))->text(),
              QStringLiteral("Records Management"));
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblMODULE_NAME"))->text(),
              QStringLiteral("Investigations"));
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblVERSION_NO"))->text(),
              QStringLiteral("Version ") + VQ_FILE_VERSION);
}

TEST_F(SplashTest, ModuleNameAndProgramGroupGoToTheirLabels) {
    FSplash.SetModuleName(QStringLiteral("Pawn Module"));
    FSplash.SetProgramGroup(QStringLiteral("Records"));
    EXPECT_EQ(FSplash.ModuleName(), QStringLiteral("Pawn Module"));
    EXPECT_EQ(FSplash.ProgramGroup(), QStringLiteral("Records"));
    EXPECT_EQ(Label("lblMODULE_NAME")->text(), QStringLiteral("Pawn Module"));
    EXPECT_EQ(Label("lblPROGRAM_GROUP")->text(), QStringLiteral("Records"));
}

TEST_F(SplashTest, WindowIsABorderlessWhiteCentredPanel) {
    FSplash.show();
    EXPECT_EQ(FSplash.objectName(), QStringLiteral("frmSplash"));
    EXPECT_TRUE(FSplash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(FSplash.size(), QSize(531, 310));
    // The minimum size equals the maximum size, so the window cannot be resized away from 531 by
    // 310.
    EXPECT_EQ(FSplash.minimumSize(), FSplash.maximumSize());
    EXPECT_EQ(FSplash.palette().color(QPalette::Window), QColor(Qt::white));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Allows for the centre to be off by one pixel, since halving an odd difference between the
    // screen and window sizes has to round.
    EXPECT_LE((FSplash.geometry().center() - screen.center()).manhattanLength(), 1);

    // The colour value 12279855 holds blue 0xBB, green 0x60 and red 0x2F.
    const QColor blue(0x2F, 0x60, 0xBB);
    for (const char* name :
         {"lblPROGRAM_GROUP", "lblMODULE_NAME", "lblVERSION_NO", "lblPrimaryCaption"})
        EXPECT_EQ(Label(name)->palette().color(QPalette::WindowText), blue) << name;
    EXPECT_EQ(Bar()->palette().color(QPalette::Highlight), blue);
}

TEST_F(SplashTest, NameLabelFontsKeepTheirPixelSizesThroughTheming) {
    FSplash.show();
    struct Case {
        const char* Name;
        int PixelSize;
    };
    // Each name label must stay bold at its own pixel size while sharing the family of the form's
    // font.
    for (const Case c : {Case{"lblPROGRAM_GROUP", 24}, Case{"lblMODULE_NAME", 19}}) {
        const QFont font = Label(c.Name)->font();
        EXPECT_TRUE(font.bold()) << c.Name;
        EXPECT_EQ(font.pixelSize(), c.PixelSize) << c.Name;
        EXPECT_EQ(font.family(), FSplash.font().family()) << c.Name;
    }
    // The picture label has to carry a loaded pixmap.
    const QPixmap picture = Label("imgSplash")->pixmap();
    EXPECT_FALSE(picture.isNull());
}

} // namespace
