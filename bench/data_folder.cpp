#include "data_folder.h"

#include <cstdio>

DataFolder::DataFolder(const std::filesystem::path& kept) {
    if (kept.empty()) {
        temporary_.emplace();
        path_ = temporary_->path();
    } else {
        std::filesystem::create_directories(kept);
        path_ = kept;
    }
}

std::filesystem::path DataFolder::glossary(const std::string& name,
                                           const std::function<void(const std::filesystem::path&)>& generate) const {
    const auto file = path_ / name;
    if (std::filesystem::exists(file)) return file;
    // Made under another name first, so that an interrupted run leaves no partial glossary to reuse.
    const auto partial = path_ / (name + ".part");
    std::printf("generating %s\n", file.c_str());
    std::fflush(stdout);
    generate(partial);
    std::filesystem::rename(partial, file);
    return file;
}
