#pragma once

#include "KdvThemeForm.h"

class TdtmImpDataMapping;

// "Advanced Configuration": the import configuration's tables edited directly.
class TAdvancedConfigForm : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TAdvancedConfigForm(QWidget* AParent = nullptr);

    void SetMappingModule(TdtmImpDataMapping* AValue) { FMappingModule = AValue; }

private:
    TdtmImpDataMapping* FMappingModule = nullptr;
};
