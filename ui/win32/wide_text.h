#pragma once
// UTF-8, in which the engine and the window design speak, to and from Windows' UTF-16.

#include <string>
#include <string_view>

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
