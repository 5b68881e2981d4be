#include "VqSchema.h"

QList<TVqTableDecl> AttachmentTables() {
    return {
        // A file attached to a pawn ticket: the count of its bytes, and the bytes, streamed in
        // chunks. The bytes come last: SQLite writes a zero-filled value in place only there.
        {"PawnAttachments",
         {NotNull(Key("UniqueKey")), Text("PAWNTICKNO", 15), Text("Description", 50),
          Text("FileName", 75), DateTime("DateAdded"), Memo("Comments"), Key("AddedByFKey"),
          BigInt("AttachmentSize"), LargeObject("Attachment")},
         {"UniqueKey"},
         {Index("PAWNTICKNO")}},
    };
}
