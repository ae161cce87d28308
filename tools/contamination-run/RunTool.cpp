#include "RunTool.h"

#include "ContaminationRun.h"
#include "CsvSeries.h"
#include "FixedFieldTexts.h"
#include "OutputClosed.h"
#include "PointText.h"
#include "RunCancelled.h"
#include "RunError.h"
#include "SummarySeries.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#ifndef CONTAMINATION_VERSION
#error "CONTAMINATION_VERSION must be defined by the build"
#endif

namespace tool {
namespace {

constexpr const char* kProgram = "contamination-run";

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
    "  --version  print the version and the arithmetic the model computes in\n"
    "\n"
    "Exit status: 0 when the run ends normally, 1 when it ends with an error (the points before\n"
    "it are printed, the message goes to stderr) or the output cannot be written, 2 on a usage\n"
    "error, 130 or 143 when SIGINT or SIGTERM stopped it after a whole row.\n";

// An argument as a message shows it: control characters and NUL as \xNN, so the message stays
// one line whatever the argument holds.
std::string shown(std::string_view arg) {
    std::string text;
    for (const char c : arg) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            constexpr const char* kHex = "0123456789abcdef";
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        } else {
            text += c;
        }
    }
    return text;
}

int usageError(std::FILE* err, const std::string& why) {
    const std::string message = std::string(kProgram) + ": " + why + "\nTry '" + kProgram +
                                " --help' for more information.\n";
    std::fwrite(message.data(), 1, message.size(), err);
    return kExitUsage;
}

int writeFailed(std::FILE* err, int error) {
    std::fprintf(err, "%s: cannot write the output: %s\n", kProgram, std::strerror(error));
    return kExitFailure;
}

// Flushes out and reports a write that failed at any point since the stream was opened.
int finishOutput(std::FILE* out, std::FILE* err, int status) {
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out))
        return writeFailed(err, errno != 0 ? errno : EIO);
    return status;
}

void printSummary(std::FILE* out, const char* phase, const model::SummarySeries& s) {
    std::string row = std::string(phase) + ',' + std::to_string(s.count());
    for (const auto* p : {&s.first(), &s.last()}) {
        row += ',';
        if (*p)
            row += model::stepText((*p)->x) + ',' + model::loadText((*p)->y);
        else
            row += ',';
    }
    row += '\n';
    std::fputs(row.c_str(), out);
}

struct Arguments {
    bool summary = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> texts;
};

// Returns an empty text on success, else what is wrong with the command line.
std::string parse(std::span<const std::string> args, Arguments& parsed) {
    bool optionsDone = false;
    for (const std::string& arg : args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--summary") {
            parsed.summary = true;
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            parsed.help = true;
        } else if (!optionsDone && arg == "--version") {
            parsed.version = true;
        } else if (!optionsDone && std::string_view(arg).starts_with("--")) {
            return "unknown option '" + shown(arg) + "'";
        } else {
            parsed.texts.push_back(arg);
        }
    }
    return {};
}

} // namespace

int runTool(std::span<const std::string> args, std::FILE* out, std::FILE* err,
            const StopCheck& stop) {
    Arguments parsed;
    if (const std::string wrong = parse(args, parsed); !wrong.empty())
        return usageError(err, wrong);
    if (parsed.help) {
        std::fputs(kUsage, out);
        return finishOutput(out, err, kExitOk);
    }
    if (parsed.version) {
        std::fprintf(out, "%s %s\narithmetic: %s\n", kProgram, CONTAMINATION_VERSION,
                     model::arithmeticName(model::buildArithmetic()));
        return finishOutput(out, err, kExitOk);
    }
    if (parsed.texts.size() != 5)
        return usageError(err, "expected 5 numbers, got " + std::to_string(parsed.texts.size()));

    const model::FixedFieldTexts fields(
        {parsed.texts[0], parsed.texts[1], parsed.texts[2], parsed.texts[3], parsed.texts[4]});

    int stopStatus = 0;
    const model::ProgressHook hook = [&](const model::RunProgress&) {
        stopStatus = stop ? stop() : 0;
        return stopStatus == 0;
    };

    std::string failure;
    auto runInto = [&](model::ResultSeries& soluble, model::ResultSeries& suspended,
                       model::ResultSeries& total) {
        try {
            model::ContaminationRun(fields, soluble, suspended, total).run(hook);
        } catch (const model::RunCancelled&) {
            // Stopped between rows: what was written is whole and is flushed below.
        } catch (const model::RunError& e) {
            failure = e.what();
        }
    };

    if (parsed.summary) {
        model::SummarySeries soluble, suspended, total;
        runInto(soluble, suspended, total);
        std::fputs("phase,points,first_step,first_load,last_step,last_load\n", out);
        printSummary(out, "soluble", soluble);
        printSummary(out, "suspended", suspended);
        printSummary(out, "total", total);
    } else {
        std::fputs("phase,step,load\n", out);
        CsvSeries soluble("soluble", out), suspended("suspended", out), total("total", out);
        try {
            runInto(soluble, suspended, total);
        } catch (const OutputClosed& e) {
            // A reader that stopped reading wanted no more and needs no message.
            if (e.error() == EPIPE)
                return kExitFailure;
            return writeFailed(err, e.error());
        }
    }
    const int status = finishOutput(out, err,
                                    stopStatus != 0   ? stopStatus
                                    : failure.empty() ? kExitOk
                                                      : kExitFailure);
    if (status == kExitFailure && !failure.empty())
        std::fprintf(err, "%s: %s\n", kProgram, failure.c_str());
    return status;
}

} // namespace tool
