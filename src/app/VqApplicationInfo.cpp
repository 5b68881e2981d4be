/*
 * Holds one TVqApplicationInfo for the process, created on first call.
 */
#include "VqApplicationInfo.h"

TVqApplicationInfo& VqApplicationInfo() {
    static TVqApplicationInfo info;
    return info;
}
