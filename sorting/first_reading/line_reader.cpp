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
    const std::uint64_t from = bufferOffset_ + filled_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - filled_, readEnd_ - from));
    std::size_t got = 0;
    const std::error_code error = file_.readAt(from, buffer_.data() + filled_, want, got);
    filled_ += got;
    if (got < want || from + got == readEnd_) atEnd_ = true;
    return error;
}

std::error_code LineReader::next(LinePiece& piece, bool& done) {
    done = false;
    for (;;) {
        if (handedOut_ < scannedCount_) {
            handOutScanned(piece);
            return {};
        }
        if (waiting().empty() && atEnd_) {
            done = !closeLongLastLine(piece);
            return {};
        }
        if (scanAhead()) continue;
        if (pos_ > 0 || filled_ < buffer_.size()) {
            if (const std::error_code error = keepLineWhole()) return error;
            continue;
        }
        handOutPieceOfLongLine(piece);
        return {};
    }
}

bool LineReader::scanAhead() {
    // Before the end, a CR in the last unit waits for the unit after it, which may be its LF;
    // at the end, the last line needs no terminator.
    scannedCount_ = scanner_.scan(waiting(), atEnd_, scanned_.data(), scanned_.size()).lines;
    handedOut_ = 0;
    return scannedCount_ > 0;
}

void LineReader::handOutScanned(LinePiece& piece) {
    const ScannedLine& line = scanned_[handedOut_++];
    if (!inLine_) lineOffset_ = bufferOffset_ + pos_;
    // The first line may end a long one, whose tab position its pieces tell.
    piece = {std::string_view(buffer_.data() + pos_, line.length), !inLine_, true, lineOffset_, line.tabPosition};
    inLine_ = false;
    pos_ += line.length + line.terminator;
}

std::error_code LineReader::keepLineWhole() {
    const std::string_view rest = waiting();
    std::memmove(buffer_.data(), rest.data(), rest.size());
    bufferOffset_ += pos_;
    filled_ = rest.size();
    pos_ = 0;
    return fill();
}

void LineReader::handOutPieceOfLongLine(LinePiece& piece) {
    const std::string_view rest = waiting();
    if (!inLine_) lineOffset_ = bufferOffset_ + pos_;
    const std::size_t searched = rest.size() - std::min(rest.size(), unit_);
    piece = {rest.substr(0, searched), !inLine_, false, lineOffset_};
    inLine_ = true;
    pos_ += searched;
}

bool LineReader::closeLongLastLine(LinePiece& piece) {
    if (!inLine_) return false;
    piece = {std::string_view(), false, true, lineOffset_};
    inLine_ = false;
    return true;
}

}  // namespace sorting
