#pragma once

#include <cstdint>

// The entry points a report library exports, shared by the program and the libraries so that
// both sides agree on every signature. Text is UTF-8, a window is a QWidget* passed as void*,
// and results go into buffers the caller owns.
extern "C" {
// "Initialize": the window the library's own windows belong to (may be null).
typedef void (*TReportInitialize)(void* AOwnerWindow);
// "Uninitialize", "FreePreviewer", "ResetPreview".
typedef void (*TReportProcedure)();
// "PreviewReport", "PrintReport", "DesignReport", "SetLabels".
typedef void (*TReportCall)(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                            void* AParams);
// "PreviewReport2".
typedef void (*TReportPreview2)(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                void* AParams, bool AUsePreviewer);
// "PreviewReport3": the library clears *AWasPrinted when the user did not print.
typedef void (*TReportPreview3)(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                void* AParams, bool AUsePreviewer, bool* AWasPrinted);
// "SaveReportToPDF".
typedef void (*TReportSaveToPDF)(const char* AFileName, const char* AReportNumber,
                                 const char* AUserName, bool AIsCopy, void* AParams);
// "SetReportID".
typedef void (*TReportSetReportID)(const char* AReportID);
// "CreatePreviewer": a widget (QWidget*) that previews inside a host window.
typedef void* (*TReportCreatePreviewer)();
// "GetParamCount".
typedef int32_t (*TReportGetParamCount)();
// "GetParamNames": ACount buffers of ACapacity + 1 bytes, each given a zero-terminated name.
typedef void (*TReportGetParamNames)(char** ANames, int32_t ACount, int32_t ACapacity);
// "GetParamValue": a buffer of ACapacity + 1 UTF-16 units given a zero-terminated value.
typedef void (*TReportGetParamValue)(const char* AName, char16_t* AValue, int32_t ACapacity);
// "SetParamValue".
typedef void (*TReportSetParamValue)(const char* AName, const char* AValue);
}

// The buffer sizes of the parameter entry points, and the most names the program reads.
constexpr int32_t ReportParamNameCapacity = 25;
constexpr int32_t ReportParamValueCapacity = 255;
constexpr int32_t ReportMaxParamNames = 50;
