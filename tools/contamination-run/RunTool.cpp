/*
 * Turns the command line into one run or a sweep and the outcome into an exit status. runTool()
 * parses the options and hands over to runSingle() or runSweep(). Both start the session file
 * before any run, send the rows to the output, settle the status, and commit the session last, so
 * that it holds the finished records. The small helpers print a message and return the matching
 * status, which lets callers report and leave in one statement. A stop by a signal outranks a
 * failed run when the status is chosen.
 */
#include "RunTool.h"

#include "CsvSeries.h"
#include "FileRowSink.h"
#include "OutputClosed.h"
#include "PerformRun.h"
#include "SessionError.h"
#include "SessionFormat.h"
#include "SessionWriter.h"
#include "Shown.h"
#include "SummaryRows.h"
#include "SummarySeries.h"
#include "Sweep.h"
#include "SweepInput.h"
#include "SystemFiles.h"
#include "ToolOptions.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#ifndef CONTAMINATION_VERSION
#error "CONTAMINATION_VERSION must be defined by the build"
#endif

namespace tool {
namespace {

constexpr const char* kProgram = "contamination-run";

constexpr const char* kUsage =
    "usage: contamination-run [OPTION...] [--] N C D ph t\n"
    "       contamination-run --runs FILE|- [OPTION...]\n"
    "\n"
    "Runs the contamination model on five whole numbers, given as the window's fields take them:\n"
    "the initial contamination N and the parameters C, D, ph and t. Each may carry leading blanks\n"
    "and a sign, and may be written in hex after $, x or 0x.\n"
    "\n"
    "Prints every point as CSV (phase,step,load) in the order the run adds them.\n"
    "  --summary          print only the number of points and the first and last point of each\n"
    "                     phase\n"
    "  --no-header        leave out the header line\n"
    "  --max-points N     stop a run where a phase would add more than N points (the point\n"
    "                     budget); no budget unless asked, 10000000 with --session\n"
    "  --session OUT      also write the runs to OUT as a session file that the window opens\n"
    "  -h, --help         print this text\n"
    "  -v, --version      print the version and the arithmetic the model computes in\n"
    "\n"
    "A sweep makes many runs in one call, its output in input order for any number of jobs:\n"
    "  --runs FILE|-      a run for each row of a CSV file (- for standard input) with the\n"
    "                     header N,C,D,ph,t, or for each run of a session file; each output row\n"
    "                     starts with the run's number, the row's number from 1: run,phase,...\n"
    "  --jobs N           make up to N runs at once (default: the cores it may use)\n"
    "  --rows FIRST:LAST  make only the runs numbered FIRST to LAST (FIRST: or :LAST for open\n"
    "                     ends), keeping their numbers\n"
    "  --first-run N      number the first row of the CSV N, for a sweep split into pieces\n"
    "\n"
    "Memory: a sweep keeps at most 2 x jobs runs' output waiting at once, up to 16 MiB each; its\n"
    "peak stays under 64 MiB + 2 x jobs x the largest run's output (besides the input, which it\n"
    "reads whole).\n"
    "\n"
    "Exit status: 0 when every run ends normally, 1 when a run ends with an error or at the point\n"
    "budget (its points are printed, its message goes to stderr) or the output or the session\n"
    "cannot be written, 2 on a usage error or a malformed input, 130 or 143 when SIGINT or\n"
    "SIGTERM stopped it after a whole row.\n";

// Built as one string and written in one call, so the message and its hint stay together.
int usageError(std::FILE* err, const std::string& why) {
    const std::string message = std::string(kProgram) + ": " + why + "\nTry '" + kProgram +
                                " --help' for more information.\n";
    std::fwrite(message.data(), 1, message.size(), err);
    return kExitUsage;
}

// A malformed or unreadable input: what is wrong says it all, without the hint.
int inputError(std::FILE* err, const std::string& why) {
    const std::string message = std::string(kProgram) + ": " + why + "\n";
    std::fwrite(message.data(), 1, message.size(), err);
    return kExitUsage;
}

int failed(std::FILE* err, const std::string& why) {
    const std::string message = std::string(kProgram) + ": " + why + "\n";
    std::fwrite(message.data(), 1, message.size(), err);
    return kExitFailure;
}

int writeFailed(std::FILE* err, int error) {
    return failed(err, std::string("cannot write the output: ") + std::strerror(error));
}

// Flushes out and reports a write that failed at any point since the stream was opened.
int finishOutput(std::FILE* out, std::FILE* err, int status) {
    // ferror() may report a write that failed long before this flush, when errno no longer tells
    // why. Clearing it first means such a failure is reported as EIO and not with an unrelated
    // code.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out))
        return writeFailed(err, errno != 0 ? errno : EIO);
    return status;
}

// A run stopped by a signal is not counted here; its status comes from the stop check.
bool failedRun(const model::RunRecord& record) {
    return record.outcome == model::RunOutcome::Error ||
           record.outcome == model::RunOutcome::Budget;
}

// An explicit limit wins: --max-points 500 with --session gives 500. With --session alone the
// limit is the number of points a window's series takes, and with neither there is none.
std::uint64_t budget(const ToolOptions& o) {
    if (o.maxPoints)
        return *o.maxPoints;
    return o.session ? model::session::kWindowSeriesPoints : model::RunOptions::kNoBudget;
}

std::string sessionName(const ToolOptions& o) {
    return "'" + shown(*o.session) + "'";
}

model::Session sessionOf(std::vector<model::RunRecord> records) {
    return {CONTAMINATION_VERSION, model::arithmeticName(model::buildArithmetic()),
            std::move(records)};
}

// The session file, started before any run so that a name that cannot be written is told at
// once; null when there is none to write.
struct SessionOutput {
    std::unique_ptr<PendingFile> file;
    std::string error; // why it cannot be written
};

// Gives one of three results: nothing at all without --session, a file ready to commit, or an
// error text. Callers must look at the error before they start a run.
SessionOutput startSession(const ToolOptions& o, const ToolFiles& files) {
    if (!o.session)
        return {};
    try {
        return {files.create(*o.session), {}};
    } catch (const std::system_error& e) {
        return {nullptr, "cannot write the session " + sessionName(o) + ": " + e.code().message()};
    }
}

// Writes the session and returns the status, which a failure makes 1 unless it is a signal's.
int commitSession(const ToolOptions& o, SessionOutput& session,
                  std::vector<model::RunRecord> records, std::FILE* err, int status) {
    if (!session.file)
        return status;
    std::string why;
    try {
        // The text is complete before commit() is called, so a SessionError from writeSession()
        // leaves any earlier file of that name as it was.
        session.file->commit(model::writeSession(sessionOf(std::move(records))));
        return status;
    } catch (const model::SessionError& e) {
        why = e.what();
    } catch (const std::system_error& e) {
        why = e.code().message();
    }
    failed(err, "cannot write the session " + sessionName(o) + ": " + why);
    // Only a status of 0 becomes 1; a 130 from a signal stays 130 although the message has been
    // printed.
    return status == kExitOk ? kExitFailure : status;
}

int runSingle(const ToolOptions& o, const ToolContext& c, const ToolFiles& files) {
    SessionOutput session = startSession(o, files);
    if (!session.error.empty())
        return failed(c.err, session.error);

    // Relies on runTool() having checked that there are exactly five texts.
    const std::array<std::string, 5> texts = {o.texts[0], o.texts[1], o.texts[2], o.texts[3],
                                              o.texts[4]};
    int stopStatus = 0;
    model::RunOptions options;
    // The run asks the hook as it goes, and false ends it. The status that caused the stop is kept
    // outside the lambda, say 130 for SIGINT, because the run itself only learns that it should
    // stop.
    options.hook = [&](const model::RunProgress&) {
        stopStatus = c.stop ? c.stop() : 0;
        return stopStatus == 0;
    };
    options.maxPoints = budget(o);

    FileRowSink sink(c.out);
    model::RunRecord record;
    try {
        if (o.summary) {
            if (o.header)
                sink.rows() += "phase,points,first_step,first_load,last_step,last_load\n";
            std::array<model::SummarySeries, 3> phases;
            record = model::performRun(1, texts, phases[0], phases[1], phases[2], options);
            // The summary is complete only once the run is over, so its rows are added afterwards.
            sink.rows() += summaryRows("", phases);
        } else {
            if (o.header)
                sink.rows() += "phase,step,load\n";
            // All three series write to the same sink, which keeps the rows in the order in which
            // the run adds the points.
            CsvSeries soluble("soluble,", sink), suspended("suspended,", sink),
                total("total,", sink);
            record = model::performRun(1, texts, soluble, suspended, total, options);
        }
        // Hands on the last rows, which may be less than a block. It belongs inside the try
        // because this write can throw OutputClosed too; on that path the session is left
        // uncommitted.
        sink.flush();
    } catch (const OutputClosed& e) {
        // A reader that stopped reading wanted no more and needs no message.
        if (e.error() == EPIPE)
            return kExitFailure;
        return writeFailed(c.err, e.error());
    }
    // Taken now because the record is moved into the session at the end.
    const bool runFailed = failedRun(record);
    int status = finishOutput(c.out, c.err,
                              stopStatus != 0 ? stopStatus
                              : runFailed     ? kExitFailure
                                              : kExitOk);
    // The run's message follows the flushed output. A run that was stopped by a signal gives its
    // own status and prints nothing here.
    if (status == kExitFailure && runFailed)
        failed(c.err, shown(record.message));
    // A run that failed is saved as well, with its outcome in the record.
    return commitSession(o, session, {std::move(record)}, c.err, status);
}

// Everything that can be wrong with the input or the session is found before the first run: the
// input is read whole, parsed, narrowed to the chosen rows and tried as a session, and only then
// is the sweep started.
int runSweep(const ToolOptions& o, const ToolContext& c, const ToolFiles& files) {
    if (!o.texts.empty())
        return usageError(c.err, "--runs takes the runs from its input: expected no numbers, got " +
                                     std::to_string(o.texts.size()));
    const bool fromStdin = *o.runs == "-";
    const std::string name = fromStdin ? "standard input" : "'" + shown(*o.runs) + "'";
    std::string input;
    if (fromStdin) {
        char buffer[1 << 16];
        // fread() returns 0 both at the end and on an error, so ferror() has to tell them apart
        // after the loop.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, c.in)) > 0;)
            input.append(buffer, got);
        if (std::ferror(c.in))
            return inputError(c.err, "cannot read " + name + ": " + std::strerror(errno));
    } else {
        try {
            input = files.read(*o.runs);
        } catch (const std::system_error& e) {
            return inputError(c.err, "cannot read " + name + ": " + e.code().message());
        }
    }
    if (o.firstRun && isSessionInput(input))
        return usageError(c.err, "--first-run numbers the rows of a CSV input; the runs of a "
                                 "session keep their numbers");

    SweepRows rows;
    try {
        // Rows are numbered from 1 unless told otherwise; with --first-run 101 the first row is
        // run 101.
        rows = readSweepInput(input, o.firstRun.value_or(1));
    } catch (const InputError& e) {
        return inputError(c.err, name + ": " + e.what());
    }
    // The parsed rows do not need the raw text any more, so it is dropped before the runs begin.
    input = {};
    // Selecting comes after numbering, so --rows 3:5 keeps the numbers 3 to 5.
    if (o.rows)
        rows.select(o.rows->first, o.rows->last);

    if (o.session) {
        // What a session cannot hold is told before the runs, not after them.
        std::vector<model::RunRecord> texts;
        // With too many rows the copying is skipped, as the check below throws in any case.
        if (rows.size() <= model::session::kMaxRuns)
            for (std::size_t row = 0; row < rows.size(); ++row) {
                model::RunRecord& record = texts.emplace_back();
                record.number = rows.number(row);
                record.texts = rows.texts(row);
            }
        try {
            if (rows.size() > model::session::kMaxRuns)
                throw model::SessionError(
                    "a session file holds at most " + std::to_string(model::session::kMaxRuns) +
                    " runs, and this sweep has " + std::to_string(rows.size()));
            // A trial with numbers and texts but no results. The returned text is discarded; only
            // a SessionError matters, and it ends the call as a usage error.
            model::writeSession(sessionOf(std::move(texts)));
        } catch (const model::SessionError& e) {
            return usageError(c.err, "--session: " + std::string(e.what()));
        }
    }
    SessionOutput session = startSession(o, files);
    if (!session.error.empty())
        return failed(c.err, session.error);

    Sweep::Settings settings;
    // The --jobs option comes first, then the context's core count, where 0 means not given, then
    // the cores found on this machine.
    settings.jobs = o.jobs.value_or(c.cores != 0 ? c.cores : availableCores());
    settings.summary = o.summary;
    settings.header = o.header;
    settings.maxPoints = budget(o);
    // Records are kept only when there is a session to write them to.
    settings.keepRecords = o.session.has_value();
    Sweep sweep(rows, settings, c.out, c.err, c.stop);
    Sweep::Result result = sweep.run();

    int status = result.stopStatus != 0 ? result.stopStatus
                 : result.anyFailed     ? kExitFailure
                                        : kExitOk;
    // A reader that has gone away gets no message, and a signal's status survives it. Any other
    // write error is reported and makes the status 1, even after a signal. The stream is flushed
    // only when no write has failed so far.
    if (result.writeError == EPIPE)
        status = result.stopStatus != 0 ? result.stopStatus : kExitFailure;
    else if (result.writeError != 0)
        status = writeFailed(c.err, result.writeError);
    else
        status = finishOutput(c.out, c.err, status);
    // Unlike in a single run, the session is written even when the output failed.
    return commitSession(o, session, std::move(result.records), c.err, status);
}

} // namespace

// Counts the cores this process may run on, which can be fewer than the machine has. If the
// affinity cannot be read, the hardware count is used; that may be 0 when unknown, hence the
// minimum of 1.
unsigned availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

int runTool(std::span<const std::string> args, const ToolContext& c) {
    ToolOptions o;
    if (const std::string wrong = parseOptions(args, o); !wrong.empty())
        return usageError(c.err, wrong);
    // Help and version are answered before the numbers are counted, so they work without any.
    if (o.help) {
        std::fputs(kUsage, c.out);
        return finishOutput(c.out, c.err, kExitOk);
    }
    if (o.version) {
        std::fprintf(c.out, "%s %s\narithmetic: %s\n", kProgram, CONTAMINATION_VERSION,
                     model::arithmeticName(model::buildArithmetic()));
        return finishOutput(c.out, c.err, kExitOk);
    }
    // Lives until the chosen run function returns, since files may refer to it.
    const SystemFiles system;
    const ToolFiles& files = c.files ? *c.files : system;
    if (o.runs)
        return runSweep(o, c, files);
    // These options would have no effect on a single run, so giving one is an error; the first in
    // this order is named.
    for (const auto& [given, name] :
         {std::pair{o.jobs.has_value(), "--jobs"}, std::pair{o.rows.has_value(), "--rows"},
          std::pair{o.firstRun.has_value(), "--first-run"}})
        if (given)
            return usageError(c.err, std::string(name) + " works only in a sweep, with --runs");
    if (o.texts.size() != 5)
        return usageError(c.err, "expected 5 numbers, got " + std::to_string(o.texts.size()));
    return runSingle(o, c, files);
}

// A shorter form for callers with only two streams and a stop check; the context's other members
// keep their defaults.
int runTool(std::span<const std::string> args, std::FILE* out, std::FILE* err,
            const StopCheck& stop) {
    ToolContext context;
    context.out = out;
    context.err = err;
    context.stop = stop;
    return runTool(args, context);
}

} // namespace tool
