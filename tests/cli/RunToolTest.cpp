// contamination-run's entry point called as a library, as a fuzzer or another front end calls it:
// its streams, its exit statuses and its stop check, with no process around it.

#include "RunTool.h"

#include "PrintableText.h"
#include "ToolFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// unique_ptr does not call its deleter on null, so a stream that failed to open never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads from the start whatever the tool wrote. The flush and rewind come first because a stream
// that was last written may not be read until it is flushed or repositioned.
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    return text;
}

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Both texts are read back while the return value is built, before the two temporary streams close
// and vanish at the end of the scope.
Result runWith(const std::vector<std::string>& args, const tool::StopCheck& stop = {}) {
    File out(std::tmpfile()), err(std::tmpfile());
    const int status = tool::runTool(args, out.get(), err.get(), stop);
    return {status, contents(out.get()), contents(err.get())};
}

const std::vector<std::string> kStartup = {"300", "100", "90", "5", "10"};
// The leading "--" ends the options, so that "-10" is taken as a number. With this negative t the
// run has no end of its own: a test that uses it needs a stop check or a failing write.
const std::vector<std::string> kEndless = {"--", "300", "100", "90", "5", "-10"};

TEST(RunTool, RunsAndReturnsZero) {
    const Result r = runWith(kStartup);
    EXPECT_EQ(r.status, tool::kExitOk);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("phase,step,load\nsoluble,1,"));
    // 89 + 49 + 80 points and the header.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 89 + 49 + 80);
}

// Both calls run in one process, so anything the first left behind in the tool's state would show
// as a difference in the second's output.
TEST(RunTool, KeepsNothingBetweenCalls) {
    EXPECT_EQ(runWith(kStartup).out, runWith(kStartup).out);
}

// `why` is only the middle of the message; the test adds the program's name before it and the hint
// after it.
struct UsageCase {
    std::vector<std::string> args;
    std::string why;
};

// The arguments as a test's name shows them.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << '{';
    for (std::size_t i = 0; i < c.args.size(); ++i)
        *os << (i > 0 ? ", " : "") << '"' << test_text::printable(c.args[i]) << '"';
    *os << '}';
}

class RunToolUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(RunToolUsage, OneLineAndAHint) {
    const Result r = runWith(GetParam().args);
    EXPECT_EQ(r.status, tool::kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "contamination-run: " + GetParam().why +
                         "\nTry 'contamination-run --help' for more information.\n");
}

// After "--" even "--summary" counts as a number, hence six. The NUL case passes its length of 4,
// since a string built from the bare literal would end at the NUL and hold just "--". The messages
// escape control characters with lowercase hex digits, where the test names use uppercase ones.
INSTANTIATE_TEST_SUITE_P(
    Table, RunToolUsage,
    testing::Values(UsageCase{{}, "expected 5 numbers, got 0"},
                    UsageCase{{"1", "2", "3", "4"}, "expected 5 numbers, got 4"},
                    UsageCase{{"--x", "1", "2", "3", "4", "5"}, "unknown option '--x'"},
                    UsageCase{{"--", "--summary", "1", "2", "3", "4", "5"},
                              "expected 5 numbers, got 6"},
                    UsageCase{{std::string("--\0x", 4)}, "unknown option '--\\x00x'"},
                    UsageCase{{"--a\nb\x7f"}, "unknown option '--a\\x0ab\\x7f'"}));

TEST(RunTool, StopCheckEndsAfterAWholeRowWithItsStatus) {
    int calls = 0;
    // Calls 1 to 19 return 0 and the 20th returns 143, which becomes the exit status. That `calls`
    // ends at exactly 20 shows the tool does not ask again once it has been told to stop.
    const Result r = runWith(kEndless, [&] { return ++calls < 20 ? 0 : 143; });
    EXPECT_EQ(r.status, 143);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(calls, 20);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    // The search starts at size - 2 to step over the final newline: in "a\nb,c,d\n", 8 characters
    // long, it starts at 6, finds the newline at 1 and leaves "b,c,d\n". Two commas then mean a
    // whole row of three fields.
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 2) << last;
}

