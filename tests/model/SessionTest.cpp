// Session files: what the writer writes reads back equal, whatever the texts hold, and the reader
// refuses hostile files with a message that says what is wrong.
#include "SessionError.h"
#include "SessionFormat.h"
#include "SessionReader.h"
#include "SessionWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using model::RunOutcome;
using namespace std::string_literals;

// Builds a run that ended normally unless told otherwise. It leaves the record's field member
// unset, which is also how a record comes back from the reader, so the two can be compared whole.
model::RunRecord record(std::uint64_t number, std::array<std::string, 5> texts,
                        RunOutcome outcome = RunOutcome::Ended, std::string message = {},
                        std::array<std::uint64_t, 3> points = {89, 49, 80}) {
    model::RunRecord r;
    r.number = number;
    r.texts = std::move(texts);
    r.outcome = outcome;
    r.message = std::move(message);
    r.points = points;
    return r;
}

// The program and arithmetic texts are fixed here and repeated in the hand-written files below;
// the braces fill the session's members in the order of their declaration.
model::Session sessionOf(std::vector<model::RunRecord> runs) {
    return {"0.1.0", "x87 extended", std::move(runs)};
}

// What the reader or the writer says when it refuses.
template <class Call> std::string refusalOf(Call call) {
    // Only a SessionError counts as a refusal. Another exception, such as one from the JSON
    // parser, passes through and fails the test, so the tests also hold the reader and the writer
    // to their one error type. The marker returned at the end differs from the expected messages,
    // so a file taken by mistake shows up as a mismatch.
    try {
        call();
    } catch (const model::SessionError& e) {
        return e.what();
    }
    return "(no refusal)";
}

std::string refusal(const std::string& text) {
    return refusalOf([&] { model::readSession(text); });
}

std::string writerRefusal(const model::Session& session) {
    return refusalOf([&] { model::writeSession(session); });
}

// The texts are chosen to strain the escaping: a NUL, markup, quotes and a backslash, line breaks,
// Cyrillic, and a text of a megabyte. Run numbers 1, 2, 5 and 9 rise with gaps, which the format
// allows. The ended and the cancelled run carry no message, because the writer drops theirs and
// the comparison would then fail.
TEST(Session, WhatIsWrittenReadsBackEqual) {
    const std::string megabyte(1 << 20, '7');
    const model::Session written = sessionOf({
        record(1, {"300", "100", "90", "5", "10"}),
        record(2, {"\0"s, "<b>&amp;</b>", "\"quoted\" \\ back", "line\nbreak\ttab", "Начальная ✓"},
               RunOutcome::Error, "'\0' is not a valid integer value"s, {0, 0, 0}),
        record(5, {megabyte, " 1", "$FF", "0x10", "-2147483648"}, RunOutcome::Cancelled, {},
               {2147483647, 0, 0}),
        record(9, {"", "", "", "", ""}, RunOutcome::Budget,
               "The chart “Общее” holds at most 10 000 000 points per series", {1, 2, 10000000}),
    });
    const std::string text = model::writeSession(written);
    // Equality covers the whole session, so a member that the writer or the reader forgets is
    // noticed here as long as the session's comparison includes it.
    EXPECT_EQ(model::readSession(text), written);
    // One line for the file and one for each run.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 4 + 1);
    // The format and version come first in the file, ahead of the program, the arithmetic and the
    // runs.
    EXPECT_TRUE(text.starts_with(R"({"format":"contamination-session","version":1,)"));
}

TEST(Session, TheFieldOfAConversionErrorIsNotKept) {
    model::RunRecord failed = record(1, {"300", "abc", "90", "5", "10"}, RunOutcome::Error,
                                     "'abc' is not a valid integer value", {0, 0, 0});
    // The record names the field that failed, yet the file has no place for it, so it reads back
    // as nullopt. The expected record is then cleared of it, so that the second comparison can
    // demand that all else survived.
    failed.field = model::Field::Edit2;
    const model::Session read = model::readSession(model::writeSession(sessionOf({failed})));
    EXPECT_EQ(read.runs.at(0).field, std::nullopt);
    failed.field.reset();
    EXPECT_EQ(read, sessionOf({failed}));
}

TEST(Session, AnEmptySessionReadsBack) {
    EXPECT_EQ(model::readSession(model::writeSession(sessionOf({}))), sessionOf({}));
}

