#include "VqSchema.h"

QList<TVqTableDecl> ConfigTables() {
    return {};
}
