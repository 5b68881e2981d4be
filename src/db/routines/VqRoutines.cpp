/*
 * Registers each group of server routines with the registry exactly once per process, however
 * often it is called.
 */
#include "VqRoutines.h"

void InstallServerRoutines() {
    // The function-local static runs the lambda only on the first call, so later calls register
    // nothing twice; groups are registered in the order written.
    static const bool installed = [] {
        RegisterPasswordRoutines();
        RegisterLoginRoutines();
        RegisterNumberingRoutines();
        RegisterImportRoutines();
        return true;
    }();
    Q_UNUSED(installed);
}
