#include "KdvThemeForm.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr qreal kMinFontSize = 8;
constexpr qreal kMaxFontSize = 9;

// A font's size in points; a font sized in pixels is measured.
qreal PointSize(const QFont& AFont) {
    return AFont.pointSizeF() > 0 ? AFont.pointSizeF() : QFontInfo(AFont).pointSizeF();
}

bool SameFamily(const QFont& AFont, const QFont& AOther) {
    return AFont.family().compare(AOther.family(), Qt::CaseInsensitive) == 0;
}

} // namespace

void TKdvTheme::FixCalendarColors(QObject* AObject) {
    auto* calendar = qobject_cast<QCalendarWidget*>(AObject);
    if (!calendar)
        return;
    const QPalette& system = QGuiApplication::palette();
    QPalette palette = calendar->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor base = palette.color(group, QPalette::Base);
        const QColor systemBase = system.color(group, QPalette::Base);
        // A white that is the system's own stays unset, so that it keeps following the system.
        if (base.rgb() == qRgb(255, 255, 255) && systemBase != base)
            palette.setColor(group, QPalette::Base, systemBase);
    }
    calendar->setPalette(palette);
}

void TKdvTheme::ApplyTheme(QWidget* AWindow) {
    // Tree-view themes, menu-image refreshes and record-view hooks fix native Windows controls;
    // Qt's widgets on Linux have nothing of the kind to fix.
    for (QWidget* child : AWindow->findChildren<QWidget*>())
        FixCalendarColors(child);
    ApplySystemFont(AWindow);
}

void TKdvTheme::ApplySystemFont(QWidget* AWindow) {
    const QFont oldFont = AWindow->font();
    QFont newFont = QApplication::font();
    newFont.setPointSizeF(std::clamp(PointSize(newFont), kMinFontSize, kMaxFontSize));
    // The children first: the window's new font would otherwise already have reached those
    // that take part of their font from it.
    ScaleChildFonts(AWindow, oldFont, newFont);
    AWindow->setFont(newFont);
}

void TKdvTheme::ScaleChildFonts(QWidget* AControl, const QFont& AOldFont, const QFont& ANewFont) {
    const qreal offset = PointSize(ANewFont) - PointSize(AOldFont);
    for (QWidget* child : AControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        // Grandchildren before their parent, for the same reason as the window last.
        ScaleChildFonts(child, AOldFont, ANewFont);
        if (!child->testAttribute(Qt::WA_SetFont) || !SameFamily(child->font(), AOldFont))
            continue;
        QFont font = child->font();
        font.setFamily(ANewFont.family());
        if (font.pointSizeF() > 0)
            font.setPointSizeF(std::max<qreal>(1, font.pointSizeF() + offset));
        child->setFont(font);
    }
}

TKdvThemeForm::TKdvThemeForm(QWidget* AParent) : TKdvThemed<QDialog>(AParent) {}

TKdvMainThemeForm::TKdvMainThemeForm(QWidget* AParent) : TKdvThemed<QMainWindow>(AParent) {}

TKdvStartupForm::TKdvStartupForm(QWidget* AParent) : TKdvThemeForm(AParent) {}

QDialogButtonBox* NewOkCancelButtons(QDialog* ADialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, ADialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, ADialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    return buttons;
}
