#include "KdvThemeForm.h"

TKdvThemeForm::TKdvThemeForm(QWidget* AParent) : QDialog(AParent) {}

TKdvMainThemeForm::TKdvMainThemeForm(QWidget* AParent) : QMainWindow(AParent) {}

TKdvStartupForm::TKdvStartupForm(QWidget* AParent) : TKdvThemeForm(AParent) {}
