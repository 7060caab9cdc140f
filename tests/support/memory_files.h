#pragma once
// Files held in memory and handed to the engine through its file seam, as a platform with files
// of its own (a browser page) hands it its files: a folder of named byte strings, and the faults
// such a platform can meet, which a test sets beforehand.

#include "engine_fixture.h"
#include "files.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

// The errors of this platform, in a category of its own: its message() is the user's text.
enum class MemoryFileError { mediumRemoved = 1, storageFull = 2 };
std::error_code make_error_code(MemoryFileError error);

// What goes wrong, and when. Offsets count from the file's first byte.
struct MemoryFaults {
    int failingOpening = 0;                    // the opening of the input (1: first reading) whose reads fail
    std::uint64_t readsFailFrom = UINT64_MAX;  // reads that reach this offset fail, in that opening
    std::uint64_t writesFailFrom = UINT64_MAX; // writes to the new output that reach this offset fail
    // After this many reads of the input, in any opening, its first byte changes (the size stays).
    std::uint64_t changeAfterReads = UINT64_MAX;
};

// Owns the files by name. Invariant: each name holds one version of its file; a change makes a
// new version, which every opening sees from then on. Safe for several threads at once.
class MemoryFolder {
public:
    void write(const std::filesystem::path& name, std::string bytes);
    std::optional<std::string> read(const std::filesystem::path& name) const;
    // The names of the files, sorted, to show that nothing was left behind.
    std::vector<std::string> names() const;

    MemoryFaults faults;

private:
    struct File {
        std::shared_ptr<std::string> bytes;
        std::uint64_t id = 0;
        std::int64_t version = 0;
    };
    friend class MemoryInputFile;
    friend class MemoryOutputFile;

    mutable std::mutex mutex_;  // guards what follows
    std::map<std::filesystem::path, File> files_;
    std::uint64_t nextId_ = 1;
    std::int64_t nextVersion_ = 1;
    std::uint64_t reads_ = 0;
    int openings_ = 0;
};

// Scripted message boxes, and the files of `folder` instead of the system's.
class MemoryServices : public ScriptedServices {
public:
    MemoryServices(MemoryFolder& folder, sorting::TextEncoding encoding, std::vector<int> answers = {})
        : ScriptedServices(std::move(encoding), std::move(answers)), folder_(folder) {}
    std::unique_ptr<sorting::InputFile> newInputFile() override;
    std::unique_ptr<sorting::OutputFile> newOutputFile() override;

private:
    MemoryFolder& folder_;
};

}  // namespace testing_support

template <>
struct std::is_error_code_enum<testing_support::MemoryFileError> : std::true_type {};
