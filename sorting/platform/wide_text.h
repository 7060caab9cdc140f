#pragma once
// Text to and from Windows' UTF-16, for the Windows file services and window. Windows only.

#include <string>
#include <string_view>

namespace sorting {

// Decodes bytes of a code page (65001 for UTF-8); undecodable bytes become the system's default.
std::wstring wideFrom(std::string_view bytes, unsigned codePage);
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace sorting