// The check asks for a stop at its very first call, yet the header and one row for each of the
// three phases are expected, four lines in all.
TEST(RunTool, StopCheckInSummaryModeStillPrintsTheSummary) {
    const Result r =
        runWith({"--summary", "--", "300", "100", "90", "5", "-10"}, [] { return 130; });
    EXPECT_EQ(r.status, 130);
    EXPECT_TRUE(r.out.starts_with("phase,points,first_step,first_load,last_step,last_load\n"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
}

// /dev/full opens normally and fails each write with ENOSPC. Short texts such as the help may sit
// in the stream's buffer until it is flushed, so an error at the flush has to count too. The
// endless run gets no stop check here, so only noticing the failed write can end it.
TEST(RunTool, FailedWritesAreReported) {
    for (const auto& args : {kStartup, kEndless, std::vector<std::string>{"--help"},
                             std::vector<std::string>{"--version"}}) {
        File full(std::fopen("/dev/full", "w")), err(std::tmpfile());
        ASSERT_TRUE(full);
        EXPECT_EQ(tool::runTool(args, full.get(), err.get()), tool::kExitFailure);
        EXPECT_EQ(contents(err.get()),
                  "contamination-run: cannot write the output: No space left on device\n");
    }
}

} // namespace

namespace {

// Files that live in memory: a test's inputs, and the sessions the tool commits.
class MemoryFiles : public ToolFiles {
public:
    std::string read(const std::string& path) const override {
        const auto it = inputs.find(path);
        if (it == inputs.end())
            throw std::system_error(ENOENT, std::generic_category());
        return it->second;
    }
    // Refuses a path under /unwritable/ at creation, before there is any content to commit.
    std::unique_ptr<PendingFile> create(const std::string& path) const override {
        if (path.starts_with("/unwritable/"))
            throw std::system_error(EACCES, std::generic_category());
        // The interface makes create() const, while a commit has to change the map. The cast is
        // valid because the tests declare their MemoryFiles objects non-const.
        return std::make_unique<Pending>(const_cast<MemoryFiles&>(*this), path);
    }

    std::map<std::string, std::string> inputs;
    // Kept apart from `inputs`: a committed session can be read back only after the test copies it
    // over.
    std::map<std::string, std::string> committed;

private:
    // Refers to its MemoryFiles, which must outlive it. Until commit() is called nothing appears
    // in `committed`, and a second commit to the same path replaces the first.
    struct Pending : PendingFile {
        Pending(MemoryFiles& files, std::string path) : files(files), path(std::move(path)) {}
        void commit(std::string_view content) override { files.committed[path] = content; }
        MemoryFiles& files;
        std::string path;
    };
};

// Five runs: a plain one, one with a field that is no number, one that fails on t = 0, an endless
// one, and one whose numbers are spelled in other ways (0x5A is 90) and must pass without a
// message.
const std::string kSweep = "N,C,D,ph,t\n300,100,90,5,10\n300,100,abc,5,10\n"
                           "300,100,90,5,0\n300,100,90,5,-10\n\" 300\",$64,0x5A,+5,10\n";

struct Sweep {
    int status;
    std::string out;
    std::string err;
};

// There is no standard input in this context, so the runs must come from `files`. The core count
// is fixed to keep the context the same on every machine.
Sweep sweep(const std::vector<std::string>& args, MemoryFiles& files,
            const tool::StopCheck& stop = {}) {
    File out(std::tmpfile()), err(std::tmpfile());
    tool::ToolContext context;
    context.in = nullptr;
    context.out = out.get();
    context.err = err.get();
    context.stop = stop;
    context.files = &files;
    context.cores = 3;
    const int status = tool::runTool(args, context);
    return {status, contents(out.get()), contents(err.get())};
}

// One job gives the reference; 8 and 64 jobs are more than the five runs. Messages must come in
// run order whichever run finishes first, and a failed run must not keep the later ones from being
// made.
TEST(RunToolSweep, TheSameBytesForAnyNumberOfJobs) {
    MemoryFiles files;
    files.inputs["sweep.csv"] = kSweep;
    const Sweep one = sweep({"--runs", "sweep.csv", "--max-points", "5000", "--jobs", "1"}, files);
    EXPECT_EQ(one.status, tool::kExitFailure);
    EXPECT_EQ(one.err, "contamination-run: run 2: 'abc' is not a valid integer value\n"
                       "contamination-run: run 3: Invalid floating point operation\n"
                       "contamination-run: run 4: the total phase reached the point budget of "
                       "5000 points\n");
    EXPECT_TRUE(one.out.starts_with("run,phase,step,load\n1,soluble,1,199.99988888888888\n"));
    for (const char* jobs : {"2", "8", "64"}) {
        const Sweep many =
            sweep({"--runs", "sweep.csv", "--max-points", "5000", "--jobs", jobs}, files);
        EXPECT_EQ(many.status, one.status) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
        EXPECT_EQ(many.err, one.err) << jobs;
    }
}

TEST(RunToolSweep, ASessionIsCommittedAndReplaysTheSweep) {
    MemoryFiles files;
    files.inputs["sweep.csv"] = kSweep;
    // No --max-points here, so the endless run goes on to the default budget; --summary keeps its
    // millions of points out of the output.
    const Sweep first = sweep({"--runs", "sweep.csv", "--summary", "--session", "s.ctm"}, files);
    ASSERT_EQ(files.committed.count("s.ctm"), 1u);
    // The session's own budget, the most a window's series holds, stopped the endless run.
    EXPECT_NE(first.err.find("run 4: the total phase reached the point budget of 10000000 points"),
              std::string::npos);
    files.inputs["s.ctm"] = files.committed["s.ctm"];
    const Sweep replay = sweep({"--runs", "s.ctm", "--summary"}, files);
    EXPECT_EQ(replay.out, first.out);
    EXPECT_EQ(replay.err, first.err);
    EXPECT_EQ(replay.status, first.status);
}

// Even the header is missing from the output, so the session file must be created before anything
// is written.
TEST(RunToolSweep, ASessionThatCannotBeWrittenStopsTheSweepBeforeItsRuns) {
    MemoryFiles files;
    files.inputs["sweep.csv"] = kSweep;
    const Sweep r = sweep({"--runs", "sweep.csv", "--session", "/unwritable/s.ctm"}, files);
    EXPECT_EQ(r.status, tool::kExitFailure);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "contamination-run: cannot write the session '/unwritable/s.ctm': "
                     "Permission denied\n");
}

TEST(RunToolSweep, TheStopCheckEndsTheSweepAfterTheRunBeingWritten) {
    MemoryFiles files;
    files.inputs["sweep.csv"] = "N,C,D,ph,t\n300,100,90,5,10\n300,100,90,5,-10\n"
                                "300,100,90,5,10\n300,100,90,5,-10\n";
    // Atomic, so that the count holds even if several jobs' threads call the check. From the 31st
    // call on it keeps answering 130. Run 4 is endless too, so the sweep can return only if that
    // run is also cut short or never started.
    std::atomic<int> calls = 0;
    const Sweep r = sweep({"--runs", "sweep.csv", "--jobs", "4", "--session", "s.ctm"}, files,
                          [&] { return ++calls > 30 ? 130 : 0; });
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    // The endless second run is the one being written; the runs after it are not written.
    EXPECT_TRUE(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1).starts_with("2,total,"));
    EXPECT_EQ(r.out.find("\n3,"), std::string::npos);
    files.inputs["s.ctm"] = files.committed.at("s.ctm");
    // The replay has no stop check, yet must end and give the same bytes: the session has to
    // record where the second run was stopped.
    EXPECT_EQ(sweep({"--runs", "s.ctm"}, files).out, r.out);
}

