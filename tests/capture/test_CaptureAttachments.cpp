#include "ModalDriver.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "TestCameras.h"
#include "VqField.h"
#include "VqWindowFactories.h"
#include "fmScanImage.h"
#include "fmSoundRcr.h"
#include "fmVideoFrameCapture.h"
#include "fraAttachments.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The attachments frame of a ticket with the real scanner, recorder and camera windows, as the
// program registers them: SANE's test backend stands in for a scanner, a test tone for a
// microphone, a test camera for a camera.
class CaptureAttachments : public ::testing::Test {
protected:
    CaptureAttachments() {
        QFile backends(Sane.filePath("dll.conf"));
        EXPECT_TRUE(backends.open(QIODevice::WriteOnly));
        backends.write("test\n");
        backends.close();
        qputenv("SANE_CONFIG_DIR", Sane.path().toUtf8());
        qputenv("PAWN_AUDIO_SOURCE", "audiotestsrc is-live=true");
        AddTestCamera(QStringLiteral("Counter Camera"), RawTestCamera);
        RegisterWindowFactory(TVqWindowKind::Scanner, ShowScanImage);
        RegisterWindowFactory(TVqWindowKind::SoundRecorder, ShowSoundRecorder);
        RegisterWindowFactory(TVqWindowKind::Camera, [](QWidget* AParent, const QString& AFolder) {
            TVqVideoSettingsSharedIni settings;
            return ShowVideoFrameCapture(AParent, AFolder, settings);
        });
        // Made after the windows are registered, as in the program.
        Frame = std::make_unique<TfraAttachments>();
        Frame->SetConnection(&Site.Db());
        Frame->SetTableName("PawnAttachments");
        Frame->SetAttachedToFKeyFields("PawnTickNo");
        Frame->SetAttachedToFKey("T-CAPTURE");
        Frame->show();
    }
    ~CaptureAttachments() override {
        Frame.reset();
        RegisterWindowFactory(TVqWindowKind::Scanner, {});
        RegisterWindowFactory(TVqWindowKind::SoundRecorder, {});
        RegisterWindowFactory(TVqWindowKind::Camera, {});
        qunsetenv("PAWN_AUDIO_SOURCE");
        RemoveAllTestCameras();
    }
    // The bytes stored for the attachment AName.
    QByteArray Stored(const QString& AName) {
        TdtmAttachments& store = Frame->dtmAttachments();
        EXPECT_TRUE(store.qryAttachmentList.Locate("FileName", {AName})) << AName.toStdString();
        const QString back = Out.filePath(AName);
        EXPECT_TRUE(store.SaveAttachmentToFile(store.CurrentAttachment().UniqueKey, back));
        QFile file(back);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir Sane;
    QTemporaryDir Out;
    TSeededSite Site;
    TScriptedPrompts Prompts;
    TModalDriver Driver;
    std::unique_ptr<TfraAttachments> Frame;
};

// A scanned page becomes a JPEG attachment under the name the user gives; a recorded clip a WAV
// attachment with the comments typed in the recorder.
TEST_F(CaptureAttachments, AScannedPageAndARecordedClipAreAddedToTheTicket) {
    QSize scanned;
    Driver.Then([&](QWidget* AWindow) {
        auto* window = static_cast<TfrmScanImage*>(AWindow);
        window->miScanImage->trigger();
        if (!QTest::qWaitFor([&] { return !window->Scanning(); }, 30000) ||
            window->Picture().isNull()) {
            ADD_FAILURE() << "nothing was scanned";
            window->reject();
            return;
        }
        scanned = window->Picture().size();
        window->btnSaveImage->click();
    });
    Prompts.Answer(QString("Receipt page"));
    Frame->miAddFromScanner->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(Stored("Receipt page.jpg"), "JPG"));
    EXPECT_EQ(picture.size(), scanned);

    Driver.Then([&](QWidget* AWindow) {
        auto* window = static_cast<TfrmSoundRcr*>(AWindow);
        window->btnRecord->click();
        QTest::qWait(600);
        window->btnStop->click();
        window->edFilename->setText("Counter call");
        window->memComments->setPlainText("The customer asked about the ring.");
        window->btnSave->click();
        if (window->isVisible()) {
            ADD_FAILURE() << "the recorder stayed open";
            window->reject();
        }
    });
    Frame->miAddFromRecorder->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    const QByteArray clip = Stored("Counter call.wav");
    EXPECT_TRUE(clip.startsWith("RIFF"));
    EXPECT_GT(clip.size(), 10000);
    EXPECT_EQ(Frame->dtmAttachments().CurrentAttachment().Comments,
              "The customer asked about the ring.");
    // Only the picture's name was asked for.
    EXPECT_EQ(Prompts.Shown().size(), 1) << Prompts.Texts().join('\n').toStdString();
}

// A camera picture is taken turned as this workstation keeps it, at the workstation's size
// (640x480 until one is chosen), and the turn the user leaves the camera with is kept for the
// next picture.
TEST_F(CaptureAttachments, ACameraPictureIsAddedAndTheTurnIsKeptForTheWorkstation) {
    int startedAt = -1;
    Driver.Then([&](QWidget* AWindow) {
        auto* window = static_cast<TfrmVideoFrameCapture*>(AWindow);
        startedAt = window->RotationAngle();
        window->actRotateLeft->trigger();
        if (!QTest::qWaitFor([&] {
                window->actFreeze->trigger();
                return !window->Picture().isNull();
            })) {
            ADD_FAILURE() << "no frame";
            window->reject();
            return;
        }
        window->actSave->trigger();
    });
    Prompts.Answer(QString("Counter photo"));
    Frame->miAddFromCamera->trigger();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_EQ(startedAt, 90);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(Stored("Counter photo.jpg"), "JPG"));
    EXPECT_EQ(picture.size(), QSize(640, 480));
    TVqVideoSettingsSharedIni kept;
    kept.Load();
    EXPECT_EQ(kept.RotationAngle, 0);
}
} // namespace
