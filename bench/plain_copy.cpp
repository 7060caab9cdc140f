/*
 * Copies a file, or merely reads it through, with plain system calls and a buffer of 1 MiB.
 */
#include "plain_copy.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// A descriptor closed on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

bool plainCopy(const std::filesystem::path& from, const std::filesystem::path& to, bool flushToDisk) {
    const Descriptor in{::open(from.c_str(), O_RDONLY)};
    const Descriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    // Both are opened before either is checked, so `to` may have been created or emptied even when
    // `from` cannot be read.
    if (in.fd < 0 || out.fd < 0) return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        // A short write counts as a failure and is not continued.
        if (::write(out.fd, buffer.data(), static_cast<std::size_t>(n)) != n) return false;
    }
    return !flushToDisk || ::fsync(out.fd) == 0;
}

void readThrough(const std::filesystem::path& file) {
    const Descriptor in{::open(file.c_str(), O_RDONLY)};
    std::vector<char> buffer(1 << 20);
    // A file that cannot be opened or read ends the loop without a word.
    while (in.fd >= 0 && ::read(in.fd, buffer.data(), buffer.size()) > 0) {
    }
}
