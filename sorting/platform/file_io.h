#pragma once
// The file services the Sort command calls. Every failure comes back as a std::error_code
// carrying the system's own error number, so the message can give the system's reason.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace sorting {

using NativeHandle = std::intptr_t;

// What tells one version of a file from another: if any of it differs, the file changed.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::int64_t changed = 0;  // any change to the file or its metadata moves this
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The system's file, read at offsets by several threads at once. A platform without such files
// (or a test) may hand the engine its own kind instead.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    virtual ~InputFile() { InputFile::close(); }

    // Never waits, and opens a regular file only: anything else fails with SortError::notRegularFile.
    virtual std::error_code open(const std::filesystem::path& name);
    // Reads at an offset; fewer bytes than asked for only at the end of the file, and none (got
    // 0, no error) from the end on, so reading at the size tells whether the file holds more.
    virtual std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got);
    virtual std::error_code identity(FileIdentity& out) const;
    virtual void close();

private:
    NativeHandle handle_ = -1;
};

// The sorted file, written where nobody sees it and put in place only once it is complete and on
// disk: an existing file of its name stays as it was until then, and nothing is left behind. It
// lives in the output's folder, and replaces the old output keeping its rights; where that folder
// takes no new files, in the system's temporary folder, and is then copied over the old output.
// A platform without such files (or a test) may hand the engine its own kind instead.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    virtual ~OutputFile() { OutputFile::discard(); }

    // Fails with SortError::outputReadOnly when an existing output is read-only, and when the new
    // file cannot take the old one's rights. The file has no name until commit() where the system
    // allows both such a file and naming it then (nothing can then leave it behind), unless
    // `unnamed` is false; a named one is removed on failure and by the signals that end a program.
    virtual std::error_code create(const std::filesystem::path& finalName, bool unnamed = true);
    // May be called from several threads at once, for bytes that do not overlap.
    virtual std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size);
    // Writes the pieces one after the other from `offset`, in one call where the system can.
    virtual std::error_code writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count);
    // Lets the disk take these written bytes while more are being written, so that commit() has
    // little left to wait for. It only starts the writing; commit() still checks it.
    virtual void startWritingOut(std::uint64_t offset, std::uint64_t size);
    // Flushes to disk and puts the file in place.
    virtual std::error_code commit();
    // After a failed commit: the old output was being overwritten in place, and may be damaged.
    virtual bool oldOutputDamaged() const { return damaged_; }
    // Closes and deletes the unfinished file.
    virtual void discard();

private:
    std::error_code putInPlace();
    std::error_code copyOverOldOutput();
    void wroteUpTo(std::uint64_t end) {
        std::uint64_t size = size_.load();
        while (size < end && !size_.compare_exchange_weak(size, end)) {
        }
    }

    NativeHandle handle_ = -1;
    std::atomic<std::uint64_t> size_{0};  // one past the last byte written
    std::filesystem::path finalName_;
    std::filesystem::path temporaryName_;  // empty while the file has no name
    bool copyInPlace_ = false;        // written elsewhere, to be copied over the old output
#ifdef _WIN32
    std::error_code createIn(const std::filesystem::path& folder, bool unnamed);
    bool markedForDeletion_ = false;  // the file goes when its handle closes
#else
    // `mode`: the new file's rights as open() takes them, less the umask.
    std::error_code createIn(const std::filesystem::path& folder, bool unnamed, unsigned mode);
    // Whether an unnamed file can be named once complete, and how: false when it cannot.
    bool chooseHowToName(const std::filesystem::path& folder);
    int linkAs(const std::filesystem::path& name) const;  // 0, or -1 with errno
    bool linkByDescriptor_ = false;  // the unnamed file is linked with AT_EMPTY_PATH, not through /proc
#endif
    bool damaged_ = false;
};

#ifndef _WIN32
// The ways OutputFile may name an unnamed file once it is complete, each where the system allows
// it: all unless a test takes some away, to see saving work where the system offers fewer.
struct WaysToNameUnnamedFiles {
    bool byDescriptor = true;  // linkat with AT_EMPTY_PATH, for a process with the right to
    bool throughProc = true;   // linkat of its /proc/self/fd name, where /proc is mounted
};
void allowWaysToNameUnnamedFiles(WaysToNameUnnamedFiles ways);
#endif

// The system's explanation of an error, in UTF-8.
std::string systemReason(std::error_code code);

}  // namespace sorting
