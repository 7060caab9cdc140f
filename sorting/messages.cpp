/*
 * Builds the texts shown to the user, with CR LF between their lines. Most failures go through one
 * helper, which joins the file's name, what went wrong, an optional reason and the consequence.
 * Names and lines of the file pass through isolated first, so that right-to-left text or stray
 * direction marks in them cannot reorder the sentence around them. Nothing here keeps state; each
 * function returns a new string.
 */
#include "messages.h"

#include "text/text_encoding.h"

namespace sorting::messages {

namespace {
constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kNothingSaved = "Nothing was saved, and no file was changed.";

// Some systems' reasons end in a full stop of their own, in their own language.
bool endsInFullStop(std::string_view text) {
    for (const std::string_view stop : {".", "\xE3\x80\x82" /* 。 */, "\xEF\xBC\x8E" /* ． */}) {
        if (text.ends_with(stop)) return true;
    }
    return false;
}

// The result reads as the name, a line break, "could not be read: reason.", a line break and the
// consequence. An empty reason drops the colon too. The default consequence promises that no file
// was changed, so a caller for which that may be untrue must pass its own.
std::string failure(const std::filesystem::path& name, std::string_view what, std::string_view reason,
                    std::string_view consequence = kNothingSaved) {
    std::string text = displayName(name);
    text += kNewLine;
    text += what;
    if (!reason.empty()) {
        text += ": ";
        text += reason;
    }
    // The check runs on the whole text so far: a reason ending in an ideographic full stop keeps
    // it, and one without any stop gets a '.'.
    if (!endsInFullStop(text)) text += '.';
    text += kNewLine;
    text += consequence;
    return text;
}
}  // namespace

namespace {
constexpr std::string_view kFirstStrongIsolate = "\xE2\x81\xA8";   // U+2068
constexpr std::string_view kPopDirectionalIsolate = "\xE2\x81\xA9";  // U+2069

// A paragraph separator ends every isolate and embedding that is open, so each paragraph of a
// text is set apart on its own: LF, CR, the information separators, NEL and U+2029.
std::size_t paragraphSeparatorAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // CR LF must be tested before the lone CR, or the pair would count as two separators with an
    // empty paragraph between them.
    if (byte == '\r' && text.substr(at, 2) == "\r\n") return 2;
    if (byte == '\n' || byte == '\r' || (byte >= 0x1C && byte <= 0x1E)) return 1;
    // Near the end of the text substr returns fewer bytes, so a sequence cut short there just
    // compares unequal.
    if (text.substr(at, 2) == "\xC2\x85" || text.substr(at, 3) == "\xE2\x80\xA9") return text[at] == '\xC2' ? 2 : 3;
    return 0;
}

// One paragraph, isolated: its own isolates are balanced first, so that a stray U+2069 in it
// cannot end the isolate early, nor one it leaves open keep the rest of the sentence inside.
void appendIsolatedParagraph(std::string& out, std::string_view paragraph) {
    std::size_t open = 0;
    std::size_t unopened = 0;
    // Stepping by single bytes is enough: in UTF-8 the lead byte E2 never occurs inside another
    // character, so a match always starts at a character.
    for (std::size_t at = 0; at + 3 <= paragraph.size(); ++at) {
        const std::string_view three = paragraph.substr(at, 3);
        if (three == "\xE2\x81\xA6" || three == "\xE2\x81\xA7" || three == kFirstStrongIsolate) {
            ++open;  // U+2066, U+2067, U+2068
        } else if (three == kPopDirectionalIsolate) {
            // A closing mark pairs with the nearest one still open; one that finds none is counted
            // as unopened. A paragraph of U+2069, "a", U+2067, "b" ends with unopened 1 and open
            // 1, and so gets two opening marks in front and two closing marks behind, one of each
            // being the outer isolate.
            if (open > 0) --open; else ++unopened;
        }
    }
    out += kFirstStrongIsolate;
    for (std::size_t i = 0; i < unopened; ++i) out += kFirstStrongIsolate;
    out += paragraph;
    for (std::size_t i = 0; i < open; ++i) out += kPopDirectionalIsolate;
    out += kPopDirectionalIsolate;
}
}  // namespace

