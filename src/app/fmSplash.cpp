/*
 * Builds the start-up window in code: a drawn picture, bold name labels, a version label, a step
 * caption and a progress bar, all at fixed positions in a frameless 531 by 310 window centred on
 * the primary screen. The name and version labels start hidden and appear on the first
 * PrimaryStepIt. That method also advances the bar and handles pending events, so the window keeps
 * painting while start-up work runs on the same thread. SetFileName, called at the end of
 * construction, fills the name labels; SetModuleName and SetProgramGroup can replace those texts
 * afterwards.
 */
#include "fmSplash.h"

#include "VqApplicationInfo.h"
#include "VqVersion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRadialGradient>
#include <QScreen>

#include <algorithm>

namespace {

// The program's blue, kept as the colour value it has always been given: red in the low byte,
// then green, then blue.
constexpr int kSplashColor = 12279855;

// Splits a packed colour value into its low, middle and high bytes as red, green and blue; any
// bits above the third byte are dropped.
QColor FromColorValue(int AValue) {
    return QColor(AValue & 0xFF, (AValue >> 8) & 0xFF, (AValue >> 16) & 0xFF);
}

// Three golden balls hanging from a bar, drawn so the window needs no picture files.
QPixmap SplashPicture(const QColor& AColor) {
    QPixmap pixmap(192, 200);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AColor, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(24, 20, 168, 20);
    p.setPen(QPen(AColor, 3));
    const QPoint centres[] = {{52, 110}, {140, 110}, {96, 160}};
    // Each string runs from the bar at y 20 down to the top of its ball, 32 pixels (the ball's
    // radius) above its centre: for the ball at (52, 110) it ends at y 78.
    for (const QPoint& centre : centres)
        p.drawLine(centre.x(), 20, centre.x(), centre.y() - 32);
    p.setPen(Qt::NoPen);
    for (const QPoint& centre : centres) {
        // The gradient's centre sits 10 pixels up and left of the ball's centre, so the light
        // colour at stop 0 makes a highlight there that fades to the dark gold at radius 40.
        QRadialGradient gold(centre - QPoint(10, 10), 40);
        gold.setColorAt(0, QColor(0xFF, 0xF1, 0xA8));
        gold.setColorAt(1, QColor(0xB8, 0x86, 0x0B));
        p.setBrush(gold);
        p.drawEllipse(centre, 32, 32);
    }
    return pixmap;
}

// Gives a bold label of APixelSize pixels with no text; SetFileName or a setter fills it later.
QLabel* NameLabel(const QString& AName, int APixelSize, QWidget* AParent) {
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(APixelSize);
    label->setFont(font);
    return label;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* AParent) : TKdvStartupForm(AParent) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(531, 310);
    const QColor color = FromColorValue(kSplashColor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Highlight, color);
    setPalette(palette);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSplash"));
    picture->setPixmap(SplashPicture(color));
    picture->setGeometry(323, 20, 192, 200);
    lblPROGRAM_GROUP = NameLabel(QStringLiteral("lblPROGRAM_GROUP"), 24, this);
    lblPROGRAM_GROUP->setGeometry(20, 20, 300, 34);
    lblMODULE_NAME = NameLabel(QStringLiteral("lblMODULE_NAME"), 19, this);
    lblMODULE_NAME->setGeometry(20, 60, 300, 28);
    lblVERSION_NO = new QLabel(this);
    lblVERSION_NO->setObjectName(QStringLiteral("lblVERSION_NO"));
    lblVERSION_NO->setGeometry(20, 94, 300, 20);
    lblPrimaryCaption = new QLabel(this);
    lblPrimaryCaption->setObjectName(QStringLiteral("lblPrimaryCaption"));
    lblPrimaryCaption->setTextFormat(Qt::PlainText);
    lblPrimaryCaption->setGeometry(20, 246, 491, 20);
    pbarPrimary = new QProgressBar(this);
    pbarPrimary->setObjectName(QStringLiteral("pbarPrimary"));
    pbarPrimary->setRange(0, 100);
    pbarPrimary->setTextVisible(false);
    pbarPrimary->setGeometry(20, 270, 491, 18);
    for (QLabel* label : {lblPROGRAM_GROUP, lblMODULE_NAME, lblVERSION_NO, lblPrimaryCaption})
        label->hide();

    // Centres the window on the part of the primary screen that panels leave free; with no primary
    // screen the window stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    pbarPrimary->setValue(0);
    // Fills the labels while they are still hidden, so they already have text when the first step
    // shows them.
    SetFileName(QCoreApplication::applicationFilePath());
}

// Replaces the text SetFileName gave the label; a later SetFileName puts the compiled-in name
// back.
void TfrmSplash::SetModuleName(const QString& AValue) {
    FModuleName = AValue;
    lblMODULE_NAME->setText(AValue);
}

void TfrmSplash::SetProgramGroup(const QString& AValue) {
    FProgramGroup = AValue;
    lblPROGRAM_GROUP->setText(AValue);
}

// AValue is only kept: the labels always come from the compiled-in application info, each falling
// back to a build macro text when the info's name is empty.
void TfrmSplash::SetFileName(const QString& AValue) {
    FFileName = AValue;
    // The version information is compiled into the program: it is the running file's.
    const TVqApplicationInfo& info = VqApplicationInfo();
    lblMODULE_NAME->setText(info.LongGroupName().isEmpty() ? QStringLiteral(VQ_PRODUCT_NAME)
                                                           : info.LongGroupName());
    lblPROGRAM_GROUP->setText(info.LongName().isEmpty() ? QStringLiteral(VQ_FILE_DESCRIPTION)
                                                        : info.LongName());
    lblVERSION_NO->setText(QStringLiteral("Version " VQ_FILE_VERSION));
}

void TfrmSplash::PrimaryStepIt(int iMax, const QString& sCaption) {
    // The first step shows the name and version labels. repaint draws them at once, because the
    // caller keeps the event loop busy with start-up work.
    if (FStepCount == 0) {
        for (QLabel* label : {lblPROGRAM_GROUP, lblMODULE_NAME, lblVERSION_NO})
            label->show();
        repaint();
    }
    ++FStepCount;
    lblPrimaryCaption->setText(QStringLiteral("Initializing [") + sCaption.trimmed() +
                               QStringLiteral("]..."));
    lblPrimaryCaption->repaint();
    // More steps than announced, or no step count at all, read as complete.
    pbarPrimary->setValue(iMax > 0 ? std::min(FStepCount * 100 / iMax, 100) : 100);
    // Runs pending events, window painting among them, before control goes back to the start-up
    // work.
    QCoreApplication::processEvents();
}

// Uses the count set by SetMaxSteps, which is 10 unless changed.
void TfrmSplash::PrimaryStepIt(const QString& sCaption) {
    PrimaryStepIt(FMaxSteps, sCaption);
}
