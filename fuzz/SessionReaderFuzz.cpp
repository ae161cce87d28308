// Fuzzes the session reader with whole files: it must either read a session or refuse the file
// with a SessionError, never crash, hang or throw anything else; and a session it reads must
// write back to a file that reads as the same session, unless that file would pass the size a
// session may have.
#include "SessionError.h"
#include "SessionFormat.h"
#include "SessionReader.h"
#include "SessionWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "session reader: %s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    model::Session session;
    try {
        session = model::readSession(text);
    } catch (const model::SessionError& e) {
        if (std::string_view(e.what()).empty())
            fail("a refusal without a message");
        return 0;
    } catch (const std::exception& e) {
        fail("an exception that is not a SessionError", e.what());
    }
    if (session.runs.size() > model::session::kMaxRuns)
        fail("more runs than a session holds");
    std::string written;
    try {
        written = model::writeSession(session);
    } catch (const model::SessionError& e) {
        if (!std::string_view(e.what()).starts_with("the session is larger than"))
            fail("a session read that cannot be written", e.what());
        return 0;
    }
    try {
        if (!(model::readSession(written) == session))
            fail("a session written back reads differently", written);
    } catch (const model::SessionError& e) {
        fail("a session written back does not read", e.what());
    }
    return 0;
}
