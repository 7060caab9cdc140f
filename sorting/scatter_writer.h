#pragma once
// Writes lines into their regions of the output. Lines arrive in input order and belong to
// many regions; they are gathered in a bounded buffer and written region by region, so the
// output takes a few large writes per buffer instead of one per line.

#include "file_io.h"
#include "output_layout.h"

#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace sorting {

class ScatterWriter {
public:
    // Every line it writes ends in `lineEnd`, whatever ended it in the input.
    ScatterWriter(OutputFile& file, OutputLayout& layout, std::size_t bufferSize, std::string_view lineEnd);

    // Adds a line's bytes at the end of what the region `slot` holds so far, followed by the line
    // end when they end the line. Fails with SortError::inputChanged when they do not fit the region.
    std::error_code append(std::uint32_t slot, std::string_view bytes, bool endsLine);
    std::error_code flush();

private:
    OutputFile& file_;
    OutputLayout& layout_;
    std::string_view lineEnd_;
    std::vector<char> staged_;
    std::size_t stagedBytes_ = 0;
    std::vector<char> ordered_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces_;  // slot, length, in arrival order
    std::size_t maxPieces_;
    std::vector<std::uint64_t> batchBytes_;   // per slot, in the current buffer
    std::vector<std::uint64_t> batchOffset_;  // per slot: file offset of its first staged byte
    std::vector<std::uint64_t> orderedAt_;    // per slot: where its bytes go in ordered_ while regrouping
    std::vector<std::uint32_t> touched_;      // slots with bytes in the current buffer
};

}  // namespace sorting
