#include "message_box.h"

#include "form1_design.h"
#include "sort_command.h"
#include "platform/wide_text.h"

using sorting::widen;

int showMessageBox(HWND owner, const std::string& text, int style) {
    static_assert(sorting::kOkCancelQuestion == (MB_OKCANCEL | MB_ICONQUESTION));
    static_assert(sorting::kOkOnly == MB_OK && sorting::kAnswerCancel == IDCANCEL);
    const UINT type = style == sorting::kOkCancelQuestion ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK;
    const int answer = MessageBoxW(owner, widen(text).c_str(), widen(form1_design::kApplicationTitle).c_str(), type);
    return answer == IDCANCEL ? sorting::kAnswerCancel : sorting::kAnswerOk;
}
