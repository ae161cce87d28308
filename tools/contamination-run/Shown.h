// A text as a message shows it: control characters and NUL as \xNN, so that a message stays one
// line whatever a command-line argument, a field text or an error holds.
#pragma once

#include <string>
#include <string_view>

std::string shown(std::string_view text);
