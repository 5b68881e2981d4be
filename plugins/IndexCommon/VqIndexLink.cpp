/*
 * Carries out the entry points shared by the link libraries. Texts come in as UTF-8 pointers, work
 * runs under the program's error reporting, and results go back as UTF-8 into the caller's
 * fixed-size buffer. Showing or finding an entry each builds its own data module and a modal
 * window parented to the widget handed in through SetAppHandle.
 */
#include "VqIndexLink.h"

#include "VqCrashReporter.h"
#include "VqIndexDescription.h"
#include "VqIndexLinkLibrary.h"
#include "VqPrompts.h"
#include "dmIndex.h"
#include "fmIndexFind.h"
#include "fmIndexRecord.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {
// A QPointer turns null if the owner widget is destroyed, so windows are then opened without a
// parent.
QPointer<QWidget> Owner;

bool isContinuationByte(char AByte) {
    return (static_cast<unsigned char>(AByte) & 0xC0) == 0x80;
}
} // namespace

// Every link library takes the owner of its windows through this export.
extern "C" Q_DECL_EXPORT void SetAppHandle(void* AHandle) {
    Owner = static_cast<QWidget*>(AHandle);
}
// Fails the build if the export's signature ever differs from TSetAppHandle.
static_assert(std::is_same_v<decltype(&SetAppHandle), TSetAppHandle>);

QString LinkText(const char* AText) {
    return AText ? QString::fromUtf8(AText) : QString();
}

void WriteLinkResult(char* AResult, const QString& AValue) {
    if (!AResult)
        return;
    const QByteArray bytes = AValue.toUtf8();
    qsizetype size = std::min<qsizetype>(bytes.size(), IndexLinkResultSize - 1);
    // Steps back over UTF-8 continuation bytes so the cut falls before a character's first byte:
    // with room for 3 bytes, "aaé" (4 bytes) is cut to "aa".
    while (size > 0 && size < bytes.size() && isContinuationByte(bytes[size]))
        --size;
    std::memcpy(AResult, bytes.constData(), size_t(size));
    AResult[size] = '\0';
}

void RunIndexLink(char* AResult, const std::function<QString()>& AWork) {
    QString result;
    RunReported([&] { result = AWork(); });
    // If AWork throws, result is never assigned, so an empty text is what gets written.
    WriteLinkResult(AResult, result);
}

QString LinkIndexEntry(const TIndexDescription& ADescription, const QString& ANumber) {
    const QString number = ANumber.trimmed();
    if (number.isEmpty())
        return FindIndexEntry(ADescription);
    TdtmIndex index(ADescription);
    if (!index.OpenEntry(number)) {
        Prompts().information(
            QStringLiteral("%1 %2 was not found.").arg(QLatin1String(ADescription.Noun), number));
        return QString();
    }
    // The window is read-only until Edit, and the number is returned however the window closes.
    TfrmIndexRecord window(index, Owner);
    window.exec();
    return number;
}

QString FindIndexEntry(const TIndexDescription& ADescription,
                       const QHash<QString, QVariant>& AValues) {
    TdtmIndex index(ADescription);
    TfrmIndexFind window(index, Owner);
    window.SetValues(AValues);
    if (window.HasCriteria())
        window.btnSearchClick();
    return window.exec() == QDialog::Accepted ? window.Number() : QString();
}
