#pragma once
#include <QString>

// Hands strTarget (a local path or a URL) to the desktop's opener, xdg-open, which runs what
// the user's desktop has for it. True when it found something to run it: it ended well, or it
// still runs a program it started. False when it cannot be started or it said it found
// nothing (no browser, no handler for the scheme): xdg-open says that only by its exit
// status, so this waits for it a short while, the windows repainting meanwhile.
bool RunDesktopOpener(const QString& strTarget);
