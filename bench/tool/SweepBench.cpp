// A sweep of 2,000 runs of 10,000 to 200,000 points each on 1, 2, 4, 8 and 15 jobs. Every
// iteration runs the same sweep on one job too, right before, so that each speed-up is measured
// against one job under the same load from elsewhere; "speedup" is their ratio over all
// iterations and "load" the machine's load average when the benchmark ended. The output goes to
// /dev/null; once for each number of jobs it goes to a hash first, and a sweep whose bytes differ
// from one job's fails the benchmark. Processes/summary is the ceiling the machine gives: the
// same sweep split into N processes of one job each, against one job in the same way, their
// joined output checked against one job's. PeakMemory runs the program itself and compares its
// peak resident memory with the bound --help states: 64 MiB + 2 x jobs x the largest run's
// output, and PeakMemoryOfLongRuns with runs longer than a run may hold unwritten.
#include "RunTool.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 2000;

// N = 2147483647, C = 0, D = 1 and t = 1 leave the soluble and total phases without a point, and
// the suspended phase makes 10 ph - 1 points, its load never running out.
std::string sweepFile() {
    static const std::string path = [] {
        std::string name = "/tmp/sweep-bench-XXXXXX";
        const int fd = mkstemp(name.data());
        std::mt19937 random(21);
        std::uniform_int_distribution<int> ph(1000, 20000);
        std::string text = "N,C,D,ph,t\n";
        for (int k = 0; k < kRuns; ++k)
            text += "2147483647,0,1," + std::to_string(ph(random)) + ",1\n";
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        close(fd);
        std::atexit([] { unlink(path.c_str()); });
        return name;
    }();
    return path;
}

std::vector<std::string> arguments(int jobs, bool summary) {
    std::vector<std::string> args = {"--runs", sweepFile(), "--jobs", std::to_string(jobs)};
    if (summary)
        args.push_back("--summary");
    return args;
}

// Runs the sweep into the stream and returns the seconds it took.
double timedSweep(int jobs, bool summary, std::FILE* out) {
    const auto start = std::chrono::steady_clock::now();
    const int status = tool::runTool(arguments(jobs, summary), out, stderr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (status != tool::kExitOk)
        std::abort();
    return took.count();
}

// A stream that keeps only a hash and a count of what is written to it.
struct Digest {
    std::uint64_t hash = 1469598103934665603u;
    std::uint64_t bytes = 0;
    bool operator==(const Digest&) const = default;
};

void add(Digest& d, const char* data, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k)
        d.hash = (d.hash ^ static_cast<unsigned char>(data[k])) * 1099511628211u;
    d.bytes += size;
}

