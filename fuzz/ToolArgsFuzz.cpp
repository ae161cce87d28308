// Fuzzes the batch tool's command line: the input up to its first \x1e byte, split at NUL bytes,
// is the argument vector, and what follows that byte is the content of every file the arguments
// name and of standard input, so that --runs reads fuzzed sweeps and sessions. Files live in
// memory: the tool never touches the file system here. Whatever the input holds, the tool must
// not crash and must end in one of its stated ways: a usage error or a malformed input (status
// 2, one line and maybe the hint on stderr, nothing on stdout), help or version text, or runs
// whose output is whole CSV rows, ending normally, with a run error, or stopped by the check;
// a session it writes must read back.
#include "RunTool.h"
#include "SessionError.h"
#include "SessionReader.h"
#include "ToolFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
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

// Every file holds the fuzzed content; a session the tool commits must read back.
class FuzzFiles : public ToolFiles {
public:
    explicit FuzzFiles(std::string content) : content_(std::move(content)) {}

    std::string read(const std::string& path) const override {
        if (path.empty() || path.back() == '/')
            throw std::system_error(EISDIR, std::generic_category());
        return content_;
    }
    std::unique_ptr<PendingFile> create(const std::string& path) const override {
        if (path.starts_with("/"))
            throw std::system_error(EACCES, std::generic_category());
        return std::make_unique<Checked>();
    }

private:
    struct Checked : PendingFile {
        void commit(std::string_view content) override {
            try {
                model::readSession(content);
            } catch (const model::SessionError& e) {
                fail("a session the tool wrote does not read back", e.what());
            }
        }
    };

    std::string content_;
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
            header = false;
            if (row == "phase,step,load" ||
                row == "phase,points,first_step,first_load,last_step,last_load" ||
                row == "run,phase,step,load" ||
                row == "run,phase,points,first_step,first_load,last_step,last_load")
                continue;
        }
        // A sweep's rows, with or without the header, start with their run's number.
        std::string_view phase = row;
        if (!row.empty() && row.front() >= '1' && row.front() <= '9') {
            const std::size_t comma = row.find(',');
            if (comma == std::string_view::npos ||
                row.substr(0, comma).find_first_not_of("0123456789") != std::string_view::npos)
                fail("a sweep's row without its run number", std::string(row));
            phase = row.substr(comma + 1);
        }
        if (!phase.starts_with("soluble,") && !phase.starts_with("suspended,") &&
            !phase.starts_with("total,"))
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
    std::string content;
    if (const std::size_t split = rest.find('\x1e'); split != std::string_view::npos) {
        content = rest.substr(split + 1);
        rest = rest.substr(0, split);
    }
    while (!rest.empty() && args.size() < 12) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }

    Capture in;
    std::fwrite(content.data(), 1, content.size(), in.stream());
    std::fflush(in.stream());
    std::rewind(in.stream());
    Capture out;
    Capture err;
    const FuzzFiles files(content);
    std::atomic<int> reports = 0;
    tool::ToolContext context;
    context.in = in.stream();
    context.out = out.stream();
    context.err = err.stream();
    context.stop = [&] { return ++reports > stopAfter ? kStopped : 0; };
    context.files = &files;
    context.cores = 2;
    const int status = tool::runTool(args, context);
    const std::string written = out.text();
    const std::string message = err.text();

    switch (status) {
    case tool::kExitUsage: {
        const std::size_t hint =
            message.ends_with(kHint) ? message.size() - kHint.size() : message.size();
        if (!message.starts_with(kProgram) || !oneLine(std::string_view(message).substr(0, hint)))
            fail("a usage error that is not one line and maybe the hint", message);
        if (!written.empty())
            fail("a usage error with output", written);
        break;
    }
    case tool::kExitOk:
    case kStopped:
        // A sweep stopped by the check has told of the runs that failed before it.
        if (!message.empty() && (status == tool::kExitOk || !message.starts_with(kProgram)))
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
