// Watches the application object's construction for a platform plugin that cannot start (a
// DISPLAY naming no running server): instead of Qt's abort, the program says so in one sentence
// and exits with status 1. Qt's platform warnings of a start that succeeds are passed on when the
// guard goes; other messages pass through at once.
#pragma once

#include <QtGlobal>

class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    QtMessageHandler previous_;
};
