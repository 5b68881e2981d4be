#include "VqSchema.h"

QList<TVqTableDecl> AccessTables() {
    return {};
}
