// The system's text encoding on Windows: the ANSI code page.
#include "text/text_encoding.h"

#include "text/wide_text.h"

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

std::string codePageDisplayText(std::string_view bytes, const TextEncoding& encoding) {
    return narrow(wideFrom(bytes, encoding.codePage));
}

}  // namespace sorting
