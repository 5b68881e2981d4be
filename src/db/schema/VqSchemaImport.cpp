#include "VqSchema.h"

QList<TVqTableDecl> ImportTables() {
    return {};
}