Digest computeDigest(int jobs, bool summary) {
    Digest digest;
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        add(*static_cast<Digest*>(cookie), data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* out = fopencookie(&digest, "w", io);
    timedSweep(jobs, summary, out);
    std::fclose(out);
    return digest;
}

Digest digestOf(int jobs, bool summary) {
    static const Digest one[2] = {computeDigest(1, false), computeDigest(1, true)};
    return jobs == 1 ? one[summary] : computeDigest(jobs, summary);
}

// /dev/null as it is: opened without O_CREAT, so that a missing device is never replaced by a
// regular file that fills the disk.
std::FILE* openNull() {
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        std::abort();
    return fdopen(fd, "w");
}

void Scaling(benchmark::State& state, bool summary) {
    const int jobs = static_cast<int>(state.range(0));
    if (!(digestOf(jobs, summary) == digestOf(1, summary))) {
        state.SkipWithError("the output differs from that of one job");
        return;
    }
    std::FILE* null = openNull();
    double one = 0, many = 0;
    for (auto _ : state) {
        one += timedSweep(1, summary, null);
        const double took = timedSweep(jobs, summary, null);
        many += took;
        state.SetIterationTime(took);
    }
    std::fclose(null);
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["speedup"] = one / many;
    state.counters["one_job_s"] = one / static_cast<double>(state.iterations());
    state.counters["load"] = load[0];
    state.counters["runs/s"] = benchmark::Counter(kRuns * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// The baseline of a perfect split: the same sweep as N processes of the program at once, each
// making one job's share of the rows with --rows (the first with the header), so the speed-up
// the machine gives independent processes under the same load. Returns the seconds; with files,
// piece k writes to files[k] instead of /dev/null.
double timedProcesses(int count, bool summary, const std::vector<std::string>& files = {}) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int k = 0; k < count; ++k) {
        const int first = k * kRuns / count + 1, last = (k + 1) * kRuns / count;
        std::vector<std::string> argv = {CONTAMINATION_RUN_PROGRAM,
                                         "--runs",
                                         sweepFile(),
                                         "--jobs",
                                         "1",
                                         "--rows",
                                         std::to_string(first) + ":" + std::to_string(last)};
        if (summary)
            argv.push_back("--summary");
        if (k > 0)
            argv.push_back("--no-header");
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1,
                                         files.empty() ? "/dev/null" : files[k].c_str(),
                                         O_WRONLY | (files.empty() ? 0 : O_CREAT | O_TRUNC), 0600);
        pid_t pid;
        if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// The pieces' outputs joined, as a digest.
Digest digestOfProcesses(int count, bool summary) {
    std::vector<std::string> files;
    for (int k = 0; k < count; ++k)
        files.push_back("/tmp/sweep-bench-piece-" + std::to_string(getpid()) + "-" +
                        std::to_string(k));
    timedProcesses(count, summary, files);
    Digest digest;
    for (const std::string& file : files) {
        std::FILE* f = std::fopen(file.c_str(), "r");
        char buffer[1 << 16];
        for (std::size_t got; f != nullptr && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            add(digest, buffer, got);
        if (f != nullptr)
            std::fclose(f);
        unlink(file.c_str());
    }
    return digest;
}

void Processes(benchmark::State& state, bool summary) {
    const int count = static_cast<int>(state.range(0));
    if (!(digestOfProcesses(count, summary) == digestOf(1, summary))) {
        state.SkipWithError("the pieces' output differs from that of one job");
        return;
    }
    std::FILE* null = openNull();
    double one = 0, many = 0;
    for (auto _ : state) {
        one += timedSweep(1, summary, null);
        const double took = timedProcesses(count, summary);
        many += took;
        state.SetIterationTime(took);
    }
    std::fclose(null);
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["speedup"] = one / many;
    state.counters["load"] = load[0];
}

// The program itself on the sweep, its output to /dev/null: its peak resident memory as GNU time
// measures it. Measured here, the child's peak would start from this process's size, which exec
// carries over into the peak it reports; time's own child starts from time's.
double peakMiB(const std::vector<std::string>& args, bool runsFail = false) {
    char report[] = "/tmp/sweep-bench-peak-XXXXXX";
    const int fd = mkstemp(report);
    if (fd < 0)
        std::abort();
    close(fd);
    std::vector<std::string> argv = {"/usr/bin/time",          "-f", "%M", "-o", report,
                                     CONTAMINATION_RUN_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // The last line; a failed child's status comes before it.
    std::FILE* f = std::fopen(report, "r");
    double kib = -1;
    char line[256];
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
        std::sscanf(line, "%lf", &kib);
    if (f == nullptr || kib < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != (runsFail ? 1 : 0))
        std::abort();
    std::fclose(f);
    unlink(report);
    return kib / 1024.0;
}

void PeakMemory(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    // The largest run: ph = 20000 at most, 199,999 points.
    const Digest largest = [] {
        Digest digest;
        cookie_io_functions_t io{};
        io.write = [](void* cookie, const char*, std::size_t size) -> ssize_t {
            static_cast<Digest*>(cookie)->bytes += size;
            return static_cast<ssize_t>(size);
        };
        std::FILE* out = fopencookie(&digest, "w", io);
        const std::vector<std::string> args = {"--no-header", "--",    "2147483647", "0",
                                               "1",           "20000", "1"};
        tool::runTool(args, out, stderr);
        std::fclose(out);
        return digest;
    }();
    const double bound = 64 + 2.0 * jobs * static_cast<double>(largest.bytes) / (1 << 20);
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, peakMiB(arguments(jobs, false)));
    state.counters["peak_MiB"] = peak;
    state.counters["bound_MiB"] = bound;
    state.counters["largest_run_MiB"] = static_cast<double>(largest.bytes) / (1 << 20);
    if (peak >= bound)
        state.SkipWithError("the peak memory passed the stated bound");
}

// Runs too long to wait whole: 60 runs of 2,000,000 total points each, about 66 MiB of output a
// run, of which a run holds at most 16 MiB not yet written; the bound is then 64 MiB + 2 x jobs x
// 16 MiB.
void PeakMemoryOfLongRuns(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    static const std::string path = [] {
        std::string name = "/tmp/sweep-bench-long-XXXXXX";
        const int fd = mkstemp(name.data());
        std::string text = "N,C,D,ph,t\n";
        for (int k = 0; k < 60; ++k)
            text += "300,100,90,5,-10\n"; // the total phase never ends
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        close(fd);
        std::atexit([] { unlink(path.c_str()); });
        return name;
    }();
    const double bound = 64 + 2.0 * jobs * 16;
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, peakMiB({"--runs", path, "--jobs", std::to_string(jobs),
                                       "--max-points", "2000000"},
                                      true));
    state.counters["peak_MiB"] = peak;
    state.counters["bound_MiB"] = bound;
    if (peak >= bound)
        state.SkipWithError("the peak memory passed the stated bound");
}

} // namespace

BENCHMARK_CAPTURE(Scaling, summary, true)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scaling, every_point, false)
    ->Arg(1)
    ->Arg(8)
    ->Arg(15)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Processes, summary, true)
    ->Arg(8)
    ->Arg(15)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemory)->Arg(1)->Arg(4)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemoryOfLongRuns)->Arg(4)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
