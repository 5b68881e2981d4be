#pragma once

#include <QString>
#include <functional>

class QWidget;

// The entry points every report library exports (Initialize, Uninitialize, PreviewReport,
// PreviewReport2, PrintReport, SaveReportToPDF, CreatePreviewer, FreePreviewer, ResetPreview)
// are defined once here; each library says what its reports do by defining ReportLibrary().
struct TReportLibrary {
    // Each takes the report number, the user's name and whether a copy is printed; SaveToPdf
    // takes the file first. Failures are told to the user by the entry points.
    std::function<void(const QString&, const QString&, bool)> Preview;
    std::function<void(const QString&, const QString&, bool)> Print;
    std::function<void(const QString&, const QString&, const QString&, bool)> SaveToPdf;
    // What the library keeps between reports, dropped at Uninitialize.
    std::function<void()> Release;
};
const TReportLibrary& ReportLibrary();

// The window the library's windows belong to (Initialize's owner); null before.
QWidget* ReportOwner();
