#pragma once
// Failures that the Sort command finds itself, beside those the system reports.

#include <system_error>

namespace sorting {

enum class SortError {
    inputChanged = 1,    // the input no longer matches what the first reading found
    outputReadOnly = 2,  // an existing output may not be replaced
    notRegularFile = 3,  // the input is a device, a named pipe, a socket or a folder
};

const std::error_category& sortCategory();

inline std::error_code make_error_code(SortError e) { return {static_cast<int>(e), sortCategory()}; }

}  // namespace sorting

template <>
struct std::is_error_code_enum<sorting::SortError> : std::true_type {};
