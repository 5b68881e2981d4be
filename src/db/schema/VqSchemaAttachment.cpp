#include "VqSchema.h"

QList<TVqTableDecl> AttachmentTables() {
    return {
        // A file attached to a pawn ticket: its bytes, streamed in chunks, and their count.
        {"PawnAttachments",
         {NotNull(Key("UniqueKey")), Text("PAWNTICKNO", 15), Text("Description", 50),
          Text("FileName", 75), DateTime("DateAdded"), Memo("Comments"), Key("AddedByFKey"),
          LargeObject("Attachment"), BigInt("AttachmentSize")},
         {"UniqueKey"},
         {Index("PAWNTICKNO")}},
    };
}
