/*
 * Places the controls from top to bottom in one pass. `top` is where the next row starts: each
 * row, once placed, moves it one gap below itself, so its last value is the client height, bottom
 * margin included. Whether Browse fits beside Text1 and whether Sort fits beside Cancel are
 * decided separately.
 */
#include "form1_flow.h"

#include <algorithm>

namespace form1_flow {

Layout flowWithin(int width, const Sizes& sizes, const std::function<int(int)>& label1HeightFor) {
    const int gap = sizes.gap;
    const int inner = std::max(1, width - 2 * gap);
    const int buttonLeft = width - gap - sizes.buttonWidth;  // buttons keep to the right, as designed
    Layout layout;
    layout.width = width;
    int top = gap;
    layout.label1 = {gap, top, inner, label1HeightFor(inner)};
    top = layout.label1.bottom() + gap;

    const int text1Beside = inner - gap - sizes.buttonWidth;
    // With width 300, gap 10 and buttons 80 wide, inner is 280 and Text1 has 190 beside Browse; if
    // it needs 200, Browse goes below it.
    if (text1Beside >= sizes.text1Narrowest) {
        const int line = std::max(sizes.text1Height, sizes.buttonHeight);
        layout.text1 = {gap, top + (line - sizes.text1Height) / 2, text1Beside, sizes.text1Height};
        layout.command1 = {buttonLeft, top + (line - sizes.buttonHeight) / 2, sizes.buttonWidth, sizes.buttonHeight};
        top += line + gap;
    } else {
        layout.text1 = {gap, top, inner, sizes.text1Height};
        top = layout.text1.bottom() + gap;
        layout.command1 = {buttonLeft, top, sizes.buttonWidth, sizes.buttonHeight};
        top = layout.command1.bottom() + gap;
    }

    // With the same numbers two buttons and their gap take 170 of 280, so Sort starts at 120 and
    // Cancel at 210.
    if (inner >= 2 * sizes.buttonWidth + gap) {
        layout.command3 = {buttonLeft, top, sizes.buttonWidth, sizes.buttonHeight};
        layout.command2 = {buttonLeft - gap - sizes.buttonWidth, top, sizes.buttonWidth, sizes.buttonHeight};
        top = layout.command3.bottom() + gap;
    } else {
        layout.command2 = {buttonLeft, top, sizes.buttonWidth, sizes.buttonHeight};
        top = layout.command2.bottom() + gap;
        layout.command3 = {buttonLeft, top, sizes.buttonWidth, sizes.buttonHeight};
        top = layout.command3.bottom() + gap;
    }
    layout.height = top;
    return layout;
}

}  // namespace form1_flow
