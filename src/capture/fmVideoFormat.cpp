/*
 * Offers a modal choice of size and subtype from an attached device's lists, with the caller's
 * current values preselected. ShowVideoFormat copies the two chosen texts back into the caller's
 * strings only when the window closes with OK.
 */
#include "fmVideoFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QComboBox* NewChoice(const QStringList& AItems, const QString& AChosen, const char* AName,
                     QWidget* AParent) {
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QLatin1String(AName));
    combo->addItems(AItems);
    // indexOf gives -1 for a value that is not offered, and std::max turns that into 0, the first
    // entry; an empty list leaves the box without a current item, so its text reads empty.
    combo->setCurrentIndex(std::max(0, int(AItems.indexOf(AChosen))));
    return combo;
}
} // namespace

TfrmVideoFormat::TfrmVideoFormat(const TVqVideoDeviceInfo& ADevice, const QString& ASize,
                                 const QString& ASubtype, QWidget* AParent)
    : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmVideoFormat"));
    setWindowTitle(QStringLiteral("Video Format"));
    cbxSize = NewChoice(ADevice.Sizes, ASize, "cbxSize", this);
    cbxSubtype = NewChoice(ADevice.Subtypes, ASubtype, "cbxSubtype", this);
    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnCancel = buttons->button(QDialogButtonBox::Cancel);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Size"), cbxSize);
    fields->addRow(QStringLiteral("Sub&type"), cbxSubtype);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    cbxSize->setFocus();
}

QString TfrmVideoFormat::VideoSize() const {
    return cbxSize->currentText();
}

QString TfrmVideoFormat::VideoSubtype() const {
    return cbxSubtype->currentText();
}

bool ShowVideoFormat(QWidget* AParent, const TVqVideoDeviceInfo& ADevice, QString& ASize,
                     QString& ASubtype) {
    TfrmVideoFormat window(ADevice, ASize, ASubtype, AParent);
    if (window.exec() != QDialog::Accepted)
        return false;
    // The texts are read while the window still exists, because it is destroyed when the function
    // returns.
    ASize = window.VideoSize();
    ASubtype = window.VideoSubtype();
    return true;
}
