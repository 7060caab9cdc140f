#pragma once
// The progress window of a long sort, as both desktops show it: over Form1, captioned with the
// application's title, naming the file, with a bar and a Cancel button. It appears once a sort
// has run for half a second, so a short sort shows none.

#include <chrono>
#include <string>
#include <string_view>

namespace progress_design {

inline constexpr std::chrono::milliseconds kShowAfter{500};
inline constexpr int kBarSteps = 1000;
inline constexpr std::string_view kCancel = "Cancel";

inline std::string text(std::string_view fileName) { return "Sorting " + std::string(fileName) + " \xE2\x80\xA6"; }
inline int barStep(double share) { return static_cast<int>(share * kBarSteps + 0.5); }

}  // namespace progress_design
