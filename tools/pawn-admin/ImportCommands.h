#pragma once

#include "VqErrors.h"

#include <QStringList>

// "pawn-admin import ...":
//   import --format NAME [--shop MBINO] FILE...   imports each file, both passes
//   import --pending [--format NAME]              processes the rows staged so far
//   import --watch                                the unattended importer, until stopped
struct TImportCommand {
    QStringList Files;
    QString Format;
    QString Shop;
    bool Pending = false;
    bool Watch = false;
};

// A request that the command refuses: said in one line, exit status 2.
class EImportRefused : public EVqError {
public:
    using EVqError::EVqError;
};

// Runs the command on the site of the configuration file; progress and outcome go to standard
// output. Returns the exit status: 0 when nothing failed, 1 when something did. Raises
// EImportRefused for a request that is refused (no files, an unknown format, a shop not
// registered).
int RunImportCommand(const TImportCommand& ACommand);