TEST(Session, MessagesOfRunsThatEndedOrWereCancelledAreNotWritten) {
    // A cancelled run with a message is an odd record made on purpose: the text must be absent
    // from the file itself, and not merely skipped on reading.
    const std::string text = model::writeSession(
        sessionOf({record(1, {"1", "2", "3", "4", "5"}, RunOutcome::Cancelled, "ignored")}));
    EXPECT_EQ(text.find("ignored"), std::string::npos);
    EXPECT_EQ(model::readSession(text).runs.at(0).message, "");
}

TEST(Session, TheWriterRefusesWhatNoReaderTakes) {
    std::vector<model::RunRecord> many;
    // One run past the limit. Removing the last one then leaves exactly 1000, which both the
    // writer and the reader must accept, so the two sides share the same boundary.
    for (std::uint64_t k = 1; k <= 1001; ++k)
        many.push_back(record(k, {"1", "2", "3", "4", "5"}));
    EXPECT_EQ(writerRefusal(sessionOf(many)),
              "a session file holds at most 1000 runs, and this session has 1001");
    many.pop_back();
    EXPECT_EQ(model::readSession(model::writeSession(sessionOf(many))).runs.size(), 1000u);

    // The byte ff occurs nowhere in UTF-8. It stands in the third text, and the message names that
    // text by its column, D, and the run by its own number, 4, not by its position in the list.
    EXPECT_EQ(writerRefusal(sessionOf({record(4, {"1", "2", "\xff", "4", "5"})})),
              "the D text of run 4 is not UTF-8 text, which a session file cannot hold");

    // Five texts of 14 MiB make 70 MiB, past the limit of 64 MiB, while a single run keeps the
    // limit on runs out of play.
    const std::string large(14 << 20, '1');
    EXPECT_EQ(writerRefusal(sessionOf({record(1, {large, large, large, large, large})})),
              "the session is larger than 64 MiB, the most a session file may hold");
}

// A valid file with one run whose members are given; the others keep their values.
std::string withRun(const std::string& members) {
    // The members are pasted in as they are, between the braces of the run. A caller can therefore
    // leave some out, give them a wrong type or add unknown ones, and the file around them stays
    // well formed.
    return R"({"format":"contamination-session","version":1,"program":"0.1.0",)"
           R"("arithmetic":"x87 extended","runs":[{)" +
           members + "}]}";
}

// The order matters: "run":1 comes first and takes seven characters. The cases below replace it
// with substr(7), which starts at the comma after it, or drop it with substr(8), which starts at
// "N". A change to the start of this text must be carried over to those offsets.
const std::string kRunMembers =
    R"("run":1,"N":"300","C":"100","D":"90","ph":"5","t":"10","outcome":"ended",)"
    R"("points":{"soluble":89,"suspended":49,"total":80})";

// Gives a file with no runs and only the header members passed in. Most of the callers leave out
// later members on purpose, so the expected message also shows which check comes first: a file of
// version 2 is refused for its version, although its "program" is missing too.
std::string withHeader(const std::string& members) {
    return "{" + members + R"(,"runs":[]})";
}

// Lists within lists, with nothing in the innermost: nested(3) is [[[]]].
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Gives a valid file with runs numbered from 1 up to count, so that the count alone can be the
// reason for a refusal. The comma goes before each run but the first, since JSON allows none after
// the last.
std::string runs(std::size_t count) {
    std::string list;
    for (std::size_t k = 1; k <= count; ++k)
        list += (k > 1 ? ",{" : "{") + std::string(R"("run":)") + std::to_string(k) +
                R"(,"N":"1","C":"1","D":"1","ph":"1","t":"1","outcome":"ended",)"
                R"("points":{"soluble":0,"suspended":0,"total":0}})";
    return R"({"format":"contamination-session","version":1,"program":"0.1.0",)"
           R"("arithmetic":"x87 extended","runs":[)" +
           list + "]}";
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct HostileCase {
    std::string name;
    std::string text;
    std::string refusal;
};

// Only the name is printed, because some of the texts run to megabytes and would flood the output
// of a failing test.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture adds nothing; it exists to tie the test body to the table of cases below.
class SessionReaderRefuses : public testing::TestWithParam<HostileCase> {};

TEST_P(SessionReaderRefuses, SayingWhatIsWrong) {
    // The whole message is compared, so a file refused for the wrong reason fails as surely as one
    // that is taken.
    EXPECT_EQ(refusal(GetParam().text), GetParam().refusal);
}

// This must stay below kRunMembers: constants like these in one file are initialised from top to
// bottom, and an earlier use would see an unfinished string. The truncated cases are prefixes of
// it, so the cut is the only thing wrong with them.
const std::string kValid = withRun(kRunMembers);
// The parser names the byte after the pair that is not UTF-8.
const std::string kNotUtf8 = withRun(R"("run":1,"N":")"
                                     "\xc3\x28"
                                     R"(")");
