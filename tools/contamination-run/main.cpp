// contamination-run: a contamination run from the command line, its points as CSV on stdout.

#include "ContaminationRun.h"
#include "CsvSeries.h"
#include "FixedFieldTexts.h"
#include "OutputClosed.h"
#include "RunError.h"
#include "SummarySeries.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: contamination-run [--summary] [--] N C D ph t\n"
    "\n"
    "Runs the contamination model on five whole numbers, given as the window's fields take them:\n"
    "the initial contamination N and the parameters C, D, ph and t. Each may carry leading blanks\n"
    "and a sign, and may be written in hex after $, x or 0x.\n"
    "\n"
    "Prints every point as CSV (phase,step,load) in the order the run adds them.\n"
    "  --summary  print only the number of points and the first and last point of each phase\n"
    "  --help     print this text\n"
    "\n"
    "Exit status: 0 when the run ends normally, 1 when it ends with an error (the points before\n"
    "it are printed, the message goes to stderr), 2 on a usage error.\n";

int usageError(const std::string& why) {
    std::fprintf(stderr, "contamination-run: %s\n\n%s", why.c_str(), kUsage);
    return 2;
}

std::string number(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void printSummary(const char* phase, const model::SummarySeries& s) {
    std::string row = std::string(phase) + ',' + std::to_string(s.count());
    for (const auto* p : {&s.first(), &s.last()}) {
        row += ',';
        if (*p)
            row += std::to_string(static_cast<long long>((*p)->x)) + ',' + number((*p)->y);
        else
            row += ',';
    }
    std::printf("%s\n", row.c_str());
}

} // namespace

int main(int argc, char** argv) {
    bool summary = false;
    bool optionsDone = false;
    std::vector<std::string> texts;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--summary") {
            summary = true;
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!optionsDone && arg.starts_with("--")) {
            return usageError("unknown option '" + std::string(arg) + "'");
        } else {
            texts.emplace_back(arg);
        }
    }
    if (texts.size() != 5)
        return usageError("expected 5 numbers, got " + std::to_string(texts.size()));

    const model::FixedFieldTexts fields({texts[0], texts[1], texts[2], texts[3], texts[4]});

    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    std::string failure;
    if (summary) {
        model::SummarySeries soluble, suspended, total;
        try {
            model::ContaminationRun(fields, soluble, suspended, total).run();
        } catch (const model::RunError& e) {
            failure = e.what();
        }
        std::puts("phase,points,first_step,first_load,last_step,last_load");
        printSummary("soluble", soluble);
        printSummary("suspended", suspended);
        printSummary("total", total);
    } else {
        std::puts("phase,step,load");
        CsvSeries soluble("soluble", stdout), suspended("suspended", stdout),
            total("total", stdout);
        try {
            model::ContaminationRun(fields, soluble, suspended, total).run();
        } catch (const model::RunError& e) {
            failure = e.what();
        } catch (const OutputClosed& e) {
            // A reader that stopped reading wanted no more; any other write error is reported.
            if (e.error() == EPIPE)
                return 1;
            std::fprintf(stderr, "contamination-run: cannot write the output: %s\n",
                         std::strerror(e.error()));
            return 1;
        }
    }
    const bool written = std::fflush(stdout) == 0;
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return written ? 0 : 1;
}
