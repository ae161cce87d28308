// The whole of contamination-run behind its command line, callable without a process: parses the
// arguments (without the program name), runs, writes the CSV to out and messages to err, and
// returns the exit status. It never exits, never touches signals and keeps no state between calls.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>

class ToolFiles;

namespace tool {

// Exit statuses besides a signal's 128 + number.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // a run ended with an error, or the output failed
inline constexpr int kExitUsage = 2;   // a wrong command line or a malformed input

// Asked every few thousand steps of a single run, and every few milliseconds by the thread that
// writes a sweep's output: 0 lets it go on; any other value stops it after the row being
// written, and runTool() then flushes what it wrote and returns that value.
using StopCheck = std::function<int()>;

struct ToolContext {
    std::FILE* in = stdin; // the input of --runs -
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    StopCheck stop;
    // The files the arguments name; the system's when null.
    const ToolFiles* files = nullptr;
    // The default number of jobs; the cores the process may use when 0.
    unsigned cores = 0;
};

int runTool(std::span<const std::string> args, const ToolContext& context);

// The same with standard input and the system's files.
int runTool(std::span<const std::string> args, std::FILE* out, std::FILE* err,
            const StopCheck& stop = {});

// The cores this process may run on (its CPU affinity), at least 1.
unsigned availableCores();

} // namespace tool
