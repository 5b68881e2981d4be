#pragma once

#include <QString>
#include <QStringList>

// Calls into the name-index and business-index link libraries ("MNILib.dll", "MBILib.dll" in
// the configured library folder), which find, add, show and edit persons and businesses in
// windows of their own. Each library is loaded on its first use and stays loaded unless the
// caller asks to unload it afterwards. While a call of a library runs (its window is open), a
// further call of the same library returns an empty result at once. A library file that is
// missing ("<path> not found") or does not load ("Error loading <path>") raises EVqError.

// The number of the person shown (AMniNo) or found or added (empty AMniNo); empty when nobody
// was chosen.
QString MasterNameIndex_Linked(const QString& AMniNo, const QString& AUserName,
                               const QString& AModuleName, bool AUnloadLib = false);
// The same for a business.
QString MasterBusinessIndex_Linked(const QString& AMbiNo, const QString& AUserName,
                                   const QString& AModuleName, bool AUnloadLib = false);
// The number of the business found or added from the details (BusinessLinkDetailCount texts in
// the order of VqIndexLinkLibrary.h; missing ones are passed empty).
QString MasterBusinessLink(const QString& AUserName, const QString& AModuleName,
                           const QString& AMbiNo, const QStringList& ADetails,
                           bool AUnloadLib = false);
