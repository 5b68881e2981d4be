// The business-index link library: shows and corrects a business of the site's business index,
// or finds or adds one, for the programs that link their records to businesses.
#include "VqIndexDescription.h"
#include "VqIndexLink.h"
#include "VqIndexLinkLibrary.h"

#include <QtGlobal>
#include <type_traits>

namespace {
using K = TIndexFieldKind;

const TIndexDescription BusinessIndex{"MBI",
                                      "ORSKBID",
                                      "MBI",
                                      "BUSINESS",
                                      "Business",
                                      "BUSINESS",
                                      {{"ORSKBID", "MBI Number", K::Text, 15, true},
                                       {"BUSINESS", "Business Name", K::Text, 30, true}},
                                      {{"BUSINESS", TIndexMatch::Name}}};
} // namespace

// The index keeps no record of who looked or from where, so the user and module names are not
// used.
extern "C" {
Q_DECL_EXPORT void SetAppHandle(void* AHandle) {
    SetIndexOwner(AHandle);
}

Q_DECL_EXPORT void MasterBusinessIndex_Linked(const char* AMbiNo, const char* /*AUserName*/,
                                              const char* /*AModuleName*/, char* AResult) {
    RunIndexLink(AResult, [AMbiNo] { return LinkIndexEntry(BusinessIndex, LinkText(AMbiNo)); });
}

// The business index holds a business's name only: the finder starts from the name, and the
// further details have no column to go to.
Q_DECL_EXPORT void MasterBusinessLink(const char* /*AUserName*/, const char* /*AModuleName*/,
                                      const char* /*AMbiNo*/, const char* ABusiness, const char*,
                                      const char*, const char*, const char*, const char*,
                                      const char*, const char*, const char*, const char*,
                                      const char*, const char*, const char*, const char*,
                                      const char* /*AMbiNoAgain*/, const char*, const char*,
                                      const char*, char* AResult) {
    RunIndexLink(AResult, [ABusiness] {
        return FindIndexEntry(BusinessIndex, {{QStringLiteral("BUSINESS"), LinkText(ABusiness)}});
    });
}
}

static_assert(std::is_same_v<decltype(&SetAppHandle), TSetAppHandle>);
static_assert(std::is_same_v<decltype(&MasterBusinessIndex_Linked), TMasterBusinessIndex_Linked>);
static_assert(std::is_same_v<decltype(&MasterBusinessLink), TMasterBusinessLink>);