TEST(RunToolSweep, AFailedWriteEndsTheSweep) {
    MemoryFiles files;
    std::string many = "N,C,D,ph,t\n";
    // 500 runs of 218 rows make 109,000 rows, far more than a stream buffers, so the write fails
    // while runs are still being made.
    for (int k = 0; k < 500; ++k)
        many += "300,100,90,5,10\n";
    files.inputs["sweep.csv"] = many;
    File full(std::fopen("/dev/full", "w")), err(std::tmpfile());
    ASSERT_TRUE(full);
    tool::ToolContext context;
    context.out = full.get();
    context.err = err.get();
    context.files = &files;
    const std::vector<std::string> args = {"--runs", "sweep.csv", "--jobs", "4"};
    EXPECT_EQ(tool::runTool(args, context), tool::kExitFailure);
    EXPECT_EQ(contents(err.get()),
              "contamination-run: cannot write the output: No space left on device\n");
}

// A row with a missing field is a usage error that refuses the whole input before any output,
// unlike the unreadable number in kSweep, which costs only its own run.
TEST(RunToolSweep, ReadsStandardInputAndNamesItInMessages) {
    MemoryFiles files;
    File in(std::tmpfile()), out(std::tmpfile()), err(std::tmpfile());
    std::fputs("N,C,D,ph,t\n1,2,3,4\n", in.get());
    // Without the rewind the tool would start reading at the end of what was just written.
    std::rewind(in.get());
    tool::ToolContext context;
    context.in = in.get();
    context.out = out.get();
    context.err = err.get();
    context.files = &files;
    const std::vector<std::string> args = {"--runs", "-"};
    EXPECT_EQ(tool::runTool(args, context), tool::kExitUsage);
    EXPECT_EQ(contents(out.get()), "");
    EXPECT_EQ(contents(err.get()),
              "contamination-run: standard input: line 2: expected 5 fields, got 4\n");
}

} // namespace
