#pragma once
// A failure's message as the user reads it: the file's name and what failed, the system's reason,
// and what became of the files. Windows words its reasons in the system's language, so there the
// reason is only seen to stand in its place; elsewhere it is the C library's text, written out.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testing_support {

inline const std::string kNothingWasSaved = "\r\nNothing was saved, and no file was changed.";

inline ::testing::AssertionResult isFailureMessage(const std::string& text, const std::string& before,
                                                   std::string_view posixReason, const std::string& after) {
#ifdef _WIN32
    (void)posixReason;
    if (text.size() > before.size() + after.size() + 1 && text.starts_with(before) && text.ends_with(after)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << printable(text) << "\" is not \"" << printable(before)
                                         << "\", a reason and \"" << printable(after) << "\"";
#else
    const std::string expected = before + std::string(posixReason) + after;
    if (text == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << printable(text) << "\" is not \"" << printable(expected) << "\"";
#endif
}

}  // namespace testing_support
