#pragma once
// The files the Sort command reads and writes: what a platform hands it through
// `SortServices::newInputFile()` and `newOutputFile()`. The system's own files are in platform/;
// a platform with files of its own (a browser page, a test) implements these two classes instead.
//
// Rules for every implementation:
// - Nothing throws. Every failure is a std::error_code whose message() is the reason the user is
//   shown after the file's name, in UTF-8 ("Permission denied"); the engine adds nothing to it.
//   The failures the engine tells apart are the SortError values named below; any other code is
//   shown as the reason why the file could not be opened, read, created or written.
// - An InputFile is opened once for each reading of the input. While it is open, readAt() and
//   identity() may be called from several threads at once.
// - An OutputFile's writeAt() may be called from several threads at once, for bytes that do not
//   overlap, and while startWritingOut() runs on another thread; create(), commit() and discard()
//   are called on one thread, with no other call under way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace sorting {

// What tells one version of a file from another: if any of it differs, the file changed.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::int64_t changed = 0;  // any change to the file or its metadata moves this
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    virtual ~InputFile() = default;

    // Never waits. Fails with SortError::inputNotFound when looking the name up finds nothing,
    // with SortError::inputIsFolder when it finds a folder, and with SortError::notRegularFile for
    // anything else that is no regular file (a device, a named pipe, a socket).
    virtual std::error_code open(const std::filesystem::path& name) = 0;
    // Reads at an offset; fewer bytes than asked for only at the end of the file, and none (got
    // 0, no error) from the end on, so reading at the size tells whether the file holds more.
    virtual std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) = 0;
    virtual std::error_code identity(FileIdentity& out) const = 0;
    virtual void close() = 0;
};

// The sorted file, written where nobody sees it and put in place only once it is complete: an
// existing file of its name stays as it was until commit(), and nothing is left behind by a
// failure or by discard().
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    virtual ~OutputFile() = default;

    // Makes the new file that is to become `finalName`. Fails, leaving every file as it was, with
    // SortError::outputIsFolder, outputIsTheInput (an existing file of that name is the file with
    // the identity `input`), outputNotRegularFile (a device, a named pipe or a socket stands
    // there), or outputReadOnly (an existing file may not be replaced, or the new one cannot take
    // its rights).
    virtual std::error_code create(const std::filesystem::path& finalName, const FileIdentity& input) = 0;
    // Told once, before the lines are written, how large the finished file will be: a file that
    // can take all its room at once does, so that the disk need not find it page by page and a
    // full disk is known before anything is written.
    virtual std::error_code reserve(std::uint64_t size) {
        (void)size;
        return {};
    }
    virtual std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size) = 0;
    // Writes the pieces one after the other from `offset`; in one call where the file can.
    virtual std::error_code writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (const std::error_code error = writeAt(offset, pieces[i].data(), pieces[i].size())) return error;
            offset += pieces[i].size();
        }
        return {};
    }
    // Lets the disk take these written bytes while more are being written, so that commit() has
    // little left to wait for. It only starts the writing; commit() still checks it.
    virtual void startWritingOut(std::uint64_t offset, std::uint64_t size) {
        (void)offset;
        (void)size;
    }
    // Makes the file durable and puts it in place of `finalName`.
    virtual std::error_code commit() = 0;
    // After a failed commit: true when the old output was being overwritten in place, and may be damaged.
    virtual bool oldOutputDamaged() const { return false; }
    // Closes and deletes the unfinished file.
    virtual void discard() = 0;
};

}  // namespace sorting
