#pragma once

#include "KdvThemeForm.h"
#include "VqVideoPipeline.h"

class QPushButton;

// "Video Display": a slider for each picture setting of the running camera, each move applied
// at once; Cancel puts the settings back as they were when the window opened.
class TfrmVideoDisplay : public TKdvThemeForm {
    Q_OBJECT
public:
    // AVideo must outlive the window.
    explicit TfrmVideoDisplay(TVqVideoPipeline& AVideo, QWidget* AParent = nullptr);

    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void reject() override;

private:
    TVqVideoPipeline& FVideo;
    QList<TVqVideoControl> FShown;
};

// Shows the window modally over AParent for the camera of AVideo.
void ShowVideoDisplay(QWidget* AParent, TVqVideoPipeline& AVideo);
