/*
 * Turns the argument list into a ToolOptions in one pass from left to right, stopping at the first
 * error. parseOptions sorts each argument into a field text, an option with a value or a plain
 * flag; takesValue decides whether a value is fetched, and setValue stores it through the strict
 * number and range parsers. What was set before an error stays in the caller's object. A repeated
 * option overwrites its earlier value, while field texts add up in order.
 */
#include "ToolOptions.h"

#include "Shown.h"

#include <charconv>
#include <string_view>

namespace {

// Decimal digits only, no sign or blanks, from low to high.
std::optional<std::uint64_t> wholeNumber(std::string_view text, std::uint64_t low,
                                         std::uint64_t high) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Parsing stops at the first character that is no digit, so "12x" leaves ptr short of end and
    // is refused below. A number too large for 64 bits sets error instead of wrapping.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// "FIRST:LAST", "FIRST:" (to the end), ":LAST" (from the first) or "ROW".
std::optional<ToolOptions::RowRange> rowRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    // A side left empty keeps its default: "5:" gives 5 to UINT64_MAX and ":9" gives 1 to 9.
    ToolOptions::RowRange range;
    if (colon == std::string_view::npos) {
        const auto row = wholeNumber(text, 1, UINT64_MAX);
        if (!row)
            return std::nullopt;
        return ToolOptions::RowRange{*row, *row};
    }
    // The split is at the first colon, so in "1:2:3" the last part is "2:3", which wholeNumber
    // refuses.
    const std::string_view first = text.substr(0, colon), last = text.substr(colon + 1);
    if (first.empty() && last.empty())
        return std::nullopt;
    if (!first.empty()) {
        const auto value = wholeNumber(first, 1, UINT64_MAX);
        if (!value)
            return std::nullopt;
        range.first = *value;
    }
    if (!last.empty()) {
        const auto value = wholeNumber(last, 1, UINT64_MAX);
        if (!value)
            return std::nullopt;
        range.last = *value;
    }
    if (range.first > range.last)
        return std::nullopt;
    return range;
}

std::string invalid(std::string_view option, std::string_view value, std::string_view wanted) {
    return "option '" + std::string(option) + "': '" + shown(value) + "' is not " +
           std::string(wanted);
}

// Sets the option that takes a value; returns what is wrong with the value, if anything.
std::string setValue(std::string_view name, std::string_view value, ToolOptions& o) {
    if (name == "--runs") {
        if (value.empty())
            return "option '--runs' needs a file name, or - for standard input";
        o.runs = std::string(value);
    } else if (name == "--session") {
        if (value.empty())
            return "option '--session' needs a file name";
        o.session = std::string(value);
    } else if (name == "--jobs") {
        const auto jobs = wholeNumber(value, 1, ToolOptions::kMaxJobs);
        if (!jobs)
            return invalid(name, value,
                           "a number of jobs from 1 to " + std::to_string(ToolOptions::kMaxJobs));
        o.jobs = static_cast<unsigned>(*jobs);
    } else if (name == "--rows") {
        // Stored before the test, so a bad value also clears a range set earlier.
        o.rows = rowRange(value);
        if (!o.rows)
            return invalid(name, value, "a range of rows FIRST:LAST from 1, FIRST at most LAST");
    } else if (name == "--first-run") {
        o.firstRun = wholeNumber(value, 1, UINT64_MAX / 2);
        if (!o.firstRun)
            return invalid(name, value, "a run number from 1");
    } else {
        // Reached for --max-points alone, because parseOptions passes only names that takesValue
        // accepts. A name added there needs its own branch here, or its value would land in
        // maxPoints.
        o.maxPoints = wholeNumber(value, 1, ToolOptions::kMaxPointsLimit);
        if (!o.maxPoints)
            return invalid(name, value,
                           "a number of points from 1 to " +
                               std::to_string(ToolOptions::kMaxPointsLimit));
    }
    return {};
}

bool takesValue(std::string_view name) {
    for (const char* option :
         {"--runs", "--session", "--jobs", "--rows", "--first-run", "--max-points"})
        if (name == option)
            return true;
    return false;
}

} // namespace

std::string parseOptions(std::span<const std::string> args, ToolOptions& o) {
    bool optionsDone = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        // -h and -v count only as whole arguments: "-h=1" is a field text. After "--", even
        // "--jobs" is one.
        if (optionsDone || !(arg.starts_with("--") || arg == "-h" || arg == "-v")) {
            o.texts.push_back(args[k]);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without an equals sign the count is npos and the name is the whole argument. Only the
        // first sign splits, so "--runs=a=b" names the file "a=b".
        const std::string_view name = arg.substr(0, equals);
        if (takesValue(name)) {
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (k + 1 < args.size()) {
                // The next argument is taken whatever it looks like: "--runs --summary" names a
                // file "--summary" and sets no flag. Advancing k keeps the loop from reading it
                // again.
                value = args[++k];
            } else {
                return "option '" + std::string(name) + "' needs a value";
            }
            if (std::string wrong = setValue(name, value, o); !wrong.empty())
                return wrong;
            continue;
        }
        bool* flag = name == "--summary"                   ? &o.summary
                     : name == "--help" || name == "-h"    ? &o.help
                     : name == "--version" || name == "-v" ? &o.version
                                                           : nullptr;
        if (name == "--no-header") {
            if (equals == std::string_view::npos) {
                o.header = false;
                continue;
            }
        } else if (flag == nullptr) {
            return "unknown option '" + shown(arg) + "'";
        } else if (equals == std::string_view::npos) {
            *flag = true;
            continue;
        }
        // Only a known flag written with an equals sign gets here, "--summary=" with nothing after
        // it included.
        return "option '" + shown(name) + "' takes no value";
    }
    return {};
}
