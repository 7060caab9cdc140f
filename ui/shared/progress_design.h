#pragma once
// The progress window of a long sort, as both desktops show it: over Form1, captioned with the
// application's title, naming the file, with a bar and a Cancel button. It appears once a sort
// has run for half a second, so a short sort shows none.

#include "messages.h"

#include <chrono>
#include <string>
#include <string_view>

namespace progress_design {

inline constexpr std::chrono::milliseconds kShowAfter{500};
inline constexpr int kBarSteps = 1000;
inline constexpr std::string_view kCancel = "Cancel";

// When the window of one sort opens and closes: once the sort has run kShowAfter and while it has
// more to read, and when everything is read (what follows is the closing message).
class Schedule {
public:
    bool opensAt(double share) const { return share < 1.0 && std::chrono::steady_clock::now() - started_ >= kShowAfter; }
    static bool closesAt(double share) { return share >= 1.0; }

private:
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The name stands apart from the sentence, as in every message, so that no character in it turns the sentence.
inline std::string text(std::string_view fileName) {
    return "Sorting " + sorting::messages::isolated(fileName) + " \xE2\x80\xA6";
}
inline int barStep(double share) { return static_cast<int>(share * kBarSteps + 0.5); }

}  // namespace progress_design
