/*
 * Looks at a key message before it is dispatched and tells the message loop whether to drop it as
 * a held repeat or treat it as a button press.
 */
#include "dialog_keys.h"

namespace dialog_keys {

namespace {
constexpr LPARAM kWasDown = LPARAM{1} << 30;  // the key was already down before this message

bool isPushButton(HWND control) {
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    if (_wcsicmp(kind, L"Button") != 0) return false;
    // Check boxes, radio buttons and group boxes are of class Button too, so the type bits decide.
    // Both push types count, since a dialog moves the default style between buttons.
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void click(HWND window, HWND button) {
    // Posted, not sent: the click's handler runs from a later turn of the message loop, after
    // pressOnEnter has returned.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}
}  // namespace

bool isHeldRepeat(const MSG& message) {
    if (message.message != WM_KEYDOWN || (message.lParam & kWasDown) == 0) return false;
    // A held Space still types spaces into a text box; on a button it would press it.
    return message.wParam == VK_RETURN || message.wParam == VK_ESCAPE ||
           (message.wParam == VK_SPACE && isPushButton(message.hwnd));
}

bool pressOnEnter(HWND window, const MSG& message, int defaultButton) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
    if (message.hwnd != window && !IsChild(window, message.hwnd)) return false;
    if (isPushButton(message.hwnd)) {
        // A disabled button still uses up the Enter, so it never falls through to defaultButton.
        if (IsWindowEnabled(message.hwnd)) click(window, message.hwnd);
        return true;
    }
    if (defaultButton == 0) return false;
    const HWND button = GetDlgItem(window, defaultButton);
    if (button != nullptr && IsWindowEnabled(button)) click(window, button);
    return button != nullptr;
}

}  // namespace dialog_keys
