/*
 * Tests how themed windows adapt their fonts and calendar palettes to the application's settings.
 * TFontWindow builds a fixed set of children in its constructor on each of the three themed bases,
 * and ThemedWindowTest runs every parameterised test against all three. The helpers that change
 * the application font or palette process events afterwards, so each change reaches the windows
 * before anything is checked. ThemeTest saves the font and palette when it is constructed and
 * restores them in TearDown. In the expected values, a shown window takes the application family
 * at a size held between 8 and 9 points, and children in the window's old family move to the new
 * family keeping their point offset.
 */
#include "KdvThemeForm.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>

// Google Test uses these overloads to print failed values, showing text in quotes and colours as
// #AARRGGBB.
void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

void PrintTo(const QColor& AColor, std::ostream* AStream) {
    *AStream << AColor.name(QColor::HexArgb).toStdString();
}

namespace {

// Families need not be installed: a font keeps the family it was asked for.
const QString kFamily = QStringLiteral("Pawn Test Sans");
const QString kOtherFamily = QStringLiteral("Pawn Test Serif");
const QString kNewFamily = QStringLiteral("Pawn Test UI");

QFont Font(const QString& AFamily, int APointSize) {
    return QFont(AFamily, APointSize);
}

// The application tells its windows of a new font or palette through posted events.
void SetApplicationFont(const QFont& AFont) {
    QApplication::setFont(AFont);
    // Without processing events here, the checks that follow would read the fonts from before the
    // change.
    QCoreApplication::processEvents();
}

void SetApplicationPalette(const QPalette& APalette) {
    QApplication::setPalette(APalette);
    QCoreApplication::processEvents();
}

// A font that sets its size only and takes the rest from its parent.
QFont SizeOnly(int APointSize) {
    QFont font;
    font.setPointSize(APointSize);
    return font;
}

// A window that builds its children in its own constructor, as the program's windows do: an
// 8-point window font (named in other letter case), a 12-point label of the same family, one of
// another family, one that follows the window, one sized in pixels, one that sets its size only,
// and a 10-point panel with a label that sets its size only.
template <class TBase> class TFontWindow : public TBase {
public:
    // Passing nullptr makes each window top-level.
    TFontWindow() : TBase(nullptr) {
        QWidget* body = this;
        // A main window shows its content through a central widget, so the children go there; the
        // other bases hold them directly.
        if constexpr (std::is_base_of_v<QMainWindow, TBase>) {
            body = new QWidget(this);
            this->setCentralWidget(body);
        }
        // In the tests this lower-case name still counts as the window's family, so children named
        // in the original case are treated as being in it.
        this->setFont(Font(kFamily.toLower(), 8));
        Label(body, QStringLiteral("lblSame"))->setFont(Font(kFamily, 12));
        Label(body, QStringLiteral("lblOther"))->setFont(Font(kOtherFamily, 12));
        Label(body, QStringLiteral("lblPlain"));
        QFont pixels(kFamily);
        pixels.setPixelSize(24);
        Label(body, QStringLiteral("lblPixels"))->setFont(pixels);
        Label(body, QStringLiteral("lblSizeOnly"))->setFont(SizeOnly(12));
        auto* panel = new QGroupBox(body);
        panel->setObjectName(QStringLiteral("pnlPanel"));
        panel->setFont(Font(kFamily, 10));
        Label(panel, QStringLiteral("lblNested"))->setFont(SizeOnly(11));
    }

private:
    // The label's text and object name are the same, and ChildFont finds the label by that name.
    static QLabel* Label(QWidget* AParent, const QString& AName) {
        auto* label = new QLabel(AName, AParent);
        label->setObjectName(AName);
        return label;
    }
};

// One test parameter: a name used as the test's suffix and a factory that makes a fresh window.
struct TWindowKind {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Make;
};

void PrintTo(const TWindowKind& AKind, std::ostream* AStream) {
    *AStream << AKind.Name;
}

// One entry for each themed base; each TEST_P runs once per entry.
const TWindowKind kWindowKinds[] = {
    {"Dialog", [] { return std::make_unique<TFontWindow<TKdvThemeForm>>(); }},
    {"MainWindow", [] { return std::make_unique<TFontWindow<TKdvMainThemeForm>>(); }},
    {"StartupWindow", [] { return std::make_unique<TFontWindow<TKdvStartupForm>>(); }},
};

// Restores the application font and palette each test changes.
class ThemeTest : public ::testing::Test {
protected:
    // Restoring after each test keeps one test's font or palette from reaching the next.
    void TearDown() override {
        SetApplicationFont(FSavedFont);
        SetApplicationPalette(FSavedPalette);
    }

