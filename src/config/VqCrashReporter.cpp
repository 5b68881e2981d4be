/*
 * Writes crash reports to a log folder, falling back to the temporary folder, and shows the error
 * to the user. Notify builds a report from the program, user and custom fields plus the message
 * and a backtrace, writes it durably to a time-stamped file, and only then shows the message. A
 * fatal signal handler cannot safely build text, so every setter calls PrepareFatalReport to
 * refresh a header and a file path in static buffers. onFatalSignal writes these to standard error
 * and to the file, then re-raises the signal. InstallHandlers registers onFatalSignal and
 * onTerminate; RunReported runs a step and reports any standard exception except EAbort.
 */
#include "VqCrashReporter.h"

#include "VqErrors.h"
#include "VqPrompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A fatal signal can only write what was prepared before it came.
std::array<char, 4096> FatalHeader{};
// Holds the path in local 8-bit encoding; copyInto cuts a longer one.
std::array<char, 1024> FatalPath{};

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Repeats because write may accept only part of the text; on an error or a zero-byte write it
// stops quietly, since the handler has nowhere to report.
void writeAll(int AFd, const char* AText) {
    size_t left = std::strlen(AText);
    while (left > 0) {
        const ssize_t n = ::write(AFd, AText, left);
        if (n <= 0)
            return;
        AText += n;
        left -= size_t(n);
    }
}

// The header already ends with its fields, so the output follows the layout of ReportText.
void writeFatal(int AFd, int ASignal, void* const* AFrames, int ACount) {
    writeAll(AFd, FatalHeader.data());
    writeAll(AFd, "Message: fatal signal ");
    writeAll(AFd, strsignal(ASignal));
    writeAll(AFd, "\nBacktrace:\n");
    // backtrace_symbols_fd writes straight to the descriptor without allocating, unlike
    // backtrace_symbols.
    backtrace_symbols_fd(AFrames, ACount, AFd);
}

void onFatalSignal(int ASignal) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    writeFatal(STDERR_FILENO, ASignal, frames, count);
    // A fixed name per process, truncated on open, since the handler cannot format a time.
    const int fd = ::open(FatalPath.data(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        writeFatal(fd, ASignal, frames, count);
        ::fsync(fd);
        ::close(fd);
    }
    // Restoring the default action and raising again ends the process with the original signal, so
    // its exit status shows that signal.
    std::signal(ASignal, SIG_DFL);
    std::raise(ASignal);
}

void onTerminate() {
    QString message = QStringLiteral("The program ended on an error nobody handled.");
    // An exception not derived from std::exception keeps the generic message.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    TVqCrashReporter::Instance().Notify(message);
    // The default action for SIGABRT keeps abort() from entering onFatalSignal and writing a
    // second report.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

QString currentBacktrace() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    // The result is one block freed with free; when it is null the loop adds nothing and the text
    // is empty.
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    free(symbols);
    return lines.join(u'\n');
}

