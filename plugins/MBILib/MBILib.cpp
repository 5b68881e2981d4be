// The business-index link library: shows and corrects a business of the site's business index,
// or finds or adds one, for the programs that link their records to businesses.
#include "VqIndexDescription.h"
#include "VqIndexLink.h"
#include "VqIndexLinkLibrary.h"

#include <QHash>
#include <QVariant>
#include <QtGlobal>
#include <iterator>
#include <type_traits>

namespace {
using K = TIndexFieldKind;

const TIndexDescription BusinessIndex{
    "MBI",
    "ORSKBID",
    "MBI",
    "BUSINESS",
    "Business",
    "BUSINESS, CITY",
    {{"ORSKBID", "MBI Number", K::Text, 15, true},
     {"BUSINESS", "Business Name", K::Text, 30, true},
     {"ADDRESS", "Address", K::Text, 40, true},
     {"CITY", "City", K::Text, 25, true},
     {"STATE", "State", K::Text, 2, true},
     {"ZIP", "Zip", K::Text, 10, false},
     {"PHONE", "Phone", K::Text, 15, true}},
    {{"BUSINESS", TIndexMatch::Name}, {"CITY", TIndexMatch::Prefix}}};

// The columns that MasterBusinessLink's details go to, by their place among the details.
const struct {
    const char* Column;
    int Detail;
} LinkedDetails[] = {{"BUSINESS", BusinessDetailName}, {"ADDRESS", BusinessDetailAddress},
                     {"CITY", BusinessDetailCity},     {"STATE", BusinessDetailState},
                     {"ZIP", BusinessDetailZip},       {"PHONE", BusinessDetailPhone}};
} // namespace

// The index keeps no record of who looked or from where, so the user and module names are not
// used.
extern "C" {
Q_DECL_EXPORT void MasterBusinessIndex_Linked(const char* AMbiNo, const char* /*AUserName*/,
                                              const char* /*AModuleName*/, char* AResult) {
    RunIndexLink(AResult, [AMbiNo] { return LinkIndexEntry(BusinessIndex, LinkText(AMbiNo)); });
}

// The finder starts from the business's name and city; a business added from there takes its
// address and phone from the details too. The details that the index has no column for are
// not used.
Q_DECL_EXPORT void MasterBusinessLink(
    const char* /*AUserName*/, const char* /*AModuleName*/, const char* /*AMbiNo*/,
    const char* ABusiness, const char* ADetail1, const char* ADetail2, const char* ADetail3,
    const char* ADetail4, const char* ADetail5, const char* ADetail6, const char* ADetail7,
    const char* ADetail8, const char* ADetail9, const char* ADetail10, const char* ADetail11,
    const char* ADetail12, const char* ADetail13, const char* AMbiNoAgain, const char* ADetail14,
    const char* ADetail15, const char* ADetail16, char* AResult) {
    const char* const details[] = {ABusiness, ADetail1,  ADetail2,  ADetail3,  ADetail4,
                                   ADetail5,  ADetail6,  ADetail7,  ADetail8,  ADetail9,
                                   ADetail10, ADetail11, ADetail12, ADetail13, AMbiNoAgain,
                                   ADetail14, ADetail15, ADetail16};
    static_assert(std::size(details) == BusinessLinkDetailCount);
    RunIndexLink(AResult, [&details] {
        QHash<QString, QVariant> values;
        for (const auto& linked : LinkedDetails)
            values.insert(QLatin1String(linked.Column), LinkText(details[linked.Detail]));
        return FindIndexEntry(BusinessIndex, values);
    });
}
}

static_assert(std::is_same_v<decltype(&MasterBusinessIndex_Linked), TMasterBusinessIndex_Linked>);
static_assert(std::is_same_v<decltype(&MasterBusinessLink), TMasterBusinessLink>);
