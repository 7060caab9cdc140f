/*
 * Converts text both ways by calling the system twice, first to measure, then to fill a string of
 * that length.
 */
#include "platform/wide_text.h"

#include <climits>
#include <windows.h>

namespace sorting {

std::wstring wideFrom(std::string_view bytes, unsigned codePage) {
    // The system call takes an int and fails on a zero length, so such input stops here.
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::wstring widen(std::string_view utf8) { return wideFrom(utf8, CP_UTF8); }

std::string narrow(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int size = static_cast<int>(wide.size());
    // An explicit size keeps a terminator out of the count: the single unit 00E9 gives 2 bytes.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace sorting
