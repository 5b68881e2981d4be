#pragma once

#include "VqErrors.h"

#include <QHash>
#include <QString>

// A configuration file that cannot be found, read or understood. The message names the file.
class EVelqoraIniError : public EVqError {
public:
    using EVqError::EVqError;
};

// Read-only view of an INI file, loaded whole at construction.
//
// Section and key names match without regard to case, as the files are often edited by hand on
// other systems. Values are the text after the first "=", trimmed, taken literally: no quotes,
// escapes or trailing comments are interpreted, because connection strings contain ";" and "#".
// Lines whose first non-blank character is ";" or "#" are comments; other lines without "=" and
// keys before the first section are ignored. A section may appear more than once; its keys are
// merged. A missing file reads as empty so that the caller decides what is required.
class TVqIniFile {
public:
    TVqIniFile() = default;
    // Raises EVelqoraIniError when the file exists but cannot be read, is not UTF-8 text, or
    // repeats a key inside one section.
    explicit TVqIniFile(const QString& AFileName);

    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    // A decimal integer; a missing, empty or non-numeric value gives the default.
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    // An integer: 0 is false, any other integer true; anything else gives the default.
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;

private:
    struct TEntry {
        QString Value;
        int Line = 0; // where the key was written, for the duplicate-key message
    };
    // Case-folded section name -> case-folded key name -> entry.
    QHash<QString, QHash<QString, TEntry>> FSections;
};