    // Searches every level below the window by object name; a missing name gives a default QFont,
    // so the checks that follow fail instead of crashing.
    static QFont ChildFont(QWidget* AWindow, const char* AName) {
        auto* child = AWindow->findChild<QWidget*>(QString::fromLatin1(AName));
        return child ? child->font() : QFont();
    }

private:
    // Captured when the fixture is constructed, before the test body changes anything.
    QFont FSavedFont = QApplication::font();
    QPalette FSavedPalette = QApplication::palette();
};

class ThemedWindowTest : public ThemeTest, public ::testing::WithParamInterface<TWindowKind> {};

// The size is given in pixels, not points.
QFont PixelFont(int APixelSize) {
    QFont font(kNewFamily);
    font.setPixelSize(APixelSize);
    return font;
}

TEST_P(ThemedWindowTest, ShownWindowTakesClampedApplicationFont) {
    struct Case {
        QFont ApplicationFont;
        int WindowSize;
    };
    // Application sizes above 9 points come down to 9 and those below 8 go up to 8; for example 12
    // gives 9 and 6 gives 8.
    const Case cases[] = {
        {Font(kNewFamily, 12), 9},
        {Font(kNewFamily, 10), 9},
        {Font(kNewFamily, 9), 9},
        {Font(kNewFamily, 8), 8},
        {Font(kNewFamily, 7), 8},
        {Font(kNewFamily, 6), 8},
        // Sized in pixels: 16 pixels are 12 points on the 96-dpi test screen, 8 pixels 6.
        {PixelFont(16), 9},
        {PixelFont(8), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ApplicationFont.toString().toStdString());
        SetApplicationFont(c.ApplicationFont);
        // Each case gets a new window, created after the font change, so it starts from the new
        // application font.
        const auto window = GetParam().Make();
        window->show();
        EXPECT_EQ(window->font().family(), kNewFamily);
        EXPECT_EQ(window->font().pointSize(), c.WindowSize);
    }
}

TEST_P(ThemedWindowTest, ChildrenOfTheWindowFamilyKeepTheirOffset) {
    struct Case {
        QString ApplicationFamily;
        QString CarriedFamily;
    };
    for (const Case& c : {Case{kFamily, kFamily}, Case{kNewFamily, kNewFamily}}) {
        SCOPED_TRACE(c.ApplicationFamily.toStdString());
        SetApplicationFont(Font(c.ApplicationFamily, 9));
        const auto window = GetParam().Make();
        window->show();

        // The application's 9 points lie inside the range, so the window takes 9.
        EXPECT_EQ(window->font().pointSize(), 9);
        const QFont same = ChildFont(window.get(), "lblSame");
        EXPECT_EQ(same.family(), c.CarriedFamily);
        // lblSame was 12 points against the window's 8. The window now has 9, so the label rises
        // one point to 13 and keeps its four-point offset.
        EXPECT_EQ(same.pointSize(), 13);
        struct Carried {
            const char* Name;
            int PointSize;
        };
        // The same one-point rise applies to each of these: size-only 12 becomes 13, the 10-point
        // panel becomes 11, and its nested size-only 11 becomes 12, all in the carried family.
        for (const Carried carried :
             {Carried{"lblSizeOnly", 13}, Carried{"pnlPanel", 11}, Carried{"lblNested", 12}}) {
            const QFont font = ChildFont(window.get(), carried.Name);
            EXPECT_EQ(font.family(), c.CarriedFamily) << carried.Name;
            EXPECT_EQ(font.pointSize(), carried.PointSize) << carried.Name;
        }
        // A label with no font of its own inherits the window's family at 9 points.
        const QFont plain = ChildFont(window.get(), "lblPlain");
        EXPECT_EQ(plain.family(), c.ApplicationFamily);
        EXPECT_EQ(plain.pointSize(), 9);
        // The pixel-sized label keeps its 24 pixels and takes only the family.
        const QFont pixels = ChildFont(window.get(), "lblPixels");
        EXPECT_EQ(pixels.family(), c.CarriedFamily);
        EXPECT_EQ(pixels.pixelSize(), 24);
        // A child in another family keeps both its family and its 12 points.
        const QFont other = ChildFont(window.get(), "lblOther");
        EXPECT_EQ(other.family(), kOtherFamily);
        EXPECT_EQ(other.pointSize(), 12);

        // Once applied, the rule changes nothing more.
        TKdvTheme::ApplySystemFont(window.get());
        // Applying the rule a second time must not add another point.
        EXPECT_EQ(ChildFont(window.get(), "lblSame").pointSize(), 13);
        EXPECT_EQ(ChildFont(window.get(), "lblNested").pointSize(), 12);
    }
}

TEST_P(ThemedWindowTest, ApplicationFontChangeAppliesTheRuleAgain) {
    SetApplicationFont(Font(kFamily, 12));
    const auto window = GetParam().Make();
    window->show();
    // 12 points are brought down to 9, and lblSame rises to 13.
    ASSERT_EQ(window->font().pointSize(), 9);
    ASSERT_EQ(ChildFont(window.get(), "lblSame").pointSize(), 13);

    SetApplicationFont(Font(kFamily, 6));
    // 6 points are brought up to 8, the window's built size, so children return to their built
    // sizes: lblSame 12, lblNested 11, and lblOther stays as it was.
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(ChildFont(window.get(), "lblSame").pointSize(), 12);
    EXPECT_EQ(ChildFont(window.get(), "lblNested").pointSize(), 11);
    EXPECT_EQ(ChildFont(window.get(), "lblOther").pointSize(), 12);

    // A new family reaches the window and the children that were in the old one.
    SetApplicationFont(Font(kNewFamily, 10));
    EXPECT_EQ(window->font().family(), kNewFamily);
    EXPECT_EQ(window->font().pointSize(), 9);
    const QFont same = ChildFont(window.get(), "lblSame");
    EXPECT_EQ(same.family(), kNewFamily);
    EXPECT_EQ(same.pointSize(), 13);
    const QFont nested = ChildFont(window.get(), "lblNested");
    EXPECT_EQ(nested.family(), kNewFamily);
    EXPECT_EQ(nested.pointSize(), 12);
    EXPECT_EQ(ChildFont(window.get(), "lblOther").family(), kOtherFamily);
}

// The name generator gives each instance its kind as suffix, for example
// Kinds/ThemedWindowTest.ShownWindowTakesClampedApplicationFont/Dialog.
INSTANTIATE_TEST_SUITE_P(Kinds, ThemedWindowTest, ::testing::ValuesIn(kWindowKinds),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(ThemeTest, ScaleChildFontsLeavesOtherWindowsAlone) {
    QWidget window;
    auto* label = new QLabel(&window);
    label->setFont(Font(kFamily, 12));
    QDialog child(&window);
    auto* childLabel = new QLabel(&child);
    childLabel->setFont(Font(kFamily, 12));

    // Going from 8 points to 9 in a new family, the label in the old family becomes 13 points in
    // the new one.
    TKdvTheme::ScaleChildFonts(&window, Font(kFamily, 8), Font(kNewFamily, 9));
    EXPECT_EQ(label->font().family(), kNewFamily);
    EXPECT_EQ(label->font().pointSize(), 13);
    // The dialog is a window of its own, so its label keeps the old family and 12 points.
    EXPECT_EQ(childLabel->font().family(), kFamily);
    EXPECT_EQ(childLabel->font().pointSize(), 12);
}

TEST_F(ThemeTest, ShrunkChildFontKeepsAtLeastOnePoint) {
    QWidget window;
    auto* label = new QLabel(&window);
    label->setFont(Font(kFamily, 4));
    // 4 + (9 - 20) would be -7 points; the size is held at 1 point instead.
    TKdvTheme::ScaleChildFonts(&window, Font(kFamily, 20), Font(kFamily, 9));
    EXPECT_EQ(label->font().pointSize(), 1);
}

// The application palette stands for the system's: a dark one, so that a replaced white shows.
const QColor kSystemBase(0x30, 0x30, 0x38);

// Copies the current application palette and changes only Base, so the other roles stay as the
// application has them.
QPalette WithBase(const QColor& AColor) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, AColor);
    return palette;
}

