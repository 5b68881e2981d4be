#pragma once

// The entry points of the name-index and business-index link libraries, shared by the program
// that calls them and the libraries that implement them. Texts are zero-terminated UTF-8; a
// result is written into a caller-owned buffer of IndexLinkResultSize bytes as zero-terminated
// text (empty when nobody was chosen); a window handle is a QWidget* or nullptr.

// The bytes of a result buffer, the terminating zero included.
constexpr int IndexLinkResultSize = 25;

// The business details that MasterBusinessLink takes after the MBI number: the business name,
// thirteen further details (address, city, state, zip and phone first), the MBI number again
// and three further details.
constexpr int BusinessLinkDetailCount = 18;
constexpr int BusinessDetailName = 0;
constexpr int BusinessDetailAddress = 1;
constexpr int BusinessDetailCity = 2;
constexpr int BusinessDetailState = 3;
constexpr int BusinessDetailZip = 4;
constexpr int BusinessDetailPhone = 5;
constexpr int BusinessDetailMbiNo = 14;

extern "C" {
// The window that the library's windows belong to (modal to it).
using TSetAppHandle = void (*)(void* AHandle);
// Shows the person numbered AMniNo, or with an empty number finds or adds a person; the result
// is the person's number.
using TMasterNameIndex_Linked = void (*)(const char* AMniNo, const char* AUserName,
                                         const char* AModuleName, char* AResult);
// The same for a business of the business index.
using TMasterBusinessIndex_Linked = void (*)(const char* AMbiNo, const char* AUserName,
                                             const char* AModuleName, char* AResult);
// Finds or adds the business that the details describe; the result is its number.
using TMasterBusinessLink = void (*)(
    const char* AUserName, const char* AModuleName, const char* AMbiNo, const char* ABusiness,
    const char* ADetail1, const char* ADetail2, const char* ADetail3, const char* ADetail4,
    const char* ADetail5, const char* ADetail6, const char* ADetail7, const char* ADetail8,
    const char* ADetail9, const char* ADetail10, const char* ADetail11, const char* ADetail12,
    const char* ADetail13, const char* AMbiNoAgain, const char* ADetail14, const char* ADetail15,
    const char* ADetail16, char* AResult);
}
