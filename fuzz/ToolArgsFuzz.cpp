// Fuzzes the batch tool's command line: the input, split at NUL bytes, is the argument vector.
// Whatever it holds, the tool must not crash and must end in one of its stated ways: a usage error
// (status 2, one line and the hint on stderr, nothing on stdout), help or version text, or a run
// whose output is whole CSV rows, ending normally, with a run error, or stopped by the check.
#include "RunTool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kStopped = 77;
constexpr std::string_view kProgram = "contamination-run: ";
constexpr std::string_view kHint = "Try 'contamination-run --help' for more information.\n";

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "tool arguments: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A stream that collects what is written to it in memory.
class Capture {
public:
    Capture() : stream_(open_memstream(&data_, &size_)) {
        if (stream_ == nullptr)
            std::abort();
    }
    ~Capture() {
        std::fclose(stream_);
        std::free(data_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::FILE* stream() { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

bool oneLine(std::string_view text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

void checkRows(const std::string& out) {
    if (!out.empty() && out.back() != '\n')
        fail("output ends in a cut row", out.substr(out.rfind('\n') + 1));
    std::size_t start = 0;
    bool header = true;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string_view row(out.data() + start, end - start);
        start = end + 1;
        if (header) {
            if (row != "phase,step,load" &&
                row != "phase,points,first_step,first_load,last_step,last_load")
                fail("a run's output without its header", std::string(row));
            header = false;
            continue;
        }
        if (!row.starts_with("soluble,") && !row.starts_with("suspended,") &&
            !row.starts_with("total,"))
            fail("a row of no phase", std::string(row));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte says after how many progress reports the run is stopped.
    const int stopAfter = data[0] % 4;
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty() && args.size() < 12) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }

    Capture out;
    Capture err;
    int reports = 0;
    const int status = tool::runTool(args, out.stream(), err.stream(),
                                     [&] { return ++reports > stopAfter ? kStopped : 0; });
    const std::string written = out.text();
    const std::string message = err.text();

    switch (status) {
    case tool::kExitUsage: {
        const std::size_t hint = message.size() >= kHint.size() ? message.size() - kHint.size() : 0;
        if (!message.starts_with(kProgram) || message.substr(hint) != kHint ||
            !oneLine(std::string_view(message).substr(0, hint)))
            fail("a usage error that is not one line and the hint", message);
        if (!written.empty())
            fail("a usage error with output", written);
        break;
    }
    case tool::kExitOk:
    case kStopped:
        if (!message.empty())
            fail("a message from a run that did not fail", message);
        if (!written.starts_with("usage:") && !written.starts_with("contamination-run "))
            checkRows(written);
        break;
    case tool::kExitFailure:
        if (!message.starts_with(kProgram) || message.back() != '\n')
            fail("a failure without its message", message);
        checkRows(written);
        break;
    default:
        fail("an exit status the tool does not state", std::to_string(status));
    }
    if (status == kStopped && reports <= stopAfter)
        fail("stopped without being asked");
    return 0;
}
