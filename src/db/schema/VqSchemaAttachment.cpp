#include "VqSchema.h"

QList<TVqTableDecl> AttachmentTables() {
    return {};
}
