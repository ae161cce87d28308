// A session file as the window reads it: the whole file is read (no more than a session may hold)
// and checked before anything is done with it, so that a bad file changes nothing. Any text a field
// can hold (a NUL, markup, a megabyte) is made into a run as a click on it would be.
#pragma once

#include "Session.h"

#include <QString>
#include <optional>

namespace session_file {

// The file's suffix, for choosers and proposed names.
QString suffix();

// The session, or nothing and `error` set to a sentence naming the file and what is wrong.
std::optional<model::Session> read(const QString& path, QString* error);

} // namespace session_file
