/*
 * Builds the lines of a CSV table of run records, passing the free texts through field() for
 * quoting while numbers and outcome names go in directly.
 */
#include "RunTable.h"

#include "SessionFormat.h"

namespace model::run_table {

std::string_view header() {
    return "run,N,C,D,ph,t,outcome,soluble_points,suspended_points,total_points\n";
}

std::string field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        // A quote inside the text is written twice, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The order of the appended values must match the column order in header().
std::string row(const RunRecord& record) {
    std::string line = std::to_string(record.number);
    for (const std::string& text : record.texts) {
        line += ',';
        line += field(text);
    }
    line += ',';
    line += session::outcomeName(record.outcome);
    for (const std::uint64_t points : record.points) {
        line += ',';
        line += std::to_string(points);
    }
    line += '\n';
    return line;
}

} // namespace model::run_table
