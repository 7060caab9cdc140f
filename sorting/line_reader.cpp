#include "line_reader.h"

#include <cstring>

namespace sorting {

LineReader::LineReader(InputFile& file, std::size_t blockSize) : file_(file), buffer_(blockSize) {}

std::error_code LineReader::fill() {
    std::size_t got = 0;
    const std::error_code error = file_.read(buffer_.data() + end_, buffer_.size() - end_, got);
    end_ += got;
    if (got == 0 || end_ < buffer_.size()) atEnd_ = true;
    return error;
}

std::error_code LineReader::next(LineSegment& segment, bool& done) {
    done = false;
    for (;;) {
        if (pos_ == end_) {
            if (atEnd_) {
                if (inLine_) {  // a long last line without a terminator: close it
                    segment = {std::string_view(), false, true, lineOffset_};
                    inLine_ = false;
                    return {};
                }
                done = true;
                return {};
            }
            bufferOffset_ += end_;
            pos_ = end_ = 0;
            if (const std::error_code error = fill()) return error;
            continue;
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[pos_] == '\n' && ++pos_ == end_) continue;
        }
        const std::size_t start = pos_;
        if (!inLine_) lineOffset_ = bufferOffset_ + start;
        const char* data = buffer_.data();
        const void* cr = std::memchr(data + start, '\r', end_ - start);
        if (cr != nullptr) {
            const auto stop = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
            segment = {std::string_view(data + start, stop - start), !inLine_, true, lineOffset_};
            inLine_ = false;
            pos_ = stop + 1;
            if (pos_ < end_) {
                if (data[pos_] == '\n') ++pos_;
            } else {
                skipLineFeed_ = true;
            }
            return {};
        }
        if (atEnd_) {  // the last line has no terminator
            segment = {std::string_view(data + start, end_ - start), !inLine_, true, lineOffset_};
            inLine_ = false;
            pos_ = end_;
            return {};
        }
        if (start > 0 && !inLine_) {
            // Keep a line whole: move its beginning to the front and read on behind it.
            std::memmove(buffer_.data(), data + start, end_ - start);
            bufferOffset_ += start;
            end_ -= start;
            pos_ = 0;
            if (const std::error_code error = fill()) return error;
            continue;
        }
        // Longer than the buffer: hand out what there is and go on with the rest of the line.
        segment = {std::string_view(data + start, end_ - start), !inLine_, false, lineOffset_};
        inLine_ = true;
        pos_ = end_;
        return {};
    }
}

}  // namespace sorting
