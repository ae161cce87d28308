// The command line of contamination-run, parsed but not yet checked against each other. Options
// are long ("--jobs 4" or "--jobs=4") besides -h and -v; any other argument, one that starts
// with a single dash included ("-10"), is a field text, and "--" ends the options.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ToolOptions {
    struct RowRange {
        std::uint64_t first = 1;
        std::uint64_t last = UINT64_MAX;
    };

    static constexpr unsigned kMaxJobs = 1024;
    static constexpr std::uint64_t kMaxPointsLimit = 2147483647;

    bool help = false;
    bool version = false;
    bool summary = false;
    bool header = true;
    std::optional<std::string> runs; // a file, or "-" for standard input
    std::optional<unsigned> jobs;
    std::optional<std::string> session;
    std::optional<RowRange> rows;
    std::optional<std::uint64_t> firstRun;
    std::optional<std::uint64_t> maxPoints;
    std::vector<std::string> texts;
};

// Returns an empty text on success, else what is wrong with the command line.
std::string parseOptions(std::span<const std::string> args, ToolOptions& options);
