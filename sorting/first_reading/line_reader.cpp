#include "first_reading/line_reader.h"

#include <algorithm>
#include <cstring>

namespace sorting {

namespace {
// Lines scanned at once: enough to pay for a scan's start, little memory.
constexpr std::size_t kScannedLines = 512;

// At least two units: a CR at the end of the buffer keeps its place until the unit after it comes.
std::size_t wholeUnits(std::size_t size, std::size_t unit) {
    return size < 2 * unit ? 2 * unit : size - size % unit;
}
}  // namespace

LineReader::LineReader(InputFile& file, std::size_t blockSize, std::uint64_t start, std::uint64_t end,
                       const TextEncoding& encoding)
    : file_(file),
      unit_(encoding.unitSize()),
      buffer_(wholeUnits(blockSize, encoding.unitSize())),
      bufferOffset_(start),
      readEnd_(end),
      scanner_(encoding),
      scanned_(kScannedLines) {}

std::error_code LineReader::fill() {
    const std::uint64_t from = bufferOffset_ + end_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, readEnd_ - from));
    std::size_t got = 0;
    const std::error_code error = file_.readAt(from, buffer_.data() + end_, want, got);
    end_ += got;
    if (got < want || from + got == readEnd_) atEnd_ = true;
    return error;
}

void LineReader::handOutScanned(LinePiece& piece) {
    const ScannedLine& line = scanned_[handedOut_++];
    if (!inLine_) lineOffset_ = bufferOffset_ + pos_;
    // The first line may end a long one, whose tab position its pieces tell.
    piece = {std::string_view(buffer_.data() + pos_, line.length), !inLine_, true, lineOffset_, line.tabPosition};
    inLine_ = false;
    pos_ += line.length + line.terminator;
}

std::error_code LineReader::next(LinePiece& piece, bool& done) {
    done = false;
    for (;;) {
        if (handedOut_ < scannedCount_) {
            handOutScanned(piece);
            return {};
        }
        const std::size_t start = pos_;
        if (!inLine_) lineOffset_ = bufferOffset_ + start;
        const std::string_view rest(buffer_.data() + start, end_ - start);
        if (rest.empty() && atEnd_) {
            if (inLine_) {  // a long last line without a terminator: close it
                piece = {std::string_view(), false, true, lineOffset_};
                inLine_ = false;
                return {};
            }
            done = true;
            return {};
        }
        // Before the end, a CR in the last unit waits for the unit after it, which may be its LF;
        // at the end, the last line needs no terminator.
        scannedCount_ = scanner_.scan(rest, atEnd_, scanned_.data(), scanned_.size()).lines;
        handedOut_ = 0;
        if (scannedCount_ > 0) continue;
        if (start > 0 || end_ < buffer_.size()) {
            // Keep a line whole where it fits: move what is left to the front and read on behind it.
            std::memmove(buffer_.data(), rest.data(), rest.size());
            bufferOffset_ += start;
            end_ = rest.size();
            pos_ = 0;
            if (const std::error_code error = fill()) return error;
            continue;
        }
        // Longer than the buffer: hand out all of it but the last unit, and go on with the rest of the line.
        const std::size_t searched = rest.size() - std::min(rest.size(), unit_);
        piece = {rest.substr(0, searched), !inLine_, false, lineOffset_};
        inLine_ = true;
        pos_ = start + searched;
        return {};
    }
}

}  // namespace sorting
