#pragma once

#include "KdvThemeForm.h"
#include "VqVideoDevices.h"

class QComboBox;
class QPushButton;

// "Video Format": the size and subtype asked of an attached camera, from those it offers.
class TfrmVideoFormat : public TKdvThemeForm {
    Q_OBJECT
public:
    // Offers ADevice's sizes and subtypes with ASize and ASubtype chosen, or the first ones
    // where those are not offered.
    TfrmVideoFormat(const TVqVideoDeviceInfo& ADevice, const QString& ASize,
                    const QString& ASubtype, QWidget* AParent = nullptr);

    // The choices; empty when the camera offers none.
    QString VideoSize() const;
    QString VideoSubtype() const;

    QComboBox* cbxSize;
    QComboBox* cbxSubtype;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// Shows the window modally over AParent for ADevice; on OK, true with the choices written to
// ASize and ASubtype, else false with both left alone.
bool ShowVideoFormat(QWidget* AParent, const TVqVideoDeviceInfo& ADevice, QString& ASize,
                     QString& ASubtype);
