/*
 * Rewrites the program's filter string into the NUL-separated form the system's open-file dialog
 * reads, shows that dialog and keeps the chosen path.
 */
#include "common_dialog.h"

#include "file_filter.h"
#include "platform/wide_text.h"

using sorting::narrow;
using sorting::widen;

#include <commdlg.h>
#include <vector>

namespace {
// GetOpenFileNameW wants "description\0patterns\0...\0\0".
std::wstring nativeFilter(const std::wstring& filter) {
    std::wstring native;
    for (const file_filter::Entry& entry : file_filter::parse(narrow(filter))) {
        // An entry "Text" with the patterns *.txt and *.csv becomes "Text\0*.txt;*.csv\0".
        native += widen(entry.description);
        native += L'\0';
        for (std::size_t i = 0; i < entry.patterns.size(); ++i) {
            if (i > 0) native += L';';
            native += widen(entry.patterns[i]);
        }
        native += L'\0';
    }
    // The last entry already ends in a NUL, so this one makes the pair that ends the list.
    native += L'\0';
    return native;
}
}  // namespace

bool CommonDialog::ShowOpen() {
    // Kept in a local because lpstrFilter only points into it while the dialog is open.
    const std::wstring filter = nativeFilter(Filter);
    std::vector<wchar_t> chosen(32768, L'\0');  // the longest path Windows takes
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = owner_;
    open.lpstrFilter = filter.c_str();
    open.nFilterIndex = 1;
    open.lpstrInitialDir = InitDir.empty() ? nullptr : InitDir.c_str();
    open.lpstrFile = chosen.data();
    open.nMaxFile = static_cast<DWORD>(chosen.size());
    open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // False also when the dialog fails, not only when the user dismisses it.
    if (!GetOpenFileNameW(&open)) return false;
    FileName = chosen.data();
    return true;
}
