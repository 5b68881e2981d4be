#include "VqSchema.h"

QList<TVqTableDecl> AttachmentTables() {
    return {
        // A file attached to a pawn ticket, its bytes kept in the row.
        {"PawnAttachments",
         {NotNull(Key("UniqueKey")), Text("PAWNTICKNO", 15), Text("Description", 50),
          Text("FileName", 75), DateTime("DateAdded"), Memo("Comments"), Key("AddedByFKey"),
          Blob("Attachment")},
         {"UniqueKey"},
         {Index("PAWNTICKNO")}},
    };
}
