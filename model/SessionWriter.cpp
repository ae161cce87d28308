/*
 * Builds the session's JSON text by hand, so that line breaks fall between runs, and uses the JSON
 * library only to quote and escape strings. writeSession checks the number of runs first, writes
 * the leading members, then appends one runLine per run and closes the array and object. Text
 * taken from the session goes through quoted, whose error names the member and, for a run's text,
 * the run number.
 */
#include "SessionWriter.h"

#include "SessionError.h"
#include "SessionFormat.h"

#include <nlohmann/json.hpp>

namespace model {

namespace {

using Json = nlohmann::ordered_json;

// A JSON string of the text, or a SessionError naming what it belongs to when the text is not
// UTF-8, which JSON cannot carry.
std::string quoted(const std::string& text, const std::string& what) {
    try {
        return Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::type_error&) {
        throw SessionError(what + " is not UTF-8 text, which a session file cannot hold");
    }
}

std::string quotedMember(std::string_view name, const std::string& text, const std::string& what) {
    return Json(std::string(name)).dump() + ':' + quoted(text, what);
}

std::string runLine(const RunRecord& run) {
    const std::string which = "run " + std::to_string(run.number);
    std::string line = "{\"run\":" + std::to_string(run.number);
    for (std::size_t k = 0; k < run.texts.size(); ++k)
        line +=
            ',' + quotedMember(session::kTextNames[k], run.texts[k],
                               "the " + std::string(session::kTextNames[k]) + " text of " + which);
    line += ",\"outcome\":" + Json(std::string(session::outcomeName(run.outcome))).dump();
    if (session::hasMessage(run.outcome))
        line += ',' + quotedMember("message", run.message, "the message of " + which);
    line += ",\"points\":{";
    // Phase names go in unescaped, so they must hold no quote, backslash or control character.
    for (std::size_t p = 0; p < kPhaseCount; ++p)
        line += (p ? ",\"" : "\"") + std::string(kPhaseNames[p]) +
                "\":" + std::to_string(run.points[p]);
    line += "}}";
    return line;
}

} // namespace

std::string writeSession(const Session& s) {
    if (s.runs.size() > session::kMaxRuns)
        throw SessionError("a session file holds at most " + std::to_string(session::kMaxRuns) +
                           " runs, and this session has " + std::to_string(s.runs.size()));
    std::string text = "{\"format\":" + Json(std::string(session::kFormat)).dump() +
                       ",\"version\":" + std::to_string(session::kVersion) + ',' +
                       quotedMember("program", s.program, "the program's version") + ',' +
                       quotedMember("arithmetic", s.arithmetic, "the arithmetic's name") +
                       ",\"runs\":[";
    for (std::size_t k = 0; k < s.runs.size(); ++k) {
        // The comma ends the previous run's line, so none follows the last run; without runs the
        // array holds just a line break.
        text += k ? ",\n" : "\n";
        text += runLine(s.runs[k]);
        // Text past the limit only grows, so the remaining runs are not built; the check after the
        // loop throws.
        if (text.size() > session::kMaxBytes)
            break;
    }
    text += "\n]}\n";
    // Tested again because the four closing bytes can themselves pass the limit.
    if (text.size() > session::kMaxBytes)
        throw SessionError("the session is larger than " +
                           std::to_string(session::kMaxBytes >> 20) +
                           " MiB, the most a session file may hold");
    return text;
}

} // namespace model
