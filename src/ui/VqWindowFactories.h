#pragma once

#include <QString>
#include <functional>

class QWidget;

// Windows that a lower library must open but that are built in a library above it: help and
// About (from every window), the import window (from the main window) and the capture windows
// (from the attachments frame). The program registers a factory for each at start and callers
// open them through here, so no include ever points upward.
enum class TVqWindowKind { Help, About, Import, Scanner, SoundRecorder, Camera };

// What a window produced: the file a capture saved (empty when it saved none), and the comments
// the user typed there.
struct TVqWindowResult {
    QString File;
    QString Comments;
};

// Opens the window over AParent. AContext is what the window is about (the help file, the
// folder a capture saves to), empty when it needs nothing.
using TVqWindowFactory = std::function<TVqWindowResult(QWidget* AParent, const QString& AContext)>;

// A second registration replaces the first; an empty factory removes it.
void RegisterWindowFactory(TVqWindowKind AKind, TVqWindowFactory AFactory);
bool WindowFactoryRegistered(TVqWindowKind AKind);
// Raises EVqError when no factory is registered for AKind.
TVqWindowResult OpenRegisteredWindow(TVqWindowKind AKind, QWidget* AParent,
                                     const QString& AContext = {});
