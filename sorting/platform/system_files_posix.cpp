// The system's files over POSIX calls.
#include "platform/system_files.h"

#include "platform/block_copy.h"
#include "platform/written_extent.h"
#include "sort_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <iterator>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace sorting {

namespace {
#if defined(__EMSCRIPTEN__)
constexpr bool kPwritevWritesEachPieceAtOffset = true;
#else
constexpr bool kPwritevWritesEachPieceAtOffset = false;
#endif

std::error_code lastError() { return {errno, std::system_category()}; }

// 0 when this process may write `name` by its effective ids, else -1 and errno, as access() says.
// Emscripten has no ids apart from the real ones, and its faccessat aborts on AT_EACCESS when it
// checks its arguments (a build with assertions): there access() asks the same.
int accessForWriting(const std::filesystem::path& name) {
#if defined(__EMSCRIPTEN__)
    return ::access(name.c_str(), W_OK);
#else
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS);
#endif
}

// Reads at `offset` until `size` bytes or the end of the file.
std::error_code readAll(int fd, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code writeAll(int fd, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return {ENOSPC, std::system_category()};
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

// A name for a temporary file: short, so that it fits any folder the output fits.
std::string temporaryNameFor(unsigned attempt) {
    return ".sort-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// A named temporary file is removed by the signals that end a program when asked to (a kill
// with SIGKILL cannot be caught; that is why files are unnamed wherever the system allows).
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};
char pendingRemoval[PATH_MAX + 1];
struct sigaction previousAction[std::size(kEndingSignals)];
bool handling[std::size(kEndingSignals)];

void removeAndEnd(int signal) {
    ::unlink(pendingRemoval);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] == signal) ::sigaction(signal, &previousAction[i], nullptr);
    }
    ::raise(signal);
}

void removeOnSignal(const std::filesystem::path& name) {
    if (name.native().size() > PATH_MAX) return;
    std::memcpy(pendingRemoval, name.c_str(), name.native().size() + 1);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
        handling[i] = ::sigaction(kEndingSignals[i], nullptr, &previousAction[i]) == 0 &&
                      previousAction[i].sa_handler != SIG_IGN &&  // a signal the program ignores ends nothing
                      ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void forgetOnSignal() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (handling[i]) ::sigaction(kEndingSignals[i], &previousAction[i], nullptr);
        handling[i] = false;
    }
}

// The name /proc gives an open file, through which even an unnamed one can be linked.
std::string procNameOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Overwriting the old output in place takes a while, and a signal that ended the program then
// would leave it half old and half new: SIGTERM, SIGHUP and SIGINT wait until it is whole. The
// calling thread blocks them; as the system may hand a signal for the process to any thread that
// does not (a toolkit's own threads, say), a handler that only notes it holds it meanwhile. Both
// kinds go to the program's own handling once the wait ends. SIGKILL cannot be held. The handler
// may run on another thread than the one that reads what it noted: a lock-free atomic serves both.
std::atomic<bool> heldSignal[std::size(kEndingSignals)];
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

void holdSignal(int signal) {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] == signal) heldSignal[i].store(true);
    }
}

// Owns the signal mask of the calling thread and the three signals' handling while it lives.
class EndingSignalsWait {
public:
    EndingSignalsWait() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : kEndingSignals) sigaddset(&ending, signal);
        blocked_ = ::pthread_sigmask(SIG_BLOCK, &ending, &previousMask_) == 0;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = holdSignal;
            action.sa_mask = ending;
            action.sa_flags = SA_RESTART;
            holding_[i] = ::sigaction(kEndingSignals[i], nullptr, &previous_[i]) == 0 &&
                          previous_[i].sa_handler != SIG_IGN && ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
        }
    }
    ~EndingSignalsWait() {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            if (holding_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
        }
        if (blocked_) ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);  // a signal blocked meanwhile arrives now
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            if (heldSignal[i].exchange(false)) ::raise(kEndingSignals[i]);
        }
    }
    EndingSignalsWait(const EndingSignalsWait&) = delete;
    EndingSignalsWait& operator=(const EndingSignalsWait&) = delete;

private:
    bool blocked_ = false;
    sigset_t previousMask_{};
    struct sigaction previous_[std::size(kEndingSignals)] {};
    bool holding_[std::size(kEndingSignals)] = {};
};

std::filesystem::path folderOf(const std::filesystem::path& name) {
    const std::filesystem::path folder = name.parent_path();
    return folder.empty() ? "." : folder;
}

