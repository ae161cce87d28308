/*
 * Reads and replaces files with POSIX calls, throwing errno as std::system_error when one fails. A
 * new file exists under a temporary name from create() on; commit() writes, syncs and renames it,
 * and destroying it uncommitted removes it. Until the rename, a file already at the path keeps its
 * old content.
 */
#include "SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(int error) {
    throw std::system_error(error, std::generic_category());
}

// Owns one descriptor and closes it once, by close() or on destruction.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes it now, reporting what close() reports.
    int close() {
        const int result = ::close(fd_);
        // Cleared whatever close() returned, so the destructor does not close the number again.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

class AtomicFile : public PendingFile {
public:
    explicit AtomicFile(const std::string& path)
        : path_(path), temporary_(path + ".XXXXXX"), fd_(::mkstemp(temporary_.data())) {
        if (fd_.get() < 0)
            fail(errno);
        // mkstemp makes the file private; a session is as readable as any file the user writes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_.get(), 0666 & ~mask);
    }

    ~AtomicFile() override {
        if (!committed_)
            ::unlink(temporary_.c_str());
    }

    void commit(std::string_view content) override {
        // write() may take only part of the content; the loop goes on with the rest.
        while (!content.empty()) {
            const ssize_t written = ::write(fd_.get(), content.data(), content.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                fail(errno);
            content.remove_prefix(static_cast<std::size_t>(written));
        }
        // The data is synced before the rename, so that the name does not come to stand for
        // content not yet flushed. If fsync() fails, the descriptor is closed by its destructor.
        if (::fsync(fd_.get()) != 0 || fd_.close() != 0)
            fail(errno);
        if (::rename(temporary_.c_str(), path_.c_str()) != 0)
            fail(errno);
        // Set last, so that a failure in any step above leaves the temporary file to be removed.
        committed_ = true;
    }

private:
    std::string path_;
    std::string temporary_;
    Descriptor fd_;
    bool committed_ = false;
};

} // namespace

std::string SystemFiles::read(const std::string& path) const {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail(errno);
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(errno);
        // Zero bytes mean the end of the file, so its size need not be known beforehand.
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::unique_ptr<PendingFile> SystemFiles::create(const std::string& path) const {
    return std::make_unique<AtomicFile>(path);
}
