#pragma once

#include "VqErrors.h"

// A fault in an import file's data or in the import configuration: one the user can mend by
// correcting the file or the configuration. The import reports it against the record and goes
// on; every other failure ends the run.
class EImportException : public EVqError {
public:
    using EVqError::EVqError;
};
