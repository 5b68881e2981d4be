#pragma once

#include <QString>
#include <optional>

// The shop ticket number after ALast: one more, with leading zeros to the length of ALast and
// only its rightmost digits when it grows longer ("0099" gives "0100", "999" gives "000").
// Nothing when ALast is not a whole number.
std::optional<QString> NextControlNumber(const QString& ALast);
