#pragma once
// Reads a file in large blocks and hands out its lines as views into one reusable buffer, with
// the tab positions a scan of the block found. A line ends at CR LF or at a lone CR, in the code
// units of the file's encoding; a lone LF is part of the line. A line longer than the buffer
// comes out in several pieces; every shorter line comes out whole, in one piece.

#include "files.h"
#include "platform/page_buffer.h"
#include "text/line_scan.h"
#include "text/text_encoding.h"

#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorting {

struct LinePiece {
    std::string_view bytes;
    bool startsLine = false;
    bool endsLine = false;
    std::uint64_t lineOffset = 0;  // where the line this piece belongs to starts in the file
    std::uint64_t tabPosition = 0; // of a whole line (one that starts and ends in this piece)
};

// Owns its buffer, where it stands in the file and the lines a scan found ahead. Invariant: the
// buffer holds the file's bytes from `bufferOffset_` on, up to `end_`, and those before `pos_`
// have been handed out.
class LineReader {
public:
    // Reads the lines from `start` (a line's start, just past a byte-order mark at the least) to
    // `end` (the start of a line, or the end of the file).
    LineReader(InputFile& file, std::size_t blockSize, std::uint64_t start, std::uint64_t end,
               const TextEncoding& encoding);

    // The next piece, or `done` at the end. Fewer bytes than asked for (bytesRead() short of
    // `end`) mean the file shrank.
    std::error_code next(LinePiece& piece, bool& done);
    std::uint64_t bytesRead() const { return bufferOffset_ + end_; }

private:
    std::error_code fill();
    void handOutScanned(LinePiece& piece);

    InputFile& file_;
    std::size_t unit_;
    PageBuffer buffer_;               // a whole number of code units, so a unit never straddles two fills
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t bufferOffset_;      // file offset of buffer_[0]
    std::uint64_t readEnd_;
    std::uint64_t lineOffset_ = 0;
    bool atEnd_ = false;
    bool inLine_ = false;             // a piece of the current line has been handed out
    LineScanner scanner_;
    std::vector<ScannedLine> scanned_;  // whole lines a scan found from where pos_ stood, in order
    std::size_t scannedCount_ = 0;
    std::size_t handedOut_ = 0;       // of the scanned lines; pos_ is where the next one starts
};

}  // namespace sorting
