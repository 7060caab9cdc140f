#pragma once
#include "engine_fixture.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Where the generated glossaries and the runs' outputs go: a folder that keeps the glossaries
// for the next run, or a temporary one removed at the end.
class DataFolder {
public:
    explicit DataFolder(const std::filesystem::path& kept);

    const std::filesystem::path& path() const { return path_; }
    // The glossary of that name, made by `generate` unless a whole one is there already.
    std::filesystem::path glossary(const std::string& name,
                                   const std::function<void(const std::filesystem::path&)>& generate) const;

private:
    std::optional<testing_support::TemporaryFolder> temporary_;
    std::filesystem::path path_;
};
