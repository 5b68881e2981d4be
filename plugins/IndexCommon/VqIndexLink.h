#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

struct TIndexDescription;

// What the entry points of a link library do, for any index.

// The export SetAppHandle, defined with these, names the window that the library's windows are
// modal to.

// A text argument of an entry point; a null pointer is an empty text.
QString LinkText(const char* AText);
// Writes AValue into a result buffer of IndexLinkResultSize bytes, zero-terminated, cut short
// where it is too long (never inside a character).
void WriteLinkResult(char* AResult, const QString& AValue);
// Runs the work of an entry point and writes its result; an error is reported by the
// program's error handling and gives an empty result, for no exception may leave the library.
void RunIndexLink(char* AResult, const std::function<QString()>& AWork);

// Shows the entry numbered ANumber (read-only, Edit for corrections) and returns its number;
// with an empty number, the finder. An unknown number is reported and gives an empty result.
QString LinkIndexEntry(const TIndexDescription& ADescription, const QString& ANumber);
// The finder started from what is known of the entry (by column): its search boxes filled,
// searching at once when one of them is, and an entry added from there given every value. The
// number of the entry picked or added; empty on Cancel.
QString FindIndexEntry(const TIndexDescription& ADescription,
                       const QHash<QString, QVariant>& AValues = {});
