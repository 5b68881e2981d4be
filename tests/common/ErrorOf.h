#pragma once

#include "VqErrors.h"

#include <functional>

// The message of the EVqError AAction raises; empty when it raises none.
inline QString ErrorOf(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const EVqError& e) {
        return e.Message();
    }
    return QString();
}
