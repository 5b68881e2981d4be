// A report library for tests: every entry point appends one line with its arguments to the file
// named by REPORT_CALL_LOG ("Name|arg|arg..."; Booleans as 0/1, pointers as numbers), so a test
// sees what the program passed even after the library is gone. Built without Initialize
// (RECORDING_WITHOUT_INITIALIZE) and with the required entry points only
// (RECORDING_REQUIRED_ONLY). Plain C++ only, so that unloading really unmaps it.
#include "VqReportLibrary.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define REPORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void Record(const char* AFormat, ...) {
    const char* file = std::getenv("REPORT_CALL_LOG");
    if (!file)
        return;
    FILE* log = std::fopen(file, "a");
    if (!log)
        return;
    va_list args;
    va_start(args, AFormat);
    std::vfprintf(log, AFormat, args);
    va_end(args);
    std::fputc('\n', log);
    std::fclose(log);
}

unsigned long long Address(const void* APointer) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(APointer));
}

void RecordCall(const char* AName, const char* ANumber, const char* AUser, bool AIsCopy,
                void* AParams) {
    Record("%s|%s|%s|%d|%llu", AName, ANumber, AUser, AIsCopy, Address(AParams));
}
} // namespace

#ifndef RECORDING_WITHOUT_INITIALIZE
REPORT_EXPORT void Initialize(void* AOwnerWindow) {
    Record("Initialize|%llu", Address(AOwnerWindow));
}
#endif

REPORT_EXPORT void Uninitialize() {
    Record("Uninitialize");
}

REPORT_EXPORT void PreviewReport(const char* ANumber, const char* AUser, bool AIsCopy,
                                 void* AParams) {
    RecordCall("PreviewReport", ANumber, AUser, AIsCopy, AParams);
}

REPORT_EXPORT void PrintReport(const char* ANumber, const char* AUser, bool AIsCopy,
                               void* AParams) {
    RecordCall("PrintReport", ANumber, AUser, AIsCopy, AParams);
}

REPORT_EXPORT void* CreatePreviewer() {
    Record("CreatePreviewer");
    return nullptr;
}

REPORT_EXPORT void FreePreviewer() {
    Record("FreePreviewer");
}

REPORT_EXPORT void ResetPreview() {
    Record("ResetPreview");
}

#ifndef RECORDING_REQUIRED_ONLY
namespace {
// Names as the library knows them: an empty one, and one that fills its buffer exactly.
const char* const ParamNames[] = {"FromDate", "", "ABCDEFGHIJKLMNOPQRSTUVWXY", "Agency"};
constexpr int32_t ParamNameCount = sizeof(ParamNames) / sizeof(ParamNames[0]);

void CopyValue(const char16_t* AValue, char16_t* ABuffer, int32_t ACapacity) {
    int32_t i = 0;
    for (; i < ACapacity && AValue[i]; ++i)
        ABuffer[i] = AValue[i];
    ABuffer[i] = u'\0';
}
} // namespace

REPORT_EXPORT void PreviewReport2(const char* ANumber, const char* AUser, bool AIsCopy,
                                  void* AParams, bool AUsePreviewer) {
    Record("PreviewReport2|%s|%s|%d|%llu|%d", ANumber, AUser, AIsCopy, Address(AParams),
           AUsePreviewer);
}

// The user closed the preview without printing.
REPORT_EXPORT void PreviewReport3(const char* ANumber, const char* AUser, bool AIsCopy,
                                  void* AParams, bool AUsePreviewer, bool* AWasPrinted) {
    Record("PreviewReport3|%s|%s|%d|%llu|%d|%d", ANumber, AUser, AIsCopy, Address(AParams),
           AUsePreviewer, *AWasPrinted);
    *AWasPrinted = false;
}

REPORT_EXPORT void SaveReportToPDF(const char* AFileName, const char* ANumber, const char* AUser,
                                   bool AIsCopy, void* AParams) {
    Record("SaveReportToPDF|%s|%s|%s|%d|%llu", AFileName, ANumber, AUser, AIsCopy,
           Address(AParams));
}

REPORT_EXPORT void DesignReport(const char* ANumber, const char* AUser, bool AIsCopy,
                                void* AParams) {
    RecordCall("DesignReport", ANumber, AUser, AIsCopy, AParams);
}

REPORT_EXPORT void SetLabels(const char* ANumber, const char* AUser, bool AIsCopy, void* AParams) {
    RecordCall("SetLabels", ANumber, AUser, AIsCopy, AParams);
}

REPORT_EXPORT void SetReportID(const char* AReportID) {
    Record("SetReportID|%s", AReportID);
}

// REPORT_PARAM_COUNT claims another count, as a faulty library might.
REPORT_EXPORT int32_t GetParamCount() {
    Record("GetParamCount");
    const char* claimed = std::getenv("REPORT_PARAM_COUNT");
    return claimed ? std::atoi(claimed) : ParamNameCount;
}

REPORT_EXPORT void GetParamNames(char** ANames, int32_t ACount, int32_t ACapacity) {
    Record("GetParamNames|%d|%d", ACount, ACapacity);
    for (int32_t i = 0; i < ACount && i < ParamNameCount; ++i) {
        std::strncpy(ANames[i], ParamNames[i], ACapacity);
        ANames[i][ACapacity] = '\0';
    }
}

// "Agency" has a value beyond ASCII, "Cut" a zero inside, "Long" more than a buffer holds.
REPORT_EXPORT void GetParamValue(const char* AName, char16_t* AValue, int32_t ACapacity) {
    Record("GetParamValue|%s|%d", AName, ACapacity);
    static const char16_t Agency[] = u"Polic\u00eda \u2013 VPD";
    static const char16_t Cut[] = u"AB\0CD";
    char16_t Long[301] = {};
    for (int i = 0; i < 300; ++i)
        Long[i] = u'x';
    const char16_t* value = std::strcmp(AName, "Agency") == 0 ? Agency
                            : std::strcmp(AName, "Cut") == 0  ? Cut
                            : std::strcmp(AName, "Long") == 0 ? Long
                                                              : u"";
    CopyValue(value, AValue, ACapacity);
}

REPORT_EXPORT void SetParamValue(const char* AName, const char* AValue) {
    Record("SetParamValue|%s|%s", AName, AValue);
}
#endif
