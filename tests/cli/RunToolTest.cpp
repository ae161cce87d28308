// contamination-run's entry point called as a library, as a fuzzer or another front end calls it:
// its streams, its exit statuses and its stop check, with no process around it.

#include "RunTool.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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

Result runWith(const std::vector<std::string>& args, const tool::StopCheck& stop = {}) {
    File out(std::tmpfile()), err(std::tmpfile());
    const int status = tool::runTool(args, out.get(), err.get(), stop);
    return {status, contents(out.get()), contents(err.get())};
}

const std::vector<std::string> kStartup = {"300", "100", "90", "5", "10"};
const std::vector<std::string> kEndless = {"--", "300", "100", "90", "5", "-10"};

TEST(RunTool, RunsAndReturnsZero) {
    const Result r = runWith(kStartup);
    EXPECT_EQ(r.status, tool::kExitOk);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("phase,step,load\nsoluble,1,"));
    // 89 + 49 + 80 points and the header.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 89 + 49 + 80);
}

TEST(RunTool, KeepsNothingBetweenCalls) {
    EXPECT_EQ(runWith(kStartup).out, runWith(kStartup).out);
}

struct UsageCase {
    std::vector<std::string> args;
    std::string why;
};

class RunToolUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(RunToolUsage, OneLineAndAHint) {
    const Result r = runWith(GetParam().args);
    EXPECT_EQ(r.status, tool::kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "contamination-run: " + GetParam().why +
                         "\nTry 'contamination-run --help' for more information.\n");
}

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
    const Result r = runWith(kEndless, [&] { return ++calls < 20 ? 0 : 143; });
    EXPECT_EQ(r.status, 143);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(calls, 20);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 2) << last;
}

TEST(RunTool, StopCheckInSummaryModeStillPrintsTheSummary) {
    const Result r =
        runWith({"--summary", "--", "300", "100", "90", "5", "-10"}, [] { return 130; });
    EXPECT_EQ(r.status, 130);
    EXPECT_TRUE(r.out.starts_with("phase,points,first_step,first_load,last_step,last_load\n"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
}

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
