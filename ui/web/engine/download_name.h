#pragma once
// The name a browser really saves a download under, for the name the page gives it: what no
// browser keeps in a file's name becomes "_", so that the name the page says is the name saved.

#include <string>
#include <string_view>

namespace page {

// `name` in UTF-8: each of < > : " / \ | ? *, each control character and each character that
// sets the direction of text becomes "_".
std::string downloadName(std::string_view name);

}  // namespace page
