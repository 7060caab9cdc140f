#pragma once
// The main window as designed: its texts, and each control's place in twips (1/1440 inch),
// which each platform converts to its own units. Both desktops build Form1 from this.

#include <array>
#include <string_view>

namespace form1_design {

inline constexpr std::string_view kCaption = "Sort sorces in descending order";
inline constexpr std::string_view kApplicationTitle = "Sort Sources";

inline constexpr int kClientWidthTwips = 10710;
inline constexpr int kClientHeightTwips = 1635;
inline constexpr int kTwipsPerInch = 1440;

struct Control {
    std::string_view name;
    std::string_view text;
    int left, top, width, height;  // twips
};

inline constexpr Control kLabel1{
    "Label1",
    "Enter the full path to the text file to sort in descending order of the number of source word, phrase or "
    "sentence characters:",
    240, 120, 9735, 375};
inline constexpr Control kText1{"Text1", "Enter or browse a file name to sort", 120, 600, 9495, 420};
inline constexpr Control kCommand1{"Command1", "Browse", 9720, 720, 855, 300};
inline constexpr Control kCommand2{"Command2", "Sort", 7320, 1200, 855, 300};
inline constexpr Control kCommand3{"Command3", "Cancel", 8400, 1200, 855, 300};

// The order in which the keyboard focus moves; the label takes no focus.
inline constexpr std::array<const Control*, 4> kTabOrder = {&kText1, &kCommand1, &kCommand2, &kCommand3};

// What Browse hands the open-file dialog: descriptions and patterns, separated by "|".
inline constexpr std::string_view kBrowseFilter =
    "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB (*.txt)|*.txt|"
    "\xE3\x81\x99\xE3\x81\xB9\xE3\x81\xA6\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB(*.*)|*.*";

// The desktop font the design was laid out for: 9 points, as both desktops' message font then was.
inline constexpr double kDesignFontPoints = 9.0;

// How much a desktop font larger than the design's grows the whole window, so that every text
// fits; a font no larger leaves it as designed.
constexpr double growthFor(double desktopFontPoints) {
    return desktopFontPoints > kDesignFontPoints ? desktopFontPoints / kDesignFontPoints : 1.0;
}

// Twips to device units at the given resolution and growth; the designed sizes are whole pixels
// at 96 dpi.
constexpr int toPixels(int twips, int dotsPerInch, double growth = 1.0) {
    return static_cast<int>(twips * dotsPerInch * growth / kTwipsPerInch + 0.5);
}

}  // namespace form1_design
