#include "VqSchema.h"

namespace {
// The ticket list's order: ticket number, then the grid sorter's secondary fields.
const char* const TicketListKeys = "PAWNTICKNO, TRANSDATE, TRANSTIME, UNIQUEKEY";
const char* const CustomerKeys = "FNAME, MNAME, PAWNTICKNO, TRANSDATE, TRANSTIME, UNIQUEKEY";
} // namespace

QList<TVqTableDecl> PawnTables() {
    return {
        // A pawn ticket: the shop's transaction with one customer.
        {"PAWN_FRM",
         {Text("PAWNTICKNO", 15), Text("BORSKBID", 15), Text("BBUSINESS", 30),
          Text("CONTROLNO", 15), DateTime("TRANSDATE"), Text("TRANSTIME", 5), Text("TRANSTYPE", 10),
          Text("ORSKID", 15), Text("LNAME", 20), Text("FNAME", 15), Text("MNAME", 15),
          Text("TITLE", 5), DateTime("DOB"), Text("RACE", 1), Text("SEX", 1), DateTime("ENTERD"),
          Text("ENTERT", 5), Text("ENTERBY", 10), NotNull(Key("UNIQUEKEY"))},
         {"UNIQUEKEY"},
         // The searches of the ticket list find their first thousand tickets in ticket-number
         // order from these indexes alone, reading the table only for the tickets shown. The
         // ticket-number index also carries the names searched most, so that a search matching
         // many tickets walks it in order and stops at the thousandth instead of sorting them all.
         {UniqueIndex("PAWNTICKNO"),
          Covering(SearchIndex("PAWNTICKNO"),
                   "TRANSDATE, TRANSTIME, UNIQUEKEY, LNAME, FNAME, BBUSINESS"),
          // A customer is mostly searched by last name with the first and middle names.
          Covering(SearchIndex("LNAME"), CustomerKeys),
          // Persons of one soundex code come in ticket-number order.
          Covering(SoundexIndex("LNAME"),
                   "PAWNTICKNO, TRANSDATE, TRANSTIME, UNIQUEKEY, FNAME, MNAME"),
          Covering(SearchIndex("FNAME"), TicketListKeys),
          Covering(SearchIndex("BBUSINESS"), TicketListKeys), SearchIndex("BORSKBID"),
          Covering(SearchIndex("CONTROLNO"), TicketListKeys), SearchIndex("ORSKID"),
          Covering(Index("TRANSDATE"), "PAWNTICKNO, TRANSTIME, UNIQUEKEY"), Index("DOB"),
          // An import finds its ticket by shop, shop ticket number and day.
          Index("BORSKBID, CONTROLNO, TRANSDATE")}},
        // The property items of a ticket.
        {"PAWN_PRP",
         {Text("PAWNTICKNO", 15), DateTime("TRANSDATE"), Text("TRANSTIME", 5),
          Text("CODE", 2),        Text("UCRSTATUS", 1),  Text("ARTICLE", 25),
          Text("DESCRIPT", 40),   Text("SERNO", 20),     Text("OAN", 20),
          Text("MODELNO", 20),    Text("BRAND", 40),     Float("VALUE"),
          Text("NCICTYPE", 1),    Text("NCICCODE", 10),  Integer("VALRECOVER"),
          DateTime("RECOVERED"),  Float("PRICE"),        NotNull(Key("UNIQUEKEY")),
          YesNo("HOLDFLAG"),      Key("FK_PropertyType")},
         {"UNIQUEKEY"},
         {SearchIndex("PAWNTICKNO"), SearchIndex("DESCRIPT"), SearchIndex("SERNO"),
          SearchIndex("OAN"), SearchIndex("BRAND"), SearchIndex("MODELNO"),
          Index("CODE, TRANSDATE"), Index("FK_PropertyType")}},
        // A pawned item matched to reported stolen property.
        {"PAWN_HIT",
         {NotNull(Key("UNIQUEKEY")), Text("PAWNREPNO", 15), Key("PROPERTYKEY"),
          Text("REPORTNO", 15), Key("OFFPROPKEY"), DateTime("DATE"), Text("TIME", 5),
          Text("DESCRIPT", 150), Memo("HITTEXT"), Integer("HITSTATUS"), Text("ARCHIVE", 1)},
         {"UNIQUEKEY"},
         {Index("PAWNREPNO, HITSTATUS"), Index("PROPERTYKEY"), Index("DATE, TIME")}},
        // The last ticket each user entered, to pre-fill the next one.
        {"PAWN_USR",
         {Text("USERNAME", 30), NotNull(Key("UNIQUEKEY")), Text("BORSKBID", 15),
          Text("BBUSINESS", 30), Text("CONTROLNO", 15), DateTime("TRANSDATE"), Text("TRANSTIME", 5),
          Text("TRANSTYPE", 10)},
         {"UNIQUEKEY"},
         {UniqueIndex("USERNAME")}},
        // Events of the pawn module (the purge writes here).
        {"ErrorPwn",
         {DateTime("Date"), Text("time", 5), Text("user", 30), Text("errortype", 30),
          Memo("errormess"), NotNull(Key("uniquekey"))},
         {"uniquekey"},
         {Index("Date")}},
    };
}

QList<TVqViewDecl> SiteViews() {
    return {
        // Gun items more than 60 days old that nobody chose to retain.
        {"vwvq_PurgablePawnRecords",
         "SELECT f.LName, f.FName, f.MName, f.DOB, f.Race, f.Sex, p.Article, p.Descript, "
         "p.Brand, p.ModelNo, p.UniqueKey, p.PawnTickNo\n"
         "FROM PAWN_PRP p\n"
         "JOIN PAWN_FRM f ON f.PAWNTICKNO = p.PAWNTICKNO\n"
         "WHERE p.CODE = 'G' AND p.TRANSDATE < {DaysAgo:60}\n"
         "  AND (p.HOLDFLAG IS NULL OR p.HOLDFLAG <> 1)"},
        // The area names of the dispatch geography.
        {"vwvq_CfgGeoAreaNames",
         "SELECT GEO_PRIMARY_NAME, GEO_LAW_SUB1_NAME, GEO_LAW_SUB2_NAME, GEO_LAW_SUB3_NAME, "
         "GEO_FIRE_SUB1_NAME, GEO_FIRE_SUB2_NAME, GEO_FIRE_SUB3_NAME, GEO_EMS_SUB1_NAME, "
         "GEO_EMS_SUB2_NAME, GEO_EMS_SUB3_NAME, GEO_PRIMARY_SHORT, GEO_LAW_SUB1_SHORT, "
         "GEO_LAW_SUB2_SHORT\n"
         "FROM CADGEOAREANAMES"},
    };
}
