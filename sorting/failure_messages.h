#pragma once
// What the user is told when a reading cannot finish: the one place where the system's errors
// become the Sort command's messages, naming the input or the output and the system's reason.

#include "step.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace sorting {

// What the work was doing when it failed: reading the input, or writing the output. The message
// names that file.
enum class Doing { Reading, Writing };

// Why a piece of the work could not finish: the system's error, or what a call threw, and what it
// was doing.
struct Failure {
    std::error_code error;
    std::exception_ptr thrown;
    Doing doing = Doing::Reading;

    explicit operator bool() const { return error || thrown; }
    static Failure inReading(std::error_code error) noexcept { return {error, {}, Doing::Reading}; }
    static Failure inWriting(std::error_code error) noexcept { return {error, {}, Doing::Writing}; }
    // Within a catch: what it caught.
    static Failure caught(Doing doing) noexcept { return {{}, std::current_exception(), doing}; }
    static Failure threw(std::exception_ptr thrown, Doing doing) noexcept { return {{}, std::move(thrown), doing}; }
};

// Holds the two names only: building a message changes nothing, so any thread may.
class FailureMessages {
public:
    FailureMessages(const std::filesystem::path& input, const std::filesystem::path& output)
        : input_(input), output_(output) {}

    Step reading(std::error_code error) const;
    Step writing(std::error_code error) const;
    // What was thrown tells its own reason; running out of memory has a message of its own.
    Step of(const Failure& failure) const;
    const std::filesystem::path& input() const { return input_; }
    const std::filesystem::path& output() const { return output_; }

private:
    Step thrown(const std::exception_ptr& thrown, Doing doing) const;

    const std::filesystem::path& input_;
    const std::filesystem::path& output_;
};

}  // namespace sorting
