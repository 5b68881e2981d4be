#pragma once

#include <QString>

// The file name a run-time library has on this platform: a configured "Name.dll" is
// "libName.so"; other names are kept. Only the file-name part of AName is used.
QString PlatformLibraryName(const QString& AName);

// Where the run-time library AName is found: the configuration file's library folder (LibPath)
// followed by the platform file name of AName. A library is never looked up in the current
// folder, where a planted file would run with the user's rights.
QString LibraryInLibPath(const QString& AName);

// What is said of a library AFile that lacks the export AName.
QString MissingEntryPointText(const char* AName, const QString& AFile);
