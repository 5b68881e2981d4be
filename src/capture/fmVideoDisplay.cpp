/*
 * Builds a modal window with one horizontal slider per picture control the pipeline reports, and
 * each slider sends its value to the pipeline on every change. The constructor snapshots the
 * controls into FShown. reject replays that snapshot, so Cancel restores the camera, while OK
 * keeps whatever the sliders set.
 */
#include "fmVideoDisplay.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// "BRIGHTNESS" and "white balance" read as "Brightness" and "White Balance".
QString TitleCase(const QString& AName) {
    // The whole name is lowercased before splitting on single spaces, so only each word's first
    // letter ends up upper case; runs of spaces give empty words, which are skipped and come back
    // as extra spaces in the join.
    QStringList words = AName.toLower().split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}
} // namespace

TfrmVideoDisplay::TfrmVideoDisplay(TVqVideoPipeline& AVideo, QWidget* AParent)
    : TKdvThemeForm(AParent), FVideo(AVideo), FShown(AVideo.Controls()) {
    setObjectName(QStringLiteral("frmVideoDisplay"));
    setWindowTitle(QStringLiteral("Video Display"));
    auto* sliders = new QFormLayout;
    for (const TVqVideoControl& control : FShown) {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("trk") + control.Name);
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->setRange(control.Min, control.Max);
        // Arrows move a hundredth of the range: camera ranges run to thousands of steps.
        slider->setSingleStep(std::max(1, (control.Max - control.Min) / 100));
        // Page Up and Page Down move a tenth of the range: for 0..255 that is (255 - 0) / 10 = 25,
        // and arrows move 2; ranges narrower than 10 would give 0, which std::max raises to 1.
        slider->setPageStep(std::max(1, (control.Max - control.Min) / 10));
        // The starting value is set before the slider is connected, so placing it sends nothing to
        // the pipeline.
        slider->setValue(control.Value);
        slider->setMinimumWidth(240);
        connect(slider, &QSlider::valueChanged, this,
                [this, name = control.Name](int AValue) { FVideo.SetControl(name, AValue); });
        sliders->addRow(TitleCase(control.Name), slider);
    }
    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sliders);
    layout->addWidget(buttons);
}

void TfrmVideoDisplay::reject() {
    // Every shown control is written back, not only the moved ones, each with the value read when
    // the window was built.
    for (const TVqVideoControl& control : FShown)
        FVideo.SetControl(control.Name, control.Value);
    TKdvThemeForm::reject();
}

void ShowVideoDisplay(QWidget* AParent, TVqVideoPipeline& AVideo) {
    TfrmVideoDisplay window(AVideo, AParent);
    window.exec();
}
