#include "page_files.h"

#include "download_name.h"
#include "page_calls.h"
#include "page_error.h"

#include <algorithm>
#include <climits>
#include <string>

namespace page {

namespace {

std::string chosenName() {
    std::string name(static_cast<std::size_t>(std::max(page_input_name(nullptr, 0), 0)), '\0');
    page_input_name(name.data(), static_cast<int>(name.size()));
    return name;
}

// Reads the chosen file. Invariant: open only while the page still holds the file of the name given.
class ChosenInputFile final : public sorting::InputFile {
public:
    std::error_code open(const std::filesystem::path& name) override {
        // The page knows files by name only: a typed name that is not the chosen file's opens nothing.
        const std::string chosen = chosenName();
        const std::u8string asked = name.u8string();
        if (chosen.empty() || std::string(asked.begin(), asked.end()) != chosen) return PageError::notChosen;
        open_ = true;
        return {};
    }

    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        if (!open_) return PageError::notReadable;
        while (got < size) {
            const int asked = static_cast<int>(std::min<std::size_t>(size - got, INT_MAX));
            const int n = page_input_read(static_cast<double>(offset + got), buffer + got, asked);
            if (n < 0) return errorOf(n);
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return {};
    }

    // A chosen file is the browser's snapshot of it: its size and time tell its versions apart.
    std::error_code identity(sorting::FileIdentity& out) const override {
        if (!open_) return PageError::notReadable;
        out = {};
        out.size = static_cast<std::uint64_t>(page_input_size());
        out.modified = static_cast<std::int64_t>(page_input_modified());
        return {};
    }

    void close() override { open_ = false; }

private:
    bool open_ = false;
};

// Writes the sorted file the worker made ready for this sort, in the page's storage or in its own
// memory. Invariant: after discard(), or a failed commit, nothing of it stays (the worker closes
// and removes the stored file, or lets go of the memory).
class SortedOutputFile final : public sorting::OutputFile {
public:
    ~SortedOutputFile() override { SortedOutputFile::discard(); }

    // The page writes nothing beside the input: there is no old output to keep or to replace.
    std::error_code create(const std::filesystem::path& finalName, const sorting::FileIdentity&) override {
        if (const std::error_code error = errorOf(page_output_open())) return error;
        const std::u8string name = finalName.filename().u8string();
        name_ = downloadName(std::string(name.begin(), name.end()));
        return errorOf(page_output_truncate(0));
    }

    std::error_code reserve(std::uint64_t size) override { return errorOf(page_output_truncate(static_cast<double>(size))); }

    using sorting::OutputFile::writeAt;

    std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        while (size > 0) {
            const int part = static_cast<int>(std::min<std::size_t>(size, std::size_t{1} << 30));
            if (const std::error_code error = errorOf(page_output_write(static_cast<double>(offset), data, part))) {
                return error;
            }
            offset += static_cast<std::uint64_t>(part);
            data += part;
            size -= static_cast<std::size_t>(part);
        }
        return {};
    }

    // Each call reaches the browser through the worker, and its sync access handle is slow in many
    // small writes: the pieces, which follow one another, go in one call.
    std::error_code writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) override {
        if (count == 1) return writeAt(offset, pieces[0].data(), pieces[0].size());
        gathered_.clear();
        for (std::size_t i = 0; i < count; ++i) gathered_.append(pieces[i]);
        return writeAt(offset, gathered_.data(), gathered_.size());
    }

    std::error_code commit() override {
        if (const std::error_code error = errorOf(page_output_flush_and_close())) return error;
        if (const std::error_code error = errorOf(page_output_deliver(name_.c_str()))) return error;
        delivered_ = true;
        return {};
    }

    void discard() override {
        if (delivered_) return;  // the download reads it still; the page clears it at its next start
        page_output_discard();
    }

private:
    std::string name_;
    std::string gathered_;  // the pieces of the last write, one after the other
    bool delivered_ = false;
};

}  // namespace

std::unique_ptr<sorting::InputFile> newChosenInputFile() { return std::make_unique<ChosenInputFile>(); }
std::unique_ptr<sorting::OutputFile> newSortedOutputFile() { return std::make_unique<SortedOutputFile>(); }

}  // namespace page
