#include "VqSchema.h"

QList<TVqTableDecl> RecordsTables() {
    return {
        // A person of the master name index; tickets copy the customer from here.
        {"MNI",
         {Text("ORSKID", 15), Text("LNAME", 20), Text("FNAME", 15), Text("MNAME", 15),
          Text("TITLE", 5), DateTime("DOB"), Text("RACE", 1), Text("SEX", 1), YesNo("I_REGSXPR"),
          NotNull(Key("UniqueKey"))},
         {"UniqueKey"},
         {SearchIndex("ORSKID"), SearchIndex("LNAME"), SoundexIndex("LNAME"), SearchIndex("FNAME"),
          // An import looks a person up by the whole name.
          Index("LNAME, FNAME")}},
        // A business of the master business index; pawn shops are registered from here. The
        // address and phone came later and stay last, where an upgraded site has them too.
        {"MBI",
         {Text("ORSKBID", 15), Text("BUSINESS", 30), NotNull(Key("UniqueKey")), Text("ADDRESS", 40),
          Text("CITY", 25), Text("STATE", 2), Text("ZIP", 10), Text("PHONE", 15)},
         {"UniqueKey"},
         {SearchIndex("ORSKBID"), SearchIndex("BUSINESS"), SoundexIndex("BUSINESS"),
          SearchIndex("CITY")}},
        // An offense report, printed from a hit by its number.
        {"OFFENSE",
         {NotNull(Key("UNIQUEKEY")), Text("REPORTNO", 15), Text("AGENCY", 4),
          DateTime("REPORTDATE"), Text("REPORTTIME", 5), DateTime("OCCURDATE"),
          Text("OCCURTIME", 5), Memo("NARRATIVE")},
         {"UNIQUEKEY"},
         {Index("REPORTNO"), Index("REPORTDATE")}},
        // A stolen-property item of an offense report; hits point to it by its key. The item
        // columns match PAWN_PRP's so that pawned and stolen items compare alike.
        {"OFFPROP",
         {NotNull(Key("UNIQUEKEY")), Text("REPORTNO", 15), Text("DESCRIPT", 40), Text("SERNO", 20),
          Text("OAN", 20), Text("BRAND", 40), Text("MODELNO", 20), Float("VALUE")},
         {"UNIQUEKEY"},
         {Index("REPORTNO"), SearchIndex("SERNO"), SearchIndex("OAN")}},
        // A warrant (arrest) type, offered as system code by the import's code translations.
        {"CFGARRTYPE",
         {Text("ARRESTTYPE", 10), Text("LONGDESCRIPTION", 60), Integer("GROUPID"),
          NotNull(Key("UNIQUEKEY"))},
         {"UNIQUEKEY"},
         {Index("GROUPID")}},
    };
}
