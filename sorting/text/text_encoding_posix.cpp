// The system's text encoding on POSIX: the codeset of the program's locale.
#include "text/text_encoding.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace sorting {

namespace {
bool isShiftJisName(const char* codeset) {
    for (const char* alias : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
        if (strcasecmp(codeset, alias) == 0) return true;
    }
    return false;
}

// The encoding of the locale the C library's multibyte functions use, that is the program's.
TextEncoding encodingOfTheLocale() {
    const char* codeset = nl_langinfo(CODESET);
    // The C locale names no encoding beyond ASCII; its text is taken as UTF-8, as Qt takes its file names.
    if (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0 ||
        strcasecmp(codeset, "ANSI_X3.4-1968") == 0) {
        return TextEncoding::utf8();
    }
    if (isShiftJisName(codeset)) return TextEncoding::shiftJis();
    if (MB_CUR_MAX == 1) return TextEncoding::singleByte(codeset);
    return TextEncoding::cLibrary(codeset);
}
}  // namespace

const TextEncoding& systemTextEncoding() {
    static const TextEncoding encoding = encodingOfTheLocale();
    return encoding;
}

namespace {
// The C library's converter from the encoding to UTF-8. One without a table of CP932 (musl, which a
// wasm build has too) still has Shift_JIS's: all of CP932 but the vendors' added characters.
iconv_t converterToUtf8(const TextEncoding& encoding) {
    const iconv_t cd = iconv_open("UTF-8", encoding.name.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1) || encoding.codePage != 932) return cd;
    return iconv_open("UTF-8", "SHIFT_JIS");
}

// Appends `bytes` in UTF-8; each byte that starts nothing the converter decodes shows as U+FFFD,
// and the conversion goes on after it.
void appendConverted(iconv_t cd, std::string_view bytes, std::string& out) {
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char chunk[4096];
    while (inLeft > 0) {
        char* o = chunk;
        std::size_t oLeft = sizeof chunk;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += kReplacementCharacter;  // EILSEQ or a truncated sequence: skip one byte
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

// Appends the UTF-8 of `bytes` when the converter decodes them whole, as one character; else
// appends nothing and says so.
bool appendedWhole(iconv_t cd, std::string_view bytes, std::string& out) {
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char utf8[16];
    char* o = utf8;
    std::size_t oLeft = sizeof utf8;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    out.append(utf8, static_cast<std::size_t>(o - utf8));
    return true;
}
}  // namespace

std::string codePageDisplayText(std::string_view bytes, const TextEncoding& encoding) {
    std::string out;
    iconv_t cd = converterToUtf8(encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        appendValidUtf8(out, bytes);  // no converter: show what is readable as UTF-8
        return out;
    }
    if (encoding.kind != EncodingKind::DoubleByte) {
        appendConverted(cd, bytes, out);
    } else {
        // A character at a time, as the lead and trail bytes that count the characters cut them:
        // musl's Shift_JIS converter takes any byte after a lead for its trail, and shows a
        // character the line does not hold. A pair the table lacks shows as U+FFFD for its lead,
        // and the next character starts at its second byte, as a single byte's does.
        for (std::size_t at = 0; at < bytes.size();) {
            const bool pair = at + 1 < bytes.size() && encoding.isLead[static_cast<unsigned char>(bytes[at])] &&
                              encoding.isTrail[static_cast<unsigned char>(bytes[at + 1])];
            if (pair && appendedWhole(cd, bytes.substr(at, 2), out)) {
                at += 2;
                continue;
            }
            if (pair || !appendedWhole(cd, bytes.substr(at, 1), out)) out += kReplacementCharacter;
            ++at;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace sorting
