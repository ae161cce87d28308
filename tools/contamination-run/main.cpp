// contamination-run: a contamination run from the command line, its points as CSV on stdout.
// SIGINT and SIGTERM stop the run between two rows, so the output never ends in a cut row.

#include "RunTool.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) {
    stopSignal = signal;
}

void stopOn(int signal) {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // Restarted writes keep a row whole; a second signal, back at the default, ends a tool whose
    // reader has stopped reading.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    stopOn(SIGINT);
    stopOn(SIGTERM);

    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    const std::vector<std::string> args(argv + 1, argv + argc);
    return tool::runTool(args, stdout, stderr, [] { return stopSignal ? 128 + stopSignal : 0; });
}
