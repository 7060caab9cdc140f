/*
 * Keeps named byte strings in a folder guarded by a mutex and offers them through the engine's
 * input and output file interfaces. MemoryServices makes the file objects; an input looks its file
 * up in the folder at each call, while an output gathers bytes in a buffer of its own until
 * commit() passes them to MemoryFolder::write. The counts that trigger faults belong to the
 * folder, so they run on across its input objects. An input must be opened before it is read or
 * asked for its identity.
 */
#include "memory_files.h"

#include "sort_error.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {
class MemoryFileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "memory files"; }
    std::string message(int value) const override {
        return static_cast<MemoryFileError>(value) == MemoryFileError::mediumRemoved ? "the medium was taken away"
                                                                                     : "the storage is full";
    }
};
}  // namespace

std::error_code make_error_code(MemoryFileError error) {
    // An error_code refers to its category and compares it by address, so there must be a single
    // object that outlives every code made from it.
    static const MemoryFileCategory category;
    return {static_cast<int>(error), category};
}

void MemoryFolder::write(const std::filesystem::path& name, std::string bytes) {
    const std::lock_guard lock(mutex_);
    File& file = files_[name];
    // Ids start at 1, so 0 marks an entry that the lookup has just created. A rewritten file keeps
    // its id and gets a new version: two writes to one name give id 1 with version 1, then id 1
    // with version 2.
    if (file.id == 0) file.id = nextId_++;
    file.bytes = std::make_shared<std::string>(std::move(bytes));
    file.version = nextVersion_++;
}

std::optional<std::string> MemoryFolder::read(const std::filesystem::path& name) const {
    const std::lock_guard lock(mutex_);
    const auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return *it->second.bytes;
}

std::vector<std::string> MemoryFolder::names() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, file] : files_) names.push_back(name.filename().string());
    // The map is ordered by whole path, but just the last part is returned, so the names need a
    // sort of their own.
    std::sort(names.begin(), names.end());
    return names;
}

// Owns nothing but its name in the folder; reads whatever version the folder holds now.
class MemoryInputFile final : public sorting::InputFile {
public:
    explicit MemoryInputFile(MemoryFolder& folder) : folder_(folder) {}
    std::error_code open(const std::filesystem::path& name) override {
        const std::lock_guard lock(folder_.mutex_);
        if (folder_.files_.count(name) == 0) return sorting::SortError::inputNotFound;
        name_ = name;
        // Only successful openings count, over the whole folder. The count is raised before the
        // comparison, so a failingOpening of 0 matches none.
        failing_ = ++folder_.openings_ == folder_.faults.failingOpening;
        return {};
    }
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        const std::lock_guard lock(folder_.mutex_);
        got = 0;
        // Goes by the size asked for, not by the bytes the file has: with a limit of 10, six bytes
        // from offset 4 are read, but asking for seven fails. A failed read is not counted in
        // reads_.
        if (failing_ && offset + size > folder_.faults.readsFailFrom) return MemoryFileError::mediumRemoved;
        MemoryFolder::File& file = folder_.files_.at(name_);
        // The read that reaches the count already sees the changed byte. If the file is empty at
        // that moment, no change happens later either, as the count has moved past.
        if (++folder_.reads_ == folder_.faults.changeAfterReads && !file.bytes->empty()) {
            // Changes a copy; flipping the lowest bit makes the byte differ for sure while the
            // size stays, so it is the new version that gives the change away in identity().
            auto changed = std::make_shared<std::string>(*file.bytes);
            (*changed)[0] = static_cast<char>((*changed)[0] ^ 1);
            file.bytes = changed;
            file.version = folder_.nextVersion_++;
        }
        if (offset < file.bytes->size()) {
            // A read across the end is cut short, and one at or past it gets 0 bytes without an
            // error: in a file of 10 bytes, 4 from offset 8 give 2.
            got = static_cast<std::size_t>(std::min<std::uint64_t>(size, file.bytes->size() - offset));
            std::memcpy(buffer, file.bytes->data() + offset, got);
        }
        return {};
    }
    std::error_code identity(sorting::FileIdentity& out) const override {
        const std::lock_guard lock(folder_.mutex_);
        const MemoryFolder::File& file = folder_.files_.at(name_);
        out = {file.bytes->size(), file.version, 1, file.id, file.version};
        return {};
    }
    void close() override { name_.clear(); }

private:
    MemoryFolder& folder_;
    std::filesystem::path name_;
    bool failing_ = false;
};

// Owns the new file's bytes until commit() puts them in the folder under the output's name.
class MemoryOutputFile final : public sorting::OutputFile {
public:
    explicit MemoryOutputFile(MemoryFolder& folder) : folder_(folder) {}
    std::error_code create(const std::filesystem::path& finalName, const sorting::FileIdentity& input) override {
        {
            const std::lock_guard lock(folder_.mutex_);
            const auto old = folder_.files_.find(finalName);
            // Compares ids rather than names, and an id outlasts rewrites of the file. A name the
            // folder does not hold yet passes.
            if (old != folder_.files_.end() && old->second.id == input.index) return sorting::SortError::outputIsTheInput;
        }
        name_ = finalName;
        bytes_.clear();
        return {};
    }
    std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        // Held through the copy as well, since a resize in another thread may move the buffer.
        const std::lock_guard lock(mutex_);
        if (offset + size > folder_.faults.writesFailFrom) return MemoryFileError::storageFull;
        if (size == 0) return {};  // the data of an empty write may be null
        // Writes may come in any order: 4 bytes at offset 8 of an empty buffer make it 12 long,
        // with zeros in front until they are written.
        if (bytes_.size() < offset + size) bytes_.resize(offset + size);
        std::memcpy(bytes_.data() + offset, data, size);
        return {};
    }
    std::error_code commit() override {
        // Moves the buffer without taking mutex_, so every write must have finished. Until this
        // call the folder still holds the old file of that name, if there was one.
        folder_.write(name_, std::move(bytes_));
        return {};
    }
    void discard() override { bytes_.clear(); }

private:
    MemoryFolder& folder_;
    std::filesystem::path name_;
    std::mutex mutex_;  // guards bytes_ while writes come from several threads
    std::string bytes_;
};

// The file objects keep a reference to the folder, which must outlive them.
std::unique_ptr<sorting::InputFile> MemoryServices::newInputFile() { return std::make_unique<MemoryInputFile>(folder_); }

std::unique_ptr<sorting::OutputFile> MemoryServices::newOutputFile() { return std::make_unique<MemoryOutputFile>(folder_); }

}  // namespace testing_support
