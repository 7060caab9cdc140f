#include "first_reading/line_reader.h"

#include <algorithm>
#include <cstring>

namespace sorting {

namespace {
// At least two units: a CR at the end of the buffer keeps its place until the unit after it comes.
std::size_t wholeUnits(std::size_t size, std::size_t unit) {
    return size < 2 * unit ? 2 * unit : size - size % unit;
}
}  // namespace

LineReader::LineReader(InputFile& file, std::size_t blockSize, std::uint64_t start, std::uint64_t end,
                       const TextEncoding& encoding)
    : file_(file),
      encoding_(encoding),
      unit_(encoding.unitSize()),
      buffer_(wholeUnits(blockSize, encoding.unitSize())),
      bufferOffset_(start),
      readEnd_(end) {}

std::error_code LineReader::fill() {
    const std::uint64_t from = bufferOffset_ + end_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, readEnd_ - from));
    std::size_t got = 0;
    const std::error_code error = file_.readAt(from, buffer_.data() + end_, want, got);
    end_ += got;
    if (got < want || from + got == readEnd_) atEnd_ = true;
    return error;
}

std::error_code LineReader::next(LinePiece& piece, bool& done) {
    done = false;
    for (;;) {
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
        // Before the end, a CR in the last unit waits for the unit after it, which may be its LF.
        const std::size_t searched = atEnd_ ? rest.size() : rest.size() - std::min(rest.size(), unit_);
        const std::size_t cr = findControl(rest.substr(0, searched), '\r', encoding_);
        if (cr != std::string_view::npos) {
            piece = {rest.substr(0, cr), !inLine_, true, lineOffset_};
            inLine_ = false;
            pos_ = start + cr + unit_;
            if (startsWithControl(rest.substr(cr + unit_), '\n', encoding_)) pos_ += unit_;
            return {};
        }
        if (atEnd_) {  // the last line has no terminator
            piece = {rest, !inLine_, true, lineOffset_};
            inLine_ = false;
            pos_ = end_;
            return {};
        }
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
        piece = {rest.substr(0, searched), !inLine_, false, lineOffset_};
        inLine_ = true;
        pos_ = start + searched;
        return {};
    }
}

}  // namespace sorting
