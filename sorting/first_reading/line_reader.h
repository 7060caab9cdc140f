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
// buffer holds the file's bytes from `bufferOffset_` up to `filled_`, of which those before `pos_`
// have been handed out; `pos_` <= `filled_` <= the buffer's size.
class LineReader {
public:
    // Reads the lines from `start` (a line's start, just past a byte-order mark at the least) to
    // `end` (the start of a line, or the end of the file's lines).
    LineReader(InputFile& file, std::size_t blockSize, std::uint64_t start, std::uint64_t end,
               const TextEncoding& encoding);

    // The next piece, or `done` at the end. Fewer bytes than asked for (bytesRead() short of
    // `end`) mean the file shrank.
    std::error_code next(LinePiece& piece, bool& done);
    // How far into the file the reads have come.
    std::uint64_t bytesRead() const { return bufferOffset_ + filled_; }

private:
    // The bytes read and not yet handed out.
    std::string_view waiting() const { return {buffer_.data() + pos_, filled_ - pos_}; }
    // Reads on behind what the buffer holds, up to its end or `readEnd_`.
    std::error_code fill();
    // Finds the whole lines among the waiting bytes; false when they hold none.
    bool scanAhead();
    void handOutScanned(LinePiece& piece);
    // Moves the waiting bytes, the start of a line, to the front and reads on behind them.
    std::error_code keepLineWhole();
    // A line longer than the buffer: all of it that is waiting but its last unit goes out as a piece.
    void handOutPieceOfLongLine(LinePiece& piece);
    // At the end: a long last line without a terminator gets its closing piece; false when none is due.
    bool closeLongLastLine(LinePiece& piece);

    InputFile& file_;
    const std::size_t unit_;          // bytes of a code unit
    PageBuffer buffer_;               // a whole number of code units, so a unit never straddles two fills
    std::size_t pos_ = 0;             // the first byte not yet handed out
    std::size_t filled_ = 0;          // the buffer holds the file's bytes up to here
    std::uint64_t bufferOffset_;      // the file offset of buffer_[0]
    const std::uint64_t readEnd_;     // where reading stops: the end of these lines
    std::uint64_t lineOffset_ = 0;    // where the line of the last piece handed out starts in the file
    bool atEnd_ = false;              // everything up to readEnd_ is in the buffer, or the file ended short
    bool inLine_ = false;             // a piece of the current line has been handed out, not its end
    LineScanner scanner_;
    std::vector<ScannedLine> scanned_;  // whole lines a scan found from where pos_ stood, in order
    std::size_t scannedCount_ = 0;    // of scanned_, those the last scan found
    std::size_t handedOut_ = 0;       // of the scanned lines; pos_ is where the next one starts
};

}  // namespace sorting
