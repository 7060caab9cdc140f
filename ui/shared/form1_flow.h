#pragma once
// Form1 where its design, grown by the desktop's font, is wider than the screen: the same
// controls at the same grown sizes and in the same order, flowing within the width there is, as
// the page does in a narrow view. Label1 takes the first line and as many lines of text as its
// sentence needs; Text1 and Browse share the next, Text1 taking what Browse leaves; Sort and
// Cancel follow at the right. A control that no longer fits beside the one before it starts a
// line of its own, so that every control is in reach and every text whole.

#include <functional>

namespace form1_flow {

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// What the flow needs of the controls, in the platform's units.
struct Sizes {
    int buttonWidth = 0, buttonHeight = 0;  // each button, as grown
    int text1Height = 0;                    // as grown
    int text1Narrowest = 0;                 // the least width that shows Text1's invitation whole
    int gap = 0;                            // between the controls and around them
};

struct Layout {
    int width = 0, height = 0;  // the client area
    Box label1, text1, command1, command2, command3;
};

// The controls flowing within a client area `width` wide; `label1HeightFor` gives the height of
// Label1's whole sentence wrapped within a width.
Layout flowWithin(int width, const Sizes& sizes, const std::function<int(int)>& label1HeightFor);

}  // namespace form1_flow
