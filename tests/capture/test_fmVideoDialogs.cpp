/*
 * Drives two modal dialogs from the keyboard and checks what they hand back. Each test queues a
 * step on a TModalDriver, which receives the dialog window; the step presses keys while the
 * blocking Show call waits. Once that call returns, the test checks that no step is left pending
 * and what the dialog wrote back. The format dialog takes size and subtype strings to fill in, and
 * the display dialog changes the controls of a running test camera pipeline.
 */
#include "ModalDriver.h"
#include "TestCameras.h"
#include "UserInput.h"
#include "fmVideoDisplay.h"
#include "fmVideoFormat.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
using UserInput::Focused;
using UserInput::Press;

TEST(VideoFormat, ChoicesMadeByKeyboardAreWrittenBackOnOkOnly) {
    const TVqVideoDeviceInfo device{.Name = QStringLiteral("Desk Camera"),
                                    .Sizes = {"320x240", "640x480", "1280x720"},
                                    .Subtypes = {"YUY2", "I420", "MJPG"}};
    struct TCase {
        const char* What;
        QString Size;
        QString Subtype;
        QList<QKeyCombination> Keys;
        bool Ok;
        QString ChosenSize;
        QString ChosenSubtype;
    };
    // Traced through the device's lists: 800x600 and H264 are not offered, so the first entries,
    // 320x240 and YUY2, come back. Down from 320x240 gives 640x480, and End in the second box
    // gives MJPG. Alt+T lands in the subtype box, where Down from YUY2 gives I420, then Alt+S goes
    // to size and End gives 1280x720.
    const TCase cases[] = {
        {"the choices are shown", "640x480", "MJPG", {Qt::Key_Return}, true, "640x480", "MJPG"},
        {"choices not offered show the first ones",
         "800x600",
         "H264",
         {Qt::Key_Return},
         true,
         "320x240",
         "YUY2"},
        {"arrows in the first box, Tab to the second",
         "320x240",
         "",
         {Qt::Key_Down, Qt::Key_Tab, Qt::Key_End, Qt::Key_Return},
         true,
         "640x480",
         "MJPG"},
        {"the labels' letters go to their boxes",
         "320x240",
         "YUY2",
         {Qt::ALT | Qt::Key_T, Qt::Key_Down, Qt::ALT | Qt::Key_S, Qt::Key_End, Qt::Key_Return},
         true,
         "1280x720",
         "I420"},
        {"Escape leaves the choices alone",
         "320x240",
         "YUY2",
         {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Escape},
         false,
         "320x240",
         "YUY2"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        // ShowVideoFormat writes the chosen values into these strings, so each case starts from
        // its own copies.
        QString size = test.Size;
        QString subtype = test.Subtype;
        // A new driver for each case, so steps queued for one dialog cannot run in the next.
        TModalDriver driver;
        driver.Then([&](QWidget* AWindow) {
            UserInput::Activate(AWindow);
            EXPECT_EQ(AWindow->windowTitle(), "Video Format");
            EXPECT_EQ(Focused(), "cbxSize");
            for (const QKeyCombination key : test.Keys)
                Press(AWindow, key.key(), key.keyboardModifiers());
        });
        EXPECT_EQ(ShowVideoFormat(nullptr, device, size, subtype), test.Ok);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(size, test.ChosenSize);
        EXPECT_EQ(subtype, test.ChosenSubtype);
    }
}

// A raw test camera running, with its colour balance.
class VideoDisplay : public ::testing::Test {
protected:
    // The test camera is added before the device list starts. The destructor stops the pipeline
    // before the cameras are removed.
    VideoDisplay() {
        AddTestCamera(QStringLiteral("Desk Camera"), RawTestCamera);
        Cameras.Start();
    }
    ~VideoDisplay() override {
        Video.Stop();
        RemoveAllTestCameras();
    }

    // Reads the value the pipeline holds rather than the slider's, so a check proves that the
    // control itself moved. An unknown name fails the test and yields 0.
    int ValueOf(const QString& AName) const {
        for (const TVqVideoControl& control : Video.Controls())
            if (control.Name == AName)
                return control.Value;
        ADD_FAILURE() << "no control " << AName.toStdString();
        return 0;
    }

    TVqVideoDevices Cameras;
    TVqVideoPipeline Video;
};

// Finds the label whose buddy is the control, so the text is the one a clerk sees beside the
// slider. Returns an empty string when no label points at it.
QString LabelOf(QWidget* AWindow, const QWidget* AControl) {
    for (const QLabel* label : AWindow->findChildren<QLabel*>())
        if (label->buddy() == AControl)
            return label->text();
    return {};
}

TEST_F(VideoDisplay, SlidersMoveTheControlsAtOnceAndCancelPutsThemBack) {
    ASSERT_TRUE(Video.Start({}, Cameras)) << Video.ErrorText().toStdString();
    const QList<TVqVideoControl> shown = Video.Controls();
    ASSERT_GE(shown.size(), 2);
    // Cancel runs first, and the OK pass then expects every slider to open at the values in shown.
    // That expectation holds only if Cancel put them back.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TModalDriver driver;
        driver.Then([&](QWidget* AWindow) {
            UserInput::Activate(AWindow);
            EXPECT_EQ(AWindow->windowTitle(), "Video Display");
            for (const TVqVideoControl& control : shown) {
                auto* slider =
                    TModalDriver::Find<QSlider>(AWindow, qPrintable("trk" + control.Name));
                ASSERT_NE(slider, nullptr);
                EXPECT_EQ(slider->minimum(), control.Min);
                EXPECT_EQ(slider->maximum(), control.Max);
                EXPECT_EQ(slider->value(), control.Value);
            }
            // Labelled in words, whatever the case of the control's name.
            const auto brightness =
                std::find_if(shown.begin(), shown.end(), [](const auto& AControl) {
                    return AControl.Name.compare(QLatin1String("brightness"),
                                                 Qt::CaseInsensitive) == 0;
                });
            ASSERT_NE(brightness, shown.end());
            EXPECT_EQ(LabelOf(AWindow, AWindow->findChild<QSlider*>("trk" + brightness->Name)),
                      "Brightness");
            // Each key moves the control at once; Tab goes on to the next slider.
            EXPECT_EQ(Focused(), "trk" + shown[0].Name);
            // End takes the slider to its maximum, and the value is read straight away, before any
            // OK, to prove changes apply at once.
            Press(AWindow, Qt::Key_End);
            EXPECT_EQ(ValueOf(shown[0].Name), shown[0].Max);
            Press(AWindow, Qt::Key_Tab);
            EXPECT_EQ(Focused(), "trk" + shown[1].Name);
            Press(AWindow, Qt::Key_Left);
            EXPECT_LT(ValueOf(shown[1].Name), shown[1].Value);
            // Return accepts the dialog and Escape cancels it. Afterwards the first control should
            // stay at Max only on OK.
            Press(AWindow, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        ShowVideoDisplay(nullptr, Video);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(ValueOf(shown[0].Name), ok ? shown[0].Max : shown[0].Value);
        if (ok)
            EXPECT_LT(ValueOf(shown[1].Name), shown[1].Value);
        else
            EXPECT_EQ(ValueOf(shown[1].Name), shown[1].Value);
    }
}
} // namespace
