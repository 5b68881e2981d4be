// The name-index link library: shows and corrects a person of the site's name index, or finds
// or adds one, for the programs that link their records to persons.
#include "VqIndexDescription.h"
#include "VqIndexLink.h"
#include "VqIndexLinkLibrary.h"

#include <QtGlobal>
#include <type_traits>

namespace {
using K = TIndexFieldKind;

const TIndexDescription PersonIndex{
    "MNI",
    "ORSKID",
    "MNI",
    "LNAME",
    "Person",
    "LNAME, FNAME, MNAME, DOB",
    {{"ORSKID", "MNI Number", K::Text, 15, true},
     {"LNAME", "Last Name", K::Text, 20, true},
     {"FNAME", "First Name", K::Text, 15, true},
     {"MNAME", "Middle Name", K::Text, 15, true},
     {"TITLE", "Title", K::Text, 5, false},
     {"DOB", "Date of Birth", K::Date, 10, true},
     {"RACE", "Race", K::Text, 1, true},
     {"SEX", "Sex", K::Text, 1, true},
     {"I_REGSXPR", "Registered Sexual Predator", K::Flag, 0, false}},
    {{"LNAME", TIndexMatch::Name}, {"FNAME", TIndexMatch::Name}, {"DOB", TIndexMatch::Day}}};
} // namespace

extern "C" {
// The index keeps no record of who looked or from where, so the user and module names are not
// used.
Q_DECL_EXPORT void MasterNameIndex_Linked(const char* AMniNo, const char* /*AUserName*/,
                                          const char* /*AModuleName*/, char* AResult) {
    RunIndexLink(AResult, [AMniNo] { return LinkIndexEntry(PersonIndex, LinkText(AMniNo)); });
}
}

static_assert(std::is_same_v<decltype(&MasterNameIndex_Linked), TMasterNameIndex_Linked>);
