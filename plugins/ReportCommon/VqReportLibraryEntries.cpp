#include "VqReportLibraryEntries.h"

#include "VqErrors.h"
#include "VqPrompts.h"
#include "VqReportLibrary.h"

#include <QPointer>
#include <QWidget>
#include <type_traits>

namespace {
QPointer<QWidget> Owner;

// Nothing leaves a library as an exception: the user is told here.
void Reported(const std::function<void()>& AStep) {
    try {
        AStep();
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
    } catch (const std::exception& e) {
        Prompts().error(QString::fromUtf8(e.what()));
    }
}

void ShowPreview(const char* AReportNumber, const char* AUserName, bool AIsCopy) {
    Reported([&] {
        ReportLibrary().Preview(QString::fromUtf8(AReportNumber), QString::fromUtf8(AUserName),
                                AIsCopy);
    });
}
} // namespace

QWidget* ReportOwner() {
    return Owner;
}

#define REPORT_EXPORT extern "C" Q_DECL_EXPORT

REPORT_EXPORT void Initialize(void* AOwnerWindow) {
    Owner = static_cast<QWidget*>(AOwnerWindow);
}

REPORT_EXPORT void Uninitialize() {
    ReportLibrary().Release();
    Owner = nullptr;
}

// The reports have no parameters, so the parameter object is not looked at.
REPORT_EXPORT void PreviewReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                 void*) {
    ShowPreview(AReportNumber, AUserName, AIsCopy);
}

// There is one previewer, so the choice of previewer changes nothing.
REPORT_EXPORT void PreviewReport2(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                                  void*, bool) {
    ShowPreview(AReportNumber, AUserName, AIsCopy);
}

REPORT_EXPORT void PrintReport(const char* AReportNumber, const char* AUserName, bool AIsCopy,
                               void*) {
    Reported([&] {
        ReportLibrary().Print(QString::fromUtf8(AReportNumber), QString::fromUtf8(AUserName),
                              AIsCopy);
    });
}

REPORT_EXPORT void SaveReportToPDF(const char* AFileName, const char* AReportNumber,
                                   const char* AUserName, bool AIsCopy, void*) {
    Reported([&] {
        ReportLibrary().SaveToPdf(QString::fromUtf8(AFileName), QString::fromUtf8(AReportNumber),
                                  QString::fromUtf8(AUserName), AIsCopy);
    });
}

// The reports have no previewer to place in a host window.
REPORT_EXPORT void* CreatePreviewer() {
    return nullptr;
}

REPORT_EXPORT void FreePreviewer() {}

REPORT_EXPORT void ResetPreview() {}

// The exports keep the signatures the program calls them with.
static_assert(std::is_same_v<decltype(&Initialize), TReportInitialize>);
static_assert(std::is_same_v<decltype(&Uninitialize), TReportProcedure>);
static_assert(std::is_same_v<decltype(&PreviewReport), TReportCall>);
static_assert(std::is_same_v<decltype(&PreviewReport2), TReportPreview2>);
static_assert(std::is_same_v<decltype(&PrintReport), TReportCall>);
static_assert(std::is_same_v<decltype(&SaveReportToPDF), TReportSaveToPDF>);
static_assert(std::is_same_v<decltype(&CreatePreviewer), TReportCreatePreviewer>);
static_assert(std::is_same_v<decltype(&FreePreviewer), TReportProcedure>);
static_assert(std::is_same_v<decltype(&ResetPreview), TReportProcedure>);
