// Writes the engine's side of the protocol between the page, its worker and the engine as JSON,
// in protocol.js's names, for protocol_agrees.mjs to hold against protocol.js.

#include "page_error.h"
#include "page_protocol.h"
#include "sort_command.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {
using Numbers = std::vector<std::pair<const char*, long long>>;

// The size test tells the first pair from the later ones: text starts as the single character "{",
// so the comma goes before a pair only once something follows the brace. Pairs ok=1 and cancel=2
// give {"ok": 1, "cancel": 2}, and no pairs give {}. Names go in unescaped, so they must hold no
// quote or backslash.
std::string object(const Numbers& numbers) {
    std::string text = "{";
    for (const auto& [name, value] : numbers) {
        if (text.size() > 1) text += ", ";
        text += '"' + std::string(name) + "\": " + std::to_string(value);
    }
    return text + "}";
}

// Writes the enumerator's value as the header has it, so renumbering there shows in the JSON at
// once.
long long of(page::PageError error) { return static_cast<long long>(error); }
long long of(page::Shown shown) { return static_cast<long long>(shown); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_page_protocol OUTPUT.json\n");
        return 2;
    }
    using page::PageError;
    const std::string json =
        "{\"PageError\": " +
        object({{"notChosen", of(PageError::notChosen)},
                {"notReadable", of(PageError::notReadable)},
                {"storageFull", of(PageError::storageFull)},
                {"storageRefused", of(PageError::storageRefused)},
                {"notDelivered", of(PageError::notDelivered)},
                {"browserFailed", of(PageError::browserFailed)},
                {"notEnoughMemory", of(PageError::notEnoughMemory)},
                {"tooLargeForMemory", of(PageError::tooLargeForMemory)}}) +
        ", \"Shown\": " +
        object({{"invitation", of(page::Shown::invitation)},
                {"typed", of(page::Shown::typed)},
                {"chosen", of(page::Shown::chosen)}}) +
        ", \"BoxStyle\": " + object({{"okOnly", sorting::kOkOnly}, {"okCancelQuestion", sorting::kOkCancelQuestion}}) +
        ", \"Answer\": " + object({{"ok", sorting::kAnswerOk}, {"cancel", sorting::kAnswerCancel}}) +
        ", \"kMemoryOutputLimit\": " + std::to_string(page::kMemoryOutputLimit) + "}\n";
    // Binary mode keeps the closing \n one byte on Windows too.
    std::FILE* out = std::fopen(argv[1], "wb");
    // The order matters: a null stream must not reach fputs, and closing counts as part of
    // writing, since buffered bytes may meet a full disk only then.
    if (out == nullptr || std::fputs(json.c_str(), out) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "write_page_protocol: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