// Each case adds the position and the closing bracket. Positions count from 1: "hello" fails at
// byte 1, and in kValid + " x" the x has index size + 1, hence byte size + 2.
const std::string kNotJson = "it is not a session file: it is not JSON (at byte ";
// An input that stops too early gets this message instead of the one for text that is not JSON. It
// is tried with a cut halfway through the file, inside the text "300" and just before the last
// brace.
const std::string kTruncated = "the file ends in the middle: it is truncated";
// One message serves a "format" that is absent, that is not a text, or that differs by a single
// letter, as "contamination-sessions" does.
const std::string kNoSession =
    R"(it is not a session file: its "format" is not "contamination-session")";
const std::string kTooDeep = "it nests deeper than 16 levels, which no session file does";

// Several cases also fix the order of the checks. The file past the size limit is all blanks, so
// the size must be judged before emptiness. Lists nested 17 deep are not an object either, yet the
// depth is what gets reported, and a million levels must give the same message instead of
// exhausting the stack. In the unknown member, the file, its runs and the run make three levels,
// and 14 more make 17.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionReaderRefuses,
    testing::Values(
        HostileCase{"Empty", "", "the file is empty"},
        HostileCase{"Blank", " \n\t\r\n", "the file is empty"},
        HostileCase{"TruncatedInARun", kValid.substr(0, kValid.size() / 2), kTruncated},
        HostileCase{"TruncatedInAText", kValid.substr(0, kValid.find("300") + 2), kTruncated},
        HostileCase{"TruncatedAtTheLastBrace", kValid.substr(0, kValid.size() - 1), kTruncated},
        HostileCase{"Text", "hello", kNotJson + "1)"},
        HostileCase{"Csv", "N,C,D,ph,t\n300,100,90,5,10\n", kNotJson + "1)"},
        HostileCase{"GarbageAfterTheSession", kValid + " x",
                    kNotJson + std::to_string(kValid.size() + 2) + ")"},
        HostileCase{"NotUtf8",
                    withRun(R"("run":1,"N":")"
                            "\xc3\x28"
                            R"(")"),
                    kNotJson + std::to_string(kNotUtf8.find('\xc3') + 2) + ")"},
        HostileCase{"ANumberPastADouble",
                    R"({"format":"contamination-session","version":1,"x":1e400})",
                    "it is not a session file: it holds a number too large to read"},
        HostileCase{"AList", "[]", "it is not a session file"},
        HostileCase{"AString", R"("contamination-session")", "it is not a session file"},
        HostileCase{"NoFormat", R"({"version":1})", kNoSession},
        HostileCase{"AnotherFormat", R"({"format":"contamination-sessions","version":1})",
                    kNoSession},
        HostileCase{"FormatNotAText", R"({"format":1})", kNoSession},
        HostileCase{"NewerVersion", withHeader(R"("format":"contamination-session","version":2)"),
                    "it was written by a newer version of the program (session format 2; this "
                    "version reads format 1)"},
        HostileCase{"VersionZero", withHeader(R"("format":"contamination-session","version":0)"),
                    R"(its "version" is 0, which no session format is)"},
        HostileCase{"VersionAsText",
                    withHeader(R"("format":"contamination-session","version":"1")"),
                    R"("version" is not a whole number)"},
        HostileCase{"VersionNegative",
                    withHeader(R"("format":"contamination-session","version":-1)"),
                    R"("version" is not a whole number)"},
        HostileCase{"VersionFraction",
                    withHeader(R"("format":"contamination-session","version":1.5)"),
                    R"("version" is not a whole number)"},
        HostileCase{"NoVersion", R"({"format":"contamination-session"})",
                    R"("version" is missing)"},
        HostileCase{"NoProgram", withHeader(R"("format":"contamination-session","version":1)"),
                    R"("program" is missing)"},
        HostileCase{"ArithmeticNotAText",
                    withHeader(R"("format":"contamination-session","version":1,)"
                               R"("program":"0.1.0","arithmetic":null)"),
                    R"("arithmetic" is not a text)"},
        HostileCase{"NoRuns",
                    R"({"format":"contamination-session","version":1,"program":"0.1.0",)"
                    R"("arithmetic":"x87 extended"})",
                    R"("runs" is missing)"},
        HostileCase{"RunsNotAList",
                    R"({"format":"contamination-session","version":1,"program":"0.1.0",)"
                    R"("arithmetic":"x87 extended","runs":{}})",
                    R"("runs" is not a list)"},
        HostileCase{"RunNotAnObject",
                    R"({"format":"contamination-session","version":1,"program":"0.1.0",)"
                    R"("arithmetic":"x87 extended","runs":[1]})",
                    "run record 1: is not an object"},
        HostileCase{"RunNumberMissing", withRun(kRunMembers.substr(8)),
                    R"(run record 1: "run" is missing)"},
        HostileCase{"RunNumberZero", withRun(R"("run":0)" + kRunMembers.substr(7)),
                    R"(run record 1: "run" is 0; runs are numbered from 1)"},
        HostileCase{"RunNumberNegative", withRun(R"("run":-3)" + kRunMembers.substr(7)),
                    R"(run record 1: "run" is not a whole number)"},
        HostileCase{"TextMissing", withRun(R"("run":1,"N":"300")"),
                    R"(run record 1: "C" is missing)"},
        HostileCase{"TextANumber", withRun(R"("run":1,"N":300)"),
                    R"(run record 1: "N" is not a text)"},
        HostileCase{"UnknownOutcome",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"","outcome":"done")"),
                    R"(run record 1: "outcome" is "done", which is none of ended, error, )"
                    "cancelled and budget"},
        HostileCase{"ErrorWithoutMessage",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"","outcome":"error")"),
                    R"(run record 1: "message" is missing)"},
        HostileCase{"BudgetMessageNotAText",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"",)"
                            R"("outcome":"budget","message":["x"])"),
                    R"(run record 1: "message" is not a text)"},
        HostileCase{"PointsMissing",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"","outcome":"ended")"),
                    R"(run record 1: "points" is missing)"},
        HostileCase{"PointsNotAnObject",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"","outcome":"ended",)"
                            R"("points":[1,2,3])"),
                    R"(run record 1: "points" is not an object)"},
        HostileCase{"PhasePointsMissing",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"","outcome":"ended",)"
                            R"("points":{"soluble":1,"suspended":2})"),
                    R"(run record 1: "points": "total" is missing)"},
        HostileCase{"PhasePointsNegative",
                    withRun(R"("run":1,"N":"","C":"","D":"","ph":"","t":"","outcome":"ended",)"
                            R"("points":{"soluble":1,"suspended":-2,"total":3})"),
                    R"(run record 1: "points": "suspended" is not a whole number)"},
        HostileCase{"RunsOutOfOrder",
                    R"({"format":"contamination-session","version":1,"program":"","arithmetic":"",)"
                    R"("runs":[{"run":2)" +
                        kRunMembers.substr(7) + "},{" + kRunMembers + "}]}",
                    "run record 2: run 1 comes after run 2; runs are kept in order"},
        HostileCase{"TooLarge", std::string(model::session::kMaxBytes + 1, ' '),
                    "it is larger than 64 MiB, the most a session file may hold"},
        HostileCase{"NestedSeventeenDeep", nested(17), kTooDeep},
        HostileCase{"NestedAMillionDeep", nested(1000000), kTooDeep},
        HostileCase{"NestedDeepInAnUnknownMember",
                    withRun(kRunMembers + R"(,"notes":)" + nested(14)), kTooDeep},
        HostileCase{"AThousandAndOneRuns", runs(1001),
                    "it holds 1001 runs, and a session holds at most 1000"},
        HostileCase{"TenThousandRuns", runs(10000),
                    "it holds 10000 runs, and a session holds at most 1000"}),
    [](const auto& info) { return info.param.name; });

TEST(SessionReader, TakesAThousandRunsAndNestingUpToItsLimit) {
    // Here are the accepted sides of two limits whose refused sides, 1001 runs and 17 levels,
    // stand in the table above.
    EXPECT_EQ(model::readSession(runs(1000)).runs.size(), 1000u);
    // The file, its runs, a run and thirteen in a member of it: sixteen containers.
    EXPECT_EQ(model::readSession(withRun(kRunMembers + R"(,"notes":)" + nested(13))).runs.size(),
              1u);
}

TEST(SessionReader, IgnoresMembersItDoesNotKnow) {
    // Two kinds of extra member are passed over: "colour", which the format does not have, and
    // "message", which is read for errors and budget stops but has no meaning for a run that
    // ended.
    const model::Session s = model::readSession(
        withRun(kRunMembers + R"(,"colour":"red","message":"kept only for errors")"));
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.runs[0].texts, (std::array<std::string, 5>{"300", "100", "90", "5", "10"}));
    EXPECT_EQ(s.runs[0].points, (std::array<std::uint64_t, 3>{89, 49, 80}));
    EXPECT_EQ(s.runs[0].message, "");
}

} // namespace
