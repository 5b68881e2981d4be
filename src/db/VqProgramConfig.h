#pragma once

#include <QString>

// What a database connection asks of its configuration component: the per-program connection
// string, help path and log path. The configuration-file component implements it; the data layer
// only sees this interface, so it does not depend on how configuration is stored.
class IVqProgramConfig {
public:
    virtual ~IVqProgramConfig() = default;
    virtual QString GetConnectString(const QString& AProgramID) = 0;
    virtual QString GetHelpPath(const QString& AProgramID) = 0;
    virtual QString GetLogPath(const QString& AProgramID) = 0;
};
