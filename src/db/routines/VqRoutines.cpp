#include "VqRoutines.h"

void InstallServerRoutines() {
    static const bool installed = [] {
        RegisterPasswordRoutines();
        RegisterLoginRoutines();
        RegisterNumberingRoutines();
        return true;
    }();
    Q_UNUSED(installed);
}
