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

std::string failure(const std::filesystem::path& name, std::string_view what, std::string_view reason,
                    std::string_view consequence = kNothingSaved) {
    std::string text = displayName(name);
    text += kNewLine;
    text += what;
    if (!reason.empty()) {
        text += ": ";
        text += reason;
    }
    if (!endsInFullStop(text)) text += '.';
    text += kNewLine;
    text += consequence;
    return text;
}
}  // namespace

std::string displayName(const std::filesystem::path& name) {
    const std::u8string utf8 = name.u8string();
    std::string text;
    appendValidUtf8(text, std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    return text;
}

std::string chooseFileFirst() {
    return "No file has been chosen yet. Press Browse to choose the text file to sort, or enter its full path.";
}

std::string inputDoesNotExist(const std::filesystem::path& input) {
    return displayName(input) + std::string(kNewLine) + " does not exist.";
}

std::string noTabQuestion(std::string_view lineForDisplay) {
    std::string text = "No tab is found in the line [";
    text += lineForDisplay;
    text += "] which can not be descended. Continue or not?";
    return text;
}

std::string sortedAndSaved(const std::filesystem::path& output) {
    return displayName(output) + " was successfully sorted and saved.";
}

std::string inputCannotBeOpened(const std::filesystem::path& input, std::string_view reason) {
    return failure(input, "could not be opened", reason);
}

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

std::string outputDamaged(const std::filesystem::path& output, std::string_view reason) {
    return failure(output, "could not be written", reason,
                   "Its folder takes no new files, so the sorted lines were being copied over it in place: it may now "
                   "be incomplete. Sort again to save it whole.");
}

std::string outputCannotBeCreated(const std::filesystem::path& output, std::string_view reason) {
    return failure(output, "could not be created", reason);
}

std::string outputCannotBeWritten(const std::filesystem::path& output, std::string_view reason) {
    return failure(output, "could not be written", reason);
}

std::string notEnoughMemory(const std::filesystem::path& input) {
    return failure(input, "could not be sorted: there is not enough memory", {});
}

}  // namespace sorting::messages
