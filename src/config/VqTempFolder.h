#pragma once

#include <QString>

// The folder of this program run's temporary files that others open after the program handed
// them over (attachment copies for their viewers, help files copied off network shares):
// private to the user (0700), made on first use, removed when the program ends, not before, as
// a viewer may still be opening a file in it.
QString PrivateTempFolder();
// Removes the folders that runs which have ended left behind (at start).
void ClearStalePrivateTempFolders();
