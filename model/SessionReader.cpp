/*
 * Turns the bytes of a session file into a Session, or throws a SessionError at the first thing
 * wrong. Cheap checks on size and blank input come first, then parsing with a depth limit, then
 * the format name and version, and only then the contents. The small helpers fetch one member each
 * and check its kind, with a "where" prefix that places the message in the file. No partly read
 * session is ever returned.
 */
#include "SessionReader.h"

#include "SessionError.h"
#include "SessionFormat.h"

#include <nlohmann/json.hpp>

namespace model {

namespace {

using Json = nlohmann::json;

// Thrown out of the parser's callback; being unrelated to the JSON library's exceptions, it cannot
// be mistaken for a syntax error.
struct TooDeep {};

// Marked noreturn because callers go on to use what they have just checked, such as the iterator
// in member(), with no return of their own.
[[noreturn]] void refuse(const std::string& why) {
    throw SessionError(why);
}

std::string quotedName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The member of an object, which must be there and of the given kind.
const Json& member(const Json& object, std::string_view name, Json::value_t kind,
                   const std::string& where) {
    const auto it = object.find(name);
    if (it == object.end())
        refuse(where + quotedName(name) + " is missing");
    const bool unsignedWanted = kind == Json::value_t::number_unsigned;
    // The parser stores 5 as unsigned, -5 as a signed integer and 5.0 as a floating-point number,
    // so only the first passes as a count.
    if (unsignedWanted ? !it->is_number_unsigned() : it->type() != kind) {
        const char* what = unsignedWanted                  ? "a whole number"
                           : kind == Json::value_t::string ? "a text"
                           : kind == Json::value_t::array  ? "a list"
                                                           : "an object";
        refuse(where + quotedName(name) + " is not " + what);
    }
    return *it;
}

std::string text(const Json& object, std::string_view name, const std::string& where) {
    return member(object, name, Json::value_t::string, where).get<std::string>();
}

std::uint64_t count(const Json& object, std::string_view name, const std::string& where) {
    return member(object, name, Json::value_t::number_unsigned, where).get<std::uint64_t>();
}

RunRecord readRun(const Json& run, const std::string& where) {
    if (!run.is_object())
        refuse(where + "is not an object");
    RunRecord record;
    record.number = count(run, "run", where);
    // Zero is refused here because the order check in readSession() has no earlier run to compare
    // the first record with.
    if (record.number == 0)
        refuse(where + "\"run\" is 0; runs are numbered from 1");
    for (std::size_t k = 0; k < record.texts.size(); ++k)
        record.texts[k] = text(run, session::kTextNames[k], where);
    const std::string outcome = text(run, "outcome", where);
    const auto named = session::outcomeNamed(outcome);
    if (!named)
        refuse(where + "\"outcome\" is \"" + outcome + "\", which is none of ended, error, " +
               "cancelled and budget");
    record.outcome = *named;
    // The message is required just for outcomes that carry one; for the others a "message" member
    // is ignored and the record's stays empty.
    if (session::hasMessage(record.outcome))
        record.message = text(run, "message", where);
    const Json& points = member(run, "points", Json::value_t::object, where);
    // The longer prefix gives messages such as: run record 2: "points": "total" is missing.
    for (std::size_t p = 0; p < kPhaseCount; ++p)
        record.points[p] = count(points, kPhaseNames[p], where + "\"points\": ");
    return record;
}

} // namespace

Session readSession(std::string_view bytes) {
    // Checked before parsing, so an oversized input costs no parsing time or memory. Exactly
    // kMaxBytes still passes.
    if (bytes.size() > session::kMaxBytes)
        refuse("it is larger than " + std::to_string(session::kMaxBytes >> 20) +
               " MiB, the most a session file may hold");
    // Also true for zero bytes, so an empty file and one of blanks alone get this message instead
    // of a syntax error.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        refuse("the file is empty");

    Json document;
    try {
        document = Json::parse(bytes.begin(), bytes.end(),
                               [](int depth, Json::parse_event_t event, Json&) {
                                   // The outermost container starts at depth 0, so sixteen nested
                                   // containers (depths 0 to 15) pass and a seventeenth is
                                   // refused. Throwing ends the parse at once, before the deeper
                                   // levels are built.
                                   if ((event == Json::parse_event_t::object_start ||
                                        event == Json::parse_event_t::array_start) &&
                                       depth >= session::kMaxDepth)
                                       throw TooDeep();
                                   return true;
                               });
    } catch (const TooDeep&) {
        refuse("it nests deeper than " + std::to_string(session::kMaxDepth) +
               " levels, which no session file does");
    } catch (const Json::parse_error& e) {
        // The parser reports the end of the input one past its last byte.
        if (e.byte > bytes.size())
            refuse("the file ends in the middle: it is truncated");
        refuse("it is not a session file: it is not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::out_of_range&) {
        // A number past a double's range, which no session has.
        refuse("it is not a session file: it holds a number too large to read");
    }

    if (!document.is_object())
        refuse("it is not a session file");
    const auto format = document.find("format");
    if (format == document.end() || !format->is_string() || *format != session::kFormat)
        refuse("it is not a session file: its \"format\" is not \"" +
               std::string(session::kFormat) + "\"");
    // The version is judged before any other member is read, so a file in a later format is
    // reported as such and not as one with missing or odd members.
    const std::uint64_t version = count(document, "version", "");
    if (version > session::kVersion)
        refuse("it was written by a newer version of the program (session format " +
               std::to_string(version) + "; this version reads format " +
               std::to_string(session::kVersion) + ")");
    if (version == 0)
        refuse("its \"version\" is 0, which no session format is");

    Session s;
    s.program = text(document, "program", "");
    s.arithmetic = text(document, "arithmetic", "");
    const Json& runs = member(document, "runs", Json::value_t::array, "");
    // Tested before the reserve and the loop, so the list's length is bounded before memory is set
    // aside for it.
    if (runs.size() > session::kMaxRuns)
        refuse("it holds " + std::to_string(runs.size()) + " runs, and a session holds at most " +
               std::to_string(session::kMaxRuns));
    s.runs.reserve(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // Records are counted from 1 in messages. This is the place in the list, which can differ
        // from the run's own number.
        const std::string where = "run record " + std::to_string(k + 1) + ": ";
        RunRecord record = readRun(runs[k], where);
        // Numbers must rise strictly: 1, 4, 9 is accepted with its gaps, while 3 after 3 or 2
        // after 3 is refused. Run numbers in a session are therefore unique.
        if (!s.runs.empty() && record.number <= s.runs.back().number)
            refuse(where + "run " + std::to_string(record.number) + " comes after run " +
                   std::to_string(s.runs.back().number) + "; runs are kept in order");
        s.runs.push_back(std::move(record));
    }
    return s;
}

} // namespace model