TEST_F(ThemeTest, WhiteCalendarBackgroundTakesTheSystemBase) {
    SetApplicationPalette(WithBase(kSystemBase));
    struct Case {
        const char* Name;
        QColor Base;
        QColor Shown;
    };
    // Only exact white is replaced; the near white 254,255,255, the light yellow and the blue are
    // all kept.
    const Case cases[] = {
        {"calWhite", Qt::white, kSystemBase},
        {"calNearWhite", QColor(254, 255, 255), QColor(254, 255, 255)},
        {"calYellow", QColor(255, 255, 224), QColor(255, 255, 224)},
        {"calBlue", QColor(0x2F, 0x60, 0xBB), QColor(0x2F, 0x60, 0xBB)},
    };
    TKdvThemeForm window;
    for (const Case& c : cases) {
        auto* calendar = new QCalendarWidget(&window);
        calendar->setObjectName(QString::fromLatin1(c.Name));
        // Each calendar gets a palette of its own with the case's base colour.
        calendar->setPalette(WithBase(c.Base));
    }
    auto* picker = new QDateEdit(&window);
    picker->setCalendarPopup(true);
    // A date edit's popup calendar that is white must also take the system base.
    picker->calendarWidget()->setPalette(WithBase(Qt::white));
    auto* pickerWithoutPopup = new QDateEdit(&window);
    // This edit has no popup, and its own white base must stay.
    pickerWithoutPopup->setPalette(WithBase(Qt::white));
    window.show();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto* calendar = window.findChild<QCalendarWidget*>(QString::fromLatin1(c.Name));
        // All three colour groups are checked, so the replacement has to cover active, inactive
        // and disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(calendar->palette().color(group, QPalette::Base), c.Shown);
    }
    EXPECT_EQ(picker->calendarWidget()->palette().color(QPalette::Base), kSystemBase);
    // The edit box itself is no calendar.
    EXPECT_EQ(pickerWithoutPopup->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(ThemeTest, CalendarWithoutAPaletteOfItsOwnKeepsFollowingTheSystem) {
    SetApplicationPalette(WithBase(Qt::white));
    TKdvThemeForm window;
    auto* calendar = new QCalendarWidget(&window);
    window.show();
    // The form must not give such a calendar a palette of its own; with WA_SetPalette unset it
    // goes on inheriting.
    EXPECT_FALSE(calendar->testAttribute(Qt::WA_SetPalette));

    SetApplicationPalette(WithBase(kSystemBase));
    // The later application palette therefore reaches the calendar directly.
    EXPECT_EQ(calendar->palette().color(QPalette::Base), kSystemBase);
}

} // namespace
