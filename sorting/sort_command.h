#pragma once
// The Sort command: rewrites a glossary with the lines whose source part (the text before the
// first TAB) is longest first, as NAME_sorted.txt beside it, and ends the program. Lines of
// equal length keep their order; lines that begin with a TAB come next and lines without a TAB
// last. The platform hands it the services it talks to the user through.
//
// Words used throughout the engine, one for each idea, and no other word for it:
//   tab position  a line's sort key: 1 + the characters before its first TAB, 0 without a TAB.
//   high position a tab position of 4,096 or more, rare enough to be counted in a table of its own.
//   long line     a line of half a round or more, which the second reading may meet in pieces.
//   piece         a stretch of a line too long to be read at once: the first reading's read block,
//                 or the second reading's round, holds one piece of it.
//   region        the stretch of the output that takes the lines of one tab position.
//   slot          a region's index, highest tab position first.
//   entry         a slot's place in the tally of one round.
//   first reading reads the file in parts side by side, counting each tab position's bytes and
//                 having every line without a TAB asked about, in file order.
//   part          a stretch of the file from a line's start, read by one thread in the first reading.
//   second reading puts every line into its place in the output, in rounds.
//   round         a stretch of whole lines (or one piece of a long line) that one reader takes in
//                 the second reading; numbered in file order. Its size is `SortOptions::roundSize`.
//   group         a round's lines of one region, in file order; a grouped round is what a reader
//                 hands the writer.
//   chunk         a region's writes begin and end on chunks of the file (up to 64 KiB); the bytes
//                 after its last whole chunk are kept back for its next write.
//   code unit     the encoding's smallest piece: a byte, or two in UTF-16.
//   role          what a thread does in the second reading: reader, writer or pump; the calling
//                 thread takes those that have no thread of their own.
//   step          what each step of the command ends in: done, stopped, or failed with its message.
//   stop          one stop source per reading reaches every thread and every wait.

#include "files.h"
#include "text/text_encoding.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace sorting {

// Message box styles and answers, with the values of the Windows message box.
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancelQuestion = 33;  // OK and Cancel, question icon, OK the default
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;

class SortServices {
public:
    virtual ~SortServices() = default;
    // Shows a modal message box with a UTF-8 text and returns the answer.
    virtual int messageBox(const std::string& text, int style) = 0;
    // Ends the program once the command has returned to the window.
    virtual void endProgram() = 0;
    // The encoding in which lines are counted.
    virtual const TextEncoding& textEncoding() const = 0;
    // How far the sort has come: the share of the input read so far across both readings, from 0
    // to 1, never falling, and 1 only just before the sorted file replaces the old one; a few dozen
    // times a second at most. False stops the sort as Cancel at a question does: nothing is written.
    virtual bool progress(double share) {
        (void)share;
        return true;
    }
    // A file to read the input through, once for each reading: the system's, unless the platform
    // has files of its own (files.h says what they must do).
    virtual std::unique_ptr<InputFile> newInputFile();
    // The file the sorted lines go to until they replace the old output: the system's, unless the
    // platform has files of its own.
    virtual std::unique_ptr<OutputFile> newOutputFile();
};

enum class SortOutcome {
    Sorted,         // saved, reported, and the program is ending
    NoFileChosen,   // back to the window
    InputMissing,   // back to the window
    Stopped,        // the user cancelled at a line without a TAB or in the progress window; back to the window
    Failed,         // a file could not be read or written; reported, back to the window
};

// Memory and threads the command works with; the defaults suit files of any size.
struct SortOptions {
    std::size_t readBlockSize = std::size_t{256} << 10;        // each thread's, in the first reading
    std::size_t roundSize = std::size_t{512} << 10;            // a round of the second reading
    std::size_t keptBackBytes = std::size_t{8} << 20;          // what waits of the regions' bytes for their next writes
    // Threads at most, the calling one included, in either reading (0: as many as the processors
    // the process may run on). 1 runs both readings on the calling thread alone. The first reading
    // reads in up to 16 parts, none under `partSizeAtLeast`, the calling thread the first; the
    // second runs on up to five: the calling thread, 2 readers (which keep up with the writer), the
    // writer and a pump.
    unsigned threads = 0;
    std::uint64_t partSizeAtLeast = std::uint64_t{8} << 20;
    // A part hands the counts of its source lengths of 4,096 characters and more on to the whole
    // file's when it holds this many: then its table of them stays at 32 KiB.
    std::size_t highPositionsOfAPart = 1536;
    // The least time between two reports of progress.
    std::chrono::milliseconds progressEvery{40};
    // For tests: asked before every thread start; true refuses it, as a system out of threads does.
    std::function<bool()> refuseThreadStart;
};

SortOutcome runSortCommand(const std::filesystem::path& fileName, SortServices& services,
                           const SortOptions& options = {});

// The name up to its last "." followed by "_sorted.txt"; a name without "." keeps all of it.
std::filesystem::path outputNameFor(const std::filesystem::path& inputName);

}  // namespace sorting
