#pragma once

#include "KdvThemeForm.h"
#include "VqVideoPipeline.h"
#include "VqVideoSettings.h"
#include "VqWindowFactories.h"

class QAction;
class QTimer;
class TVqVideoView;

// "Capture Picture From Video": shows live video from a camera, turns it in quarter turns,
// freezes a frame and hands the frozen frame, turned, to the caller as a JPEG picture.
class TfrmVideoFrameCapture : public TKdvThemeForm {
    Q_OBJECT
public:
    // ASource is the camera shown from the first show on.
    explicit TfrmVideoFrameCapture(QWidget* AParent = nullptr, const TVqVideoSource& ASource = {});

    // The turn applied to the video in degrees: 0, 90, 180 or 270.
    int RotationAngle() const { return FRotationAngle; }
    // Sets the turn, as far as it is a quarter turn (others count as none).
    void SetRotationAngle(int AValue);
    // The frozen frame as shown, or a null image.
    const QImage& Picture() const { return FPicture; }
    // The frozen frame as a JPEG picture; empty when there is none.
    QByteArray JPEGImage() const;

    QAction* actFreeze;
    QAction* actLive;
    QAction* actSave;
    QAction* actCancel;
    QAction* actRotateRight;
    QAction* actRotateLeft;
    TVqVideoView* pnlVideo;
    QTimer* tmrFrames;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void FreezeClick();
    void LiveClick();
    void SaveClick();
    void Rotate(int AQuarterTurns);
    void FrameTick();
    // Starts the video; false, after saying so, when the camera does not work.
    bool StartVideo();
    bool CheckCamera();
    QImage Turned(const QImage& AFrame) const;

    TVqVideoSource FSource;
    TVqVideoPipeline FVideo;
    int FRotationAngle = 0;
    QImage FPicture;
};

// Shows the capture window modally over AParent, turned as ASettings say, saving the frozen frame
// as a JPEG file into AFolder; the file, or an empty file when cancelled. The turn the user
// leaves the window with is saved in ASettings.
TVqWindowResult ShowVideoFrameCapture(QWidget* AParent, const QString& AFolder,
                                      TVqVideoSettingsStorage& ASettings);
// The same with this workstation's settings in the site's shared settings.
TVqWindowResult ShowVideoFrameCapture(QWidget* AParent, const QString& AFolder);
