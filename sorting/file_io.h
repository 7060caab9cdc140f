#pragma once
// The file services the Sort command calls. Every failure comes back as a std::error_code
// carrying the system's own error number, so the message can give the system's reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace sorting {

using NativeHandle = std::intptr_t;

// What tells one version of a file from another: if any of it differs, the file changed.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(); }

    std::error_code open(const std::filesystem::path& name);
    // Reads at an offset; fewer bytes than asked for only at the end of the file.
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got);
    std::error_code identity(FileIdentity& out) const;
    void close();

private:
    NativeHandle handle_ = -1;
};

// A new file written beside its final name and put in place only once it is complete, so an
// existing file of that name stays as it was until then, and nothing is left behind on failure.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    std::error_code createBeside(const std::filesystem::path& finalName);
    std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size);
    // Flushes to disk, closes and moves the file over its final name.
    std::error_code commit();
    // Closes and deletes the unfinished file.
    void discard();

private:
    NativeHandle handle_ = -1;
    std::uint64_t notYetOnDisk_ = 0;
    std::filesystem::path finalName_;
    std::filesystem::path temporaryName_;
};

// The system's explanation of an error, in UTF-8.
std::string systemReason(std::error_code code);

}  // namespace sorting