// Separators are copied between the isolates, not into them, so "a", LF, "b" becomes two isolates
// with the LF between. Empty text still yields one empty isolate, and so does the nothing after a
// final separator.
std::string isolated(std::string_view utf8) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= utf8.size();) {
        // The end of the text counts as a separator of length 1, so the last paragraph is appended
        // by the same code. It also moves `at` past the size, which ends the loop; no separator is
        // copied for it.
        const std::size_t separator = at < utf8.size() ? paragraphSeparatorAt(utf8, at) : 1;
        if (separator == 0) {
            ++at;
            continue;
        }
        appendIsolatedParagraph(out, utf8.substr(start, at - start));
        if (at < utf8.size()) out += utf8.substr(at, separator);
        at += separator;
        start = at;
    }
    return out;
}

std::string displayName(const std::filesystem::path& name) {
    const std::u8string utf8 = name.u8string();
    std::string text;
    // isolated compares UTF-8 byte sequences, so the name goes through appendValidUtf8 before it
    // gets there.
    appendValidUtf8(text, std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    return isolated(text);
}

std::string chooseFileFirst() {
    return "No file has been chosen yet. Press Browse to choose the text file to sort, or enter its full path.";
}

std::string inputDoesNotExist(const std::filesystem::path& input) {
    return displayName(input) + std::string(kNewLine) + " does not exist.";
}

// The brackets stay outside the isolate, so they keep their places around a line written right to
// left. The line must already be UTF-8 for display, as readShownLine delivers it.
std::string noTabQuestion(std::string_view lineForDisplay) {
    std::string text = "No tab is found in the line [";
    text += isolated(lineForDisplay);
    text += "] which can not be descended. Continue or not?";
    return text;
}

std::string sortedAndSaved(const std::filesystem::path& output) {
    return displayName(output) + " was successfully sorted and saved.";
}

std::string inputCannotBeOpened(const std::filesystem::path& input, std::string_view reason) {
    return failure(input, "could not be opened", reason);
}

// The cause is fully told by the phrase itself, so the reason is empty and no colon follows.
std::string inputIsFolder(const std::filesystem::path& input) {
    return failure(input, "is a folder, not a file, so it cannot be sorted", {});
}

std::string inputIsNotARegularFile(const std::filesystem::path& input) {
    return failure(input, "is not a regular file but a device, a named pipe or a socket, so it cannot be sorted", {});
}

std::string inputCannotBeRead(const std::filesystem::path& input, std::string_view reason) {
    return failure(input, "could not be read", reason);
}

std::string utf32NotSupported(const std::filesystem::path& input) {
    return failure(input, "is UTF-32 text, which this program cannot read; save it as UTF-8 or UTF-16 and sort it again",
                   {});
}

std::string inputChanged(const std::filesystem::path& input) {
    return failure(input, "changed while it was being sorted; sort it again once it has been saved", {});
}

std::string outputIsFolder(const std::filesystem::path& output) {
    return failure(output, "is a folder, so the sorted lines cannot be saved under this name", {});
}

std::string outputIsTheInput(const std::filesystem::path& output) {
    return failure(output, "is the file being sorted, so the sorted lines cannot be saved under this name", {});
}

std::string outputIsNotARegularFile(const std::filesystem::path& output) {
    return failure(output, "is not a regular file but a device, a named pipe or a socket, so it cannot be replaced with the "
                           "sorted lines", {});
}

std::string outputIsReadOnly(const std::filesystem::path& output) {
    return failure(output, "is read-only, so the sorted lines cannot be saved under this name", {});
}

// This one replaces the default consequence, because the output was being overwritten in place and
// "no file was changed" could be untrue.
std::string outputDamaged(const std::filesystem::path& output, std::string_view reason) {
    return failure(output, "could not be written", reason,
                   "Its folder takes no new files, so the sorted lines were being copied over it in place: it may now "
                   "be incomplete. Sort again to save it whole.");
}

std::string outputCannotBeCreated(const std::filesystem::path& output, std::string_view reason) {
    return failure(output, "could not be created", reason);
}

// For a failed write that left the existing output as it was; otherwise outputDamaged applies,
// since this text ends with the promise that no file was changed.
std::string outputCannotBeWritten(const std::filesystem::path& output, std::string_view reason) {
    return failure(output, "could not be written", reason);
}

std::string notEnoughMemory(const std::filesystem::path& input) {
    return failure(input, "could not be sorted: there is not enough memory", {});
}

}  // namespace sorting::messages
