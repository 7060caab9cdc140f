/*
 * Does bare file work with plain read and write calls in blocks of up to 1 MiB, for the engine to
 * be compared with. Copying and reading through share copyThrough, while writeInOneStream holds
 * its whole input in memory before it writes. The functions given a PhaseMarks enter phases 1 and
 * 2 in the order of the names in floorPhases and streamPhases; phase 0 needs no call. A failure
 * ends the work and leaves a partly written output in place.
 */
#include "plain_copy.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBlock = std::size_t{1} << 20;

// A descriptor closed on every way out.
struct Descriptor {
    // Negative when the open failed. A copied Descriptor would close the same number twice; create
    // builds its result directly in the caller's variable, so no copy arises.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

Descriptor create(const std::filesystem::path& file) { return {::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)}; }

bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        // write may take less than asked: if 1000000 of 1048576 bytes go, the next turn offers the
        // other 48576. A result of 0 counts as failure, or the loop might never end.
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads `in` to its end in blocks, writing each to `out` unless it is negative.
bool copyThrough(int in, int out) {
    std::vector<char> buffer(kBlock);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (out >= 0 && !writeAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}
}  // namespace

bool plainCopy(const std::filesystem::path& from, const std::filesystem::path& to, bool flushToDisk) {
    const Descriptor in{::open(from.c_str(), O_RDONLY)};
    // Empties `to` before anything is read, so `from` and `to` must be different files.
    const Descriptor out = create(to);
    if (in.fd < 0 || out.fd < 0) return false;
    return copyThrough(in.fd, out.fd) && (!flushToDisk || ::fsync(out.fd) == 0);
}

const std::vector<std::string>& floorPhases() {
    static const std::vector<std::string> names{"read", "read and write", "flush"};
    return names;
}

bool readTwiceWriteOnce(const std::filesystem::path& from, const std::filesystem::path& to, PhaseMarks& marks) {
    const Descriptor first{::open(from.c_str(), O_RDONLY)};
    if (first.fd < 0 || !copyThrough(first.fd, -1)) return false;
    marks.enter(1);
    // A fresh descriptor starts at the first byte again.
    const Descriptor second{::open(from.c_str(), O_RDONLY)};
    const Descriptor out = create(to);
    if (second.fd < 0 || out.fd < 0 || !copyThrough(second.fd, out.fd)) return false;
    marks.enter(2);
    return ::fsync(out.fd) == 0;
}

const std::vector<std::string>& streamPhases() {
    static const std::vector<std::string> names{"into memory", "write", "flush"};
    return names;
}

bool writeInOneStream(const std::filesystem::path& bytes, const std::filesystem::path& to, PhaseMarks& marks) {
    // file_size throws when the file is missing; under sampleInChild that becomes a failed sample.
    std::vector<char> held(std::filesystem::file_size(bytes));
    const Descriptor in{::open(bytes.c_str(), O_RDONLY)};
    for (std::size_t at = 0; at < held.size();) {
        const ssize_t n = ::read(in.fd, held.data() + at, held.size() - at);
        // Also catches a failed open, as reading from -1 fails, and a file that ends before its
        // stated size. An empty file never enters the loop.
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    marks.enter(1);
    const Descriptor out = create(to);
    if (out.fd < 0) return false;
    for (std::size_t at = 0; at < held.size(); at += kBlock) {
        if (!writeAll(out.fd, held.data() + at, std::min(kBlock, held.size() - at))) return false;
    }
    marks.enter(2);
    return ::fsync(out.fd) == 0;
}

void readThrough(const std::filesystem::path& file) {
    const Descriptor in{::open(file.c_str(), O_RDONLY)};
    if (in.fd >= 0) copyThrough(in.fd, -1);
}
