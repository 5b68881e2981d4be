#include "VqSchema.h"

QList<TVqTableDecl> RecordsTables() {
    return {};
}
