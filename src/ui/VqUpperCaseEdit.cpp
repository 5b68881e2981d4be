#include "VqUpperCaseEdit.h"

#include <QValidator>

namespace {
// Accepts every text after putting it in capitals.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& AInput, int&) const override {
        AInput = AInput.toUpper();
        return Acceptable;
    }
};
} // namespace

void ForceUpperCase(QLineEdit* AEdit) {
    AEdit->setValidator(new TUpperCaseValidator(AEdit));
}
