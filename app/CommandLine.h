// The window program's command line, read before the application object exists, so that --help,
// --version, a wrong argument and a missing display are answered without opening a display.
// Qt's own options (-platform, -style, -display ...) are accepted and left to the application; one
// other argument names a session file for the window to open.
#pragma once

#include <QStringList>
#include <cstdio>
#include <optional>

namespace commandline {

inline constexpr int kExitFailure = 1; // no display, or the text could not be written
inline constexpr int kExitUsage = 2;

// The exit status when the program must end now, after printing what was asked or what is
// wrong; nothing when the window may open, with `session` set to the session file named, if any.
// args include the program name.
std::optional<int> earlyExit(const QStringList& args, std::FILE* out, std::FILE* err,
                             QString* session = nullptr);

} // namespace commandline
