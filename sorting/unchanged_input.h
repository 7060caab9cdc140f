#pragma once
// Whether the input is still the file the first reading read: both readings and the command look
// again before they trust what they found of it.

#include "files.h"

#include <system_error>

namespace sorting {

// SortError::inputChanged unless `file` has the identity it had when the first reading began
// (`found`) and holds no more than the size it had then, as some of the kernel's own files do; the
// system's error when it cannot tell.
std::error_code checkInputUnchanged(InputFile& file, const FileIdentity& found);

}  // namespace sorting