void syncFolderOf(const std::filesystem::path& name) {
    const int fd = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: makes the rename itself survive a crash
        ::close(fd);
    }
}

// Opens `name` without waiting (a named pipe put in a file's place would otherwise wait for the
// other end) and keeps it open only if it is a regular file: a descriptor, or -1 with the error.
// `folder` tells a folder from the other kinds of file.
int openRegularFile(const std::filesystem::path& name, int access, std::error_code& error, bool& folder) {
    folder = false;
    const int fd = ::open(name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        // ENXIO: a socket, or a named pipe with no reader; EISDIR: a folder opened for writing.
        error = reason == ENXIO || reason == EISDIR ? std::error_code(SortError::notRegularFile) : lastError();
        folder = reason == EISDIR;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = lastError();
    } else if (!S_ISREG(st.st_mode)) {
        error = SortError::notRegularFile;
        folder = S_ISDIR(st.st_mode);
    } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = lastError();
    } else {
        error.clear();
        return fd;
    }
    ::close(fd);
    return -1;
}

// Owns one descriptor of the input, read at offsets, which several threads may do at once.
class PosixInputFile final : public InputFile {
public:
    ~PosixInputFile() override { PosixInputFile::close(); }
    std::error_code open(const std::filesystem::path& name) override;
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        return readAll(fd_, offset, buffer, size, got);
    }
    std::error_code identity(FileIdentity& out) const override;
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::error_code PosixInputFile::open(const std::filesystem::path& name) {
    close();
    std::error_code error;
    bool folder = false;
    fd_ = openRegularFile(name, O_RDONLY, error, folder);
    if (fd_ < 0) {
        if (folder) return SortError::inputIsFolder;
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
            return SortError::inputNotFound;
        }
        return error;
    }
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

std::error_code PosixInputFile::identity(FileIdentity& out) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return lastError();
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.index = static_cast<std::uint64_t>(st.st_ino);
    out.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return {};
}

// Owns the new output's descriptor and, while it has one, its temporary name. Invariant: a
// temporary name, when there is one, is removed by discard() and by the ending signals until the
// file is in place.
class PosixOutputFile final : public OutputFile {
public:
    explicit PosixOutputFile(const SystemFileSettings& settings) : settings_(settings) {}
    ~PosixOutputFile() override { PosixOutputFile::discard(); }

    std::error_code create(const std::filesystem::path& finalName, const FileIdentity& input) override;
    std::error_code reserve(std::uint64_t size) override {
#if defined(__linux__)
        // fallocate, not posix_fallocate, which writes zeros where the file system cannot reserve.
        if (size == 0 || ::fallocate(fd_, 0, 0, static_cast<off_t>(size)) == 0) return {};
        return errno == EOPNOTSUPP || errno == ENOSYS ? std::error_code{} : lastError();
#else  // a system without it finds the room as the file grows
        (void)size;
        return {};
#endif
    }
    std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size) override;
    std::error_code writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) override;
    void startWritingOut(std::uint64_t offset, std::uint64_t size) override {
#if defined(__linux__)
        ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else  // other systems start writing out on their own
        (void)offset;
        (void)size;
#endif
    }
    std::error_code commit() override;
    bool oldOutputDamaged() const override { return damaged_; }
    void discard() override;

private:
    // The old output's kind and rights; what may not be replaced fails as create() says.
    std::error_code checkOldOutput(const FileIdentity& input, struct stat& old, bool& replacing) const;
    // `mode`: the new file's rights as open() takes them, less the umask.
    std::error_code createIn(const std::filesystem::path& folder, bool unnamed, unsigned mode);
    // Whether an unnamed file can be named once complete, and how: false when it cannot.
    bool chooseHowToName(const std::filesystem::path& folder);
    // The new file takes the old one's rights: owner and group where the system lets us, then its mode.
    std::error_code takeRightsOf(const struct stat& old);
    std::error_code putInPlace();
    std::error_code copyOverOldOutput();
    int linkAs(const std::filesystem::path& name) const;  // 0, or -1 with errno

    const SystemFileSettings settings_;
    int fd_ = -1;
    WrittenExtent written_;
    std::filesystem::path finalName_;
    std::filesystem::path temporaryName_;  // empty while the file has no name
    bool copyInPlace_ = false;             // written elsewhere, to be copied over the old output
    bool linkByDescriptor_ = false;        // the unnamed file is linked with AT_EMPTY_PATH, not through /proc
    bool damaged_ = false;
};

