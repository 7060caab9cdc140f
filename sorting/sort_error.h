#pragma once
// Failures that the Sort command and its files tell apart, beside those the system reports.

#include <system_error>

namespace sorting {

enum class SortError {
    inputChanged = 1,          // the input no longer matches what the first reading found
    outputReadOnly = 2,        // an existing output may not be replaced
    notRegularFile = 3,        // the input is a device, a named pipe or a socket
    inputNotFound = 4,         // looking the input's name up finds nothing
    outputIsFolder = 5,        // a folder has the output's name
    outputIsTheInput = 6,      // the output's name leads to the input itself
    outputNotRegularFile = 7,  // a device, a named pipe or a socket has the output's name
    inputIsFolder = 8,         // looking the input's name up finds a folder
};

const std::error_category& sortCategory();

inline std::error_code make_error_code(SortError e) { return {static_cast<int>(e), sortCategory()}; }

}  // namespace sorting

template <>
struct std::is_error_code_enum<sorting::SortError> : std::true_type {};
