// The system's text encoding on Windows: the ANSI code page.
#include "text/text_encoding.h"

#include "platform/wide_text.h"

#include <climits>
#include <string>
#include <windows.h>

namespace sorting {

namespace {
TextEncoding encodingOfTheCodePage() {
    const UINT acp = GetACP();
    if (acp == CP_UTF8) return TextEncoding::utf8();
    if (acp == 932) return TextEncoding::shiftJis();
    CPINFO info{};
    if (!GetCPInfo(acp, &info) || info.MaxCharSize == 1) {
        TextEncoding e = TextEncoding::singleByte(std::to_string(acp));
        e.codePage = acp;
        return e;
    }
    TextEncoding e;
    e.kind = EncodingKind::DoubleByte;
    e.name = std::to_string(acp);
    e.codePage = acp;
    for (int b = 0; b < 256; ++b) {
        e.isLead[b] = IsDBCSLeadByteEx(acp, static_cast<BYTE>(b)) != 0;
        e.isTrail[b] = b >= 0x40 && b != 0x7F && b != 0xFF;
    }
    return e;
}
}  // namespace

const TextEncoding& systemTextEncoding() {
    static const TextEncoding encoding = encodingOfTheCodePage();
    return encoding;
}

namespace {
// The characters of `bytes` in the code page, or false when the code page lacks any of them.
bool strictlyWide(std::string_view bytes, unsigned codePage, std::wstring& wide) {
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length) == length;
}
}  // namespace

// Strictly, as on other systems: a byte the code page lacks shows as U+FFFD on its own, where
// Windows' own default character would take the next byte with it and hide that from the question.
std::string codePageDisplayText(std::string_view bytes, const TextEncoding& encoding) {
    std::wstring wide;
    if (bytes.empty() || bytes.size() > INT_MAX || strictlyWide(bytes, encoding.codePage, wide)) return narrow(wide);
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const bool lead = encoding.isLead[static_cast<unsigned char>(bytes[at])] && at + 1 < bytes.size();
        if (lead && strictlyWide(bytes.substr(at, 2), encoding.codePage, wide)) {
            at += 2;
        } else if (strictlyWide(bytes.substr(at, 1), encoding.codePage, wide)) {
            at += 1;
        } else {
            out += kReplacementCharacter;
            at += 1;
            continue;
        }
        out += narrow(wide);
    }
    return out;
}

}  // namespace sorting