// Writes the whole of AText to the file (readable by its owner only), flushes it and forces it
// to disk, and for a new file its folder entry too, so a report survives a kill or power loss
// that follows at once. False when any of it failed.
bool writeDurably(const QString& APath, const QByteArray& AText) {
    // Checked before open creates the file, because only a new file needs its folder synced.
    const bool isNew = !QFileInfo::exists(APath);
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // A short write counts as failure, as does a failed flush or fsync.
    if (file.write(AText) != AText.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    if (isNew) {
        const int folder = ::open(QFile::encodeName(QFileInfo(APath).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        const bool synced = ::fsync(folder) == 0;
        ::close(folder);
        return synced;
    }
    return true;
}

// Copies AText into a buffer a signal handler can read, cut to fit and ended by a zero.
template <size_t N> void copyInto(std::array<char, N>& ABuffer, const QByteArray& AText) {
    // Example: N = 1024 and a 1500-byte text copies 1023 bytes and sets byte 1023 to zero.
    const size_t n = std::min(size_t(AText.size()), ABuffer.size() - 1);
    std::memcpy(ABuffer.data(), AText.constData(), n);
    ABuffer[n] = '\0';
}
} // namespace

TVqCrashReporter& TVqCrashReporter::Instance() {
    static TVqCrashReporter reporter;
    return reporter;
}

void TVqCrashReporter::SetLogFolder(const QString& AFolder) {
    FLogFolder = AFolder;
    PrepareFatalReport();
}

QString TVqCrashReporter::LogFolder() const {
    // A folder that no longer exists also falls back to the temporary folder.
    return FLogFolder.isEmpty() || !QDir(FLogFolder).exists() ? QDir::tempPath() : FLogFolder;
}

void TVqCrashReporter::SetProgram(const QString& AName, const QString& AVersion) {
    FProgram = AName;
    FVersion = AVersion;
    PrepareFatalReport();
}

void TVqCrashReporter::SetUser(const QString& AUserName, const QString& AAgencyName) {
    FUserName = AUserName;
    FAgencyName = AAgencyName;
    PrepareFatalReport();
}

void TVqCrashReporter::SetCustomField(const QString& AName, const QString& AValue) {
    for (auto& field : FCustomFields)
        if (field.first == AName) {
            field.second = AValue;
            PrepareFatalReport();
            return;
        }
    FCustomFields.append({AName, AValue});
    PrepareFatalReport();
}

void TVqCrashReporter::ClearUser() {
    FUserName.clear();
    FAgencyName.clear();
    FCustomFields.clear();
    PrepareFatalReport();
}

// A null message or backtrace leaves out its line, which PrepareFatalReport uses to get the header
// alone; an empty but non-null one keeps the line.
QString TVqCrashReporter::ReportText(const QString& AMessage, const QString& ABacktrace) const {
    QString text = QStringLiteral("Time: %1\nProgram: %2\nVersion: %3\nUser: %4\nAgency: %5\n")
                       .arg(QDateTime::currentDateTime().toString(Qt::ISODate), FProgram, FVersion,
                            FUserName, FAgencyName);
    for (const auto& field : FCustomFields)
        text += field.first + QStringLiteral(": ") + field.second + u'\n';
    if (!AMessage.isNull())
        text += QStringLiteral("Message: ") + AMessage + u'\n';
    if (!ABacktrace.isNull())
        text += QStringLiteral("Backtrace:\n") + ABacktrace + u'\n';
    return text;
}

QString TVqCrashReporter::Notify(const QString& AMessage) {
    const QString name =
        QStringLiteral("Crash-%1-%2.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")))
            .arg(QCoreApplication::applicationPid());
    QString path = QDir(LogFolder()).filePath(name);
    // The report is on disk before anything is shown: the user may well kill the program
    // while the message is up.
    if (!writeDurably(path, ReportText(AMessage, currentBacktrace()).toUtf8()))
        path.clear();
    Prompts().error(AMessage);
    return path;
}

QString TVqCrashReporter::Notify(const std::exception& AError) {
    // EVqError's own Message is used in place of what().
    if (const auto* own = dynamic_cast<const EVqError*>(&AError))
        return Notify(own->Message());
    return Notify(QString::fromUtf8(AError.what()));
}

void TVqCrashReporter::InstallHandlers() {
    // Buffers are filled first, so a signal right after installation already has a header and a
    // path.
    PrepareFatalReport();
    std::set_terminate(onTerminate);
    for (int s : FatalSignals)
        std::signal(s, onFatalSignal);
}

void TVqCrashReporter::PrepareFatalReport() {
    copyInto(FatalHeader, ReportText(QString(), QString()).toUtf8());
    copyInto(FatalPath,
             QDir(LogFolder())
                 .filePath(QStringLiteral("Crash-%1.txt").arg(QCoreApplication::applicationPid()))
                 .toLocal8Bit());
}

// Returns false after either an EAbort, which is dropped without a report, or any other
// std::exception; exceptions of other types propagate.
bool RunReported(const std::function<void()>& AStep) {
    try {
        AStep();
        return true;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        TVqCrashReporter::Instance().Notify(e);
    }
    return false;
}
