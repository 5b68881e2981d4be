#include "fmAdvancedConfig.h"

TAdvancedConfigForm::TAdvancedConfigForm(QWidget* AParent) : TKdvThemeForm(AParent) {
    setWindowTitle(QStringLiteral("Advanced Configuration"));
}