std::error_code PosixOutputFile::checkOldOutput(const FileIdentity& input, struct stat& old, bool& replacing) const {
    replacing = ::stat(finalName_.c_str(), &old) == 0;
    if (!replacing) return {};
    if (S_ISDIR(old.st_mode)) return SortError::outputIsFolder;
    // The output's name may lead to the input: replacing that file would replace the input.
    if (static_cast<std::uint64_t>(old.st_dev) == input.volume && static_cast<std::uint64_t>(old.st_ino) == input.index) {
        return SortError::outputIsTheInput;
    }
    if (!S_ISREG(old.st_mode)) return SortError::outputNotRegularFile;
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (accessForWriting(finalName_) != 0 && errno == EROFS)) {
        return SortError::outputReadOnly;
    }
    return {};
}

std::error_code PosixOutputFile::create(const std::filesystem::path& finalName, const FileIdentity& input) {
    discard();
    finalName_ = finalName;
    damaged_ = false;
    struct stat old {};
    bool replacing = false;
    if (const std::error_code refused = checkOldOutput(input, old, replacing)) return refused;
    // A file that is to take the old one's rights is its owner's alone until it has them, so that
    // it is never more open than the old one, whatever fails.
    const mode_t mode = replacing ? 0600 : 0666;
    const std::filesystem::path folder = folderOf(finalName);
    const bool unnamed = settings_.unnamedTemporaryFiles;
    const std::error_code error = createIn(folder, unnamed, mode);
    if ((error.value() == EACCES || error.value() == EPERM) && replacing &&
        accessForWriting(finalName) == 0) {
        // The folder takes no new files, but the old output may be written: sort elsewhere, then copy.
        std::error_code noTemporaryFolder;
        const std::filesystem::path elsewhere = std::filesystem::temp_directory_path(noTemporaryFolder);
        if (noTemporaryFolder || createIn(elsewhere, unnamed, mode)) return error;  // the reason the output's folder gave
        copyInPlace_ = true;
        return {};
    }
    if (error) return error;
    if (temporaryName_.empty() && !chooseHowToName(folder)) {
        // No way to name the unnamed file once it is complete: a named one from the start, then.
        discard();
        if (const std::error_code named = createIn(folder, false, mode)) return named;
    }
    return replacing ? takeRightsOf(old) : std::error_code{};
}

std::error_code PosixOutputFile::takeRightsOf(const struct stat& old) {
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
        const std::error_code refused = lastError();
        struct stat now {};
        if (::fstat(fd_, &now) != 0 || (now.st_mode & 07777) != (old.st_mode & 07777)) {
            discard();  // replacing the old output would lose its rights without a word
            return refused;
        }
    }
    return {};
}

bool PosixOutputFile::chooseHowToName(const std::filesystem::path& folder) {
    // Linking by descriptor needs a right most processes lack, and without it linkat refuses the
    // empty name before it looks at the new one; with it, an existing new name (the folder itself)
    // makes it fail with EEXIST, linking nothing.
    linkByDescriptor_ = settings_.nameByDescriptor && ::linkat(fd_, "", AT_FDCWD, folder.c_str(), AT_EMPTY_PATH) != 0 &&
                        errno == EEXIST;
    if (linkByDescriptor_) return true;
    struct stat viaProc {};
    struct stat direct {};
    return settings_.nameThroughProc && ::stat(procNameOf(fd_).c_str(), &viaProc) == 0 && ::fstat(fd_, &direct) == 0 &&
           viaProc.st_dev == direct.st_dev && viaProc.st_ino == direct.st_ino;
}

std::error_code PosixOutputFile::createIn(const std::filesystem::path& folder, bool unnamed, unsigned mode) {
    if (unnamed) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            fd_ = fd;
            return {};
        }
        // Only a file system without unnamed files makes us name it; any other failure is the answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return lastError();
    }
    for (unsigned attempt = 0;; ++attempt) {
        const std::filesystem::path name = folder / temporaryNameFor(attempt);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            fd_ = fd;
            temporaryName_ = name;
            removeOnSignal(temporaryName_);
            return {};
        }
        if (errno != EEXIST || attempt >= 100) return lastError();
    }
}

