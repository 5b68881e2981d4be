#include "VqRoutines.h"

void InstallServerRoutines() {
    static const bool installed = [] {
        RegisterPasswordRoutines();
        return true;
    }();
    Q_UNUSED(installed);
}
