// File services over POSIX calls.
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorting {

namespace {
// 16 MiB, or 16,777,216 bytes.
constexpr std::uint64_t kStartWritingEvery = std::uint64_t{16} << 20;

// Reads errno, so it must come before any other call that could change it.
std::error_code lastError() { return {errno, std::system_category()}; }

// pwrite may take less than it was given, so the loop goes on from where it stopped: of 10 bytes
// at offset 100, if 4 are taken, 6 remain for offset 104. A call interrupted by a signal is
// repeated.
std::error_code writeAll(int fd, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        // No progress without an error is reported as a full disk; going on could loop forever.
        if (n == 0) return {ENOSPC, std::system_category()};
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

// A rename changes the folder, which flushing the file does not cover. A bare name such as
// "list.txt" has an empty parent path, hence ".".
void syncFolderOf(const std::filesystem::path& name) {
    std::filesystem::path folder = name.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: makes the rename itself survive a crash
        ::close(fd);
    }
}
}  // namespace

// Closes what was open before, so one object can serve several files; after a failure it holds
// none.
std::error_code InputFile::open(const std::filesystem::path& name) {
    close();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    handle_ = fd;
    return {};
}

// Repeats short reads until the buffer is full or the file ends. On an error `got` still tells how
// many bytes came before it.
std::error_code InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(static_cast<int>(handle_), buffer + got, size - got,
                                  static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

// Asks the open descriptor and not the name, so it describes the file being read even if another
// now bears its name.
std::error_code InputFile::identity(FileIdentity& out) const {
    struct stat st {};
    if (::fstat(static_cast<int>(handle_), &st) != 0) return lastError();
    out.size = static_cast<std::uint64_t>(st.st_size);
    // Whole nanoseconds, so two changes within one second can still differ.
    out.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.index = static_cast<std::uint64_t>(st.st_ino);
    return {};
}

void InputFile::close() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

std::error_code OutputFile::createBeside(const std::filesystem::path& finalName) {
    discard();
    finalName_ = finalName;
    // O_EXCL refuses a name that exists, and the next number is tried, from 0 to 100.
    for (unsigned attempt = 0;; ++attempt) {
        temporaryName_ = finalName;
        temporaryName_ += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handle_ = fd;
            notYetOnDisk_ = 0;
            return {};
        }
        if (errno != EEXIST || attempt >= 100) {
            const std::error_code error = lastError();
            // Cleared because discard() deletes whatever is named here, and after EEXIST that file
            // belongs to someone else.
            temporaryName_.clear();
            return error;
        }
    }
}

std::error_code OutputFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    const int fd = static_cast<int>(handle_);
    if (const std::error_code error = writeAll(fd, offset, data, size)) return error;
    // Let the disk take what is written while the rest is being sorted, so that the flush in
    // commit() has little left to wait for. It only starts the writing; commit() still checks it.
    notYetOnDisk_ += size;
    // With writes of 6 MiB the count goes 6, 12, 18, so the third starts the disk writing and the
    // count begins again at 0.
    if (notYetOnDisk_ >= kStartWritingEvery) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        notYetOnDisk_ = 0;
    }
    return {};
}

// The data is flushed before the rename, so the final name does not come to stand for contents the
// disk has not taken. The handle is given up first, so that discard() cannot close it again, and
// the first error is the one returned.
std::error_code OutputFile::commit() {
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    std::error_code error;
    if (::fsync(fd) != 0) error = lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    if (!error && ::rename(temporaryName_.c_str(), finalName_.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(temporaryName_.c_str());
    } else {
        syncFolderOf(finalName_);
    }
    // Leaves nothing for the destructor's discard() to delete.
    temporaryName_.clear();
    return error;
}

// May be called at any time, also twice or after commit(): both members are reset once dealt with.
void OutputFile::discard() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
    if (!temporaryName_.empty()) ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
}

std::string systemReason(std::error_code code) { return std::strerror(code.value()); }

}  // namespace sorting