std::error_code PosixOutputFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    if (const std::error_code error = writeAll(fd_, offset, data, size)) return error;
    written_.reach(offset + size);
    return {};
}

std::error_code PosixOutputFile::writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) {
    std::uint64_t done = 0;  // of the pieces together
    iovec parts[8];
    // Emscripten's pwritev writes every piece at `offset`: there the pieces go one by one.
    if (count <= std::size(parts) && !kPwritevWritesEachPieceAtOffset) {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            parts[i] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
            total += pieces[i].size();
        }
        const ssize_t n = ::pwritev(fd_, parts, static_cast<int>(count), static_cast<off_t>(offset));
        if (n < 0 && errno != EINTR) return lastError();
        if (n == static_cast<ssize_t>(total)) {
            written_.reach(offset + total);
            return {};
        }
        done = n < 0 ? 0 : static_cast<std::uint64_t>(n);
    }
    // What one call did not take, piece by piece.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t size = pieces[i].size();
        if (done >= size) {
            done -= size;
        } else {
            if (const std::error_code error = writeAt(offset + done, pieces[i].data() + done, size - done)) return error;
            done = 0;
        }
        offset += size;
    }
    return {};
}

std::error_code PosixOutputFile::commit() {
    std::error_code error;
    if (::fsync(fd_) != 0) error = lastError();
    if (!error) error = copyInPlace_ ? copyOverOldOutput() : putInPlace();
    const bool renamed = !error && !copyInPlace_;
    if (renamed) {  // the temporary name, if any, is now the output's
        forgetOnSignal();
        temporaryName_.clear();
    }
    discard();
    if (renamed) syncFolderOf(finalName_);
    return error;
}

std::error_code PosixOutputFile::putInPlace() {
    if (temporaryName_.empty()) {
        // Name the finished file only now: straight as the output when there is none yet, else a
        // short name beside it that then replaces the old output in one step.
        if (linkAs(finalName_) == 0) return {};
        if (errno != EEXIST) return lastError();
        for (unsigned attempt = 0; temporaryName_.empty(); ++attempt) {
            const std::filesystem::path name = folderOf(finalName_) / temporaryNameFor(attempt);
            if (linkAs(name) == 0) {
                temporaryName_ = name;
                removeOnSignal(temporaryName_);
            } else if (errno != EEXIST || attempt >= 100) {
                return lastError();
            }
        }
    }
    if (::rename(temporaryName_.c_str(), finalName_.c_str()) != 0) return lastError();
    return {};
}

int PosixOutputFile::linkAs(const std::filesystem::path& name) const {
    if (linkByDescriptor_) return ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    return ::linkat(AT_FDCWD, procNameOf(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

std::error_code PosixOutputFile::copyOverOldOutput() {
    const EndingSignalsWait wait;  // a signal that ended the program now would leave the old output half new
    std::error_code error;
    bool folder = false;
    // Something else may have taken the old output's place since create(): only a regular file is overwritten.
    const int to = openRegularFile(finalName_, O_WRONLY, error, folder);
    if (to < 0) {
        if (error == SortError::notRegularFile) return folder ? SortError::outputIsFolder : SortError::outputNotRegularFile;
        return error;
    }
    const std::uint64_t size = written_.end();
    // From the first byte written on, the old contents are gone.
    error = copyInBlocks(
        size, [&](std::uint64_t at, char* buffer, std::size_t want, std::size_t& got) { return readAll(fd_, at, buffer, want, got); },
        [&](std::uint64_t at, const char* data, std::size_t n) { return writeAll(to, at, data, n); },
        {EIO, std::system_category()}, damaged_);
    if (!error && ::ftruncate(to, static_cast<off_t>(size)) != 0) error = lastError();
    if (!error && ::fsync(to) != 0) error = lastError();
    if (::close(to) != 0 && !error) error = lastError();
    if (!error) damaged_ = false;
    return error;
}

void PosixOutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporaryName_.empty()) {
        ::unlink(temporaryName_.c_str());
        forgetOnSignal();
    }
    temporaryName_.clear();
    copyInPlace_ = false;
    linkByDescriptor_ = false;
    written_.reset();
}
}  // namespace

std::unique_ptr<InputFile> newSystemInputFile() { return std::make_unique<PosixInputFile>(); }

std::unique_ptr<OutputFile> newSystemOutputFile(const SystemFileSettings& settings) {
    return std::make_unique<PosixOutputFile>(settings);
}

}  // namespace sorting
