// The whole of contamination-run behind its command line, callable without a process: parses the
// arguments (without the program name), runs, writes the CSV to out and messages to err, and
// returns the exit status. It never exits, never touches signals and keeps no state between calls.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace tool {

// Exit statuses besides a signal's 128 + number.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the run ended with an error, or the output failed
inline constexpr int kExitUsage = 2;

// Asked every few thousand steps of a run: 0 lets it go on; any other value stops it after the
// row being written, and runTool() then flushes what it wrote and returns that value.
using StopCheck = std::function<int()>;

int runTool(std::span<const std::string> args, std::FILE* out, std::FILE* err,
            const StopCheck& stop = {});

} // namespace tool
