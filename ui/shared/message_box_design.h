#pragma once
// The Sort command's message boxes as the desktops draw them: their buttons' texts, and the share
// of the screen's available area beyond which a long text scrolls inside the box instead.

#include <string_view>

namespace message_box_design {

inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kCancel = "Cancel";

// The text's room at most, as a share of the available area: the box, its buttons and its title
// bar stay within the screen with room around them, and a longer text scrolls.
inline constexpr int kWidthShareNumerator = 3, kWidthShareDenominator = 5;
inline constexpr int kHeightShareNumerator = 3, kHeightShareDenominator = 5;

}  // namespace message_box_design
