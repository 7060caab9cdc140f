#pragma once
// What the user is told when a reading cannot finish: the one place where the system's errors
// become the Sort command's messages, naming the input or the output and the system's reason.

#include "step.h"

#include <filesystem>
#include <system_error>

namespace sorting {

class FailureMessages {
public:
    FailureMessages(const std::filesystem::path& input, const std::filesystem::path& output)
        : input_(input), output_(output) {}

    Step reading(std::error_code error) const;
    Step writing(std::error_code error) const;
    const std::filesystem::path& input() const { return input_; }
    const std::filesystem::path& output() const { return output_; }

private:
    const std::filesystem::path& input_;
    const std::filesystem::path& output_;
};

}  // namespace sorting
