#pragma once
// The second reading: puts every line into its place in the output. The file goes by in rounds of
// whole lines. In each round the reading threads read their shares of it side by side, find each
// of their lines' region, and copy the lines into one buffer grouped by region, in file order.
// One more thread writes each region's group in one piece, while the readers go on with the next
// rounds in other buffers; when they are ahead, it writes a region's groups of several rounds at
// once. It keeps back what would end a write within a unit of the file (up to 64 KiB) for the
// region's next write, so its writes are large and begin and end on unit boundaries. However many
// threads read, the output takes at most one write per region and round, and the system never has
// to take many small writes to one file at once.

#include "file_io.h"
#include "file_parts.h"
#include "output_layout.h"
#include "page_buffer.h"
#include "parts_in_parallel.h"
#include "phase_barrier.h"
#include "text_encoding.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorting {

// A line that may be too long for a round, which then takes it in pieces: the first reading notes
// its tab position, as its first piece need not reach its TAB.
struct LongLine {
    std::uint64_t offset = 0;
    std::uint64_t tabPosition = 0;
};

class RoundWriter {
public:
    struct Failure {
        bool writing = false;  // writing the output, or else reading the input
        std::error_code error;
    };

    // Rounds of about `roundSize` bytes read by `readers` threads; `longLines` holds, in file
    // order, at least every line of longLineBytes(roundSize) bytes or more. The writing thread
    // keeps back up to `keptBackBytes` of the regions' bytes between their writes.
    RoundWriter(InputFile& input, OutputFile& output, OutputLayout& layout, const TextEncoding& encoding,
                std::deque<LongLine>& longLines, FilePart range, std::size_t readers, std::size_t roundSize,
                std::size_t keptBackBytes, PartsInParallel& parallel);
    static std::uint64_t longLineBytes(std::size_t roundSize, const TextEncoding& encoding);

    // The threads it needs: `readers` of them, one that writes, and one that sees the written
    // bytes on their way to the disk meanwhile.
    std::size_t threads() const { return readers_ + 2; }
    // Called on each of the threads at once, `index` telling them apart. They return together: at
    // the end, at a failure, or once `parallel` has stopped.
    void work(std::size_t index);
    const std::optional<Failure>& failure() const { return failure_; }

private:
    struct PhaseDone {
        RoundWriter* writer;
        void operator()() noexcept { writer->phaseDone(); }
    };
    struct Write {
        std::uint32_t slot;
        std::uint64_t at;    // in the output
        std::uint64_t from;  // in the group buffer
        std::uint64_t size;
    };
    // A round's lines grouped by region, and where each group goes.
    struct Groups {
        PageBuffer bytes{0};
        std::vector<Write> writes;
        bool full = false;  // handed to the writing thread, guarded by mutex_
    };

    void read(std::size_t index);
    void writeOut();
    std::error_code writeRounds(unsigned first, std::size_t rounds);
    std::error_code writeRegion(std::uint32_t slot, std::uint64_t offset, const std::string_view* pieces, std::size_t count);
    void passOnToDisk();
    template <class Visit>
    void forEachLine(std::size_t index, Visit visit) const;
    void readShare(std::size_t index);
    void countShare(std::size_t index);
    void groupShare(std::size_t index);
    void phaseDone();  // on one reading thread, between two phases
    void afterReading();
    void afterCounting();
    void afterGrouping();
    std::size_t nextLineStart(std::size_t from) const;
    std::size_t toRead() const;  // the bytes this round reads behind what it carries
    Groups& emptyGroups();
    bool placeGroup(Groups& groups, std::uint32_t slot, std::uint64_t from, std::uint64_t size);
    void fail(bool writing, std::error_code error);

    InputFile& input_;
    OutputFile& output_;
    OutputLayout& layout_;
    const TextEncoding& encoding_;
    std::deque<LongLine>& longLines_;
    const FilePart range_;
    const std::size_t readers_;
    const std::size_t unit_;
    const std::string_view lineEnd_;
    PartsInParallel& parallel_;

    const std::size_t capacity_;                // of the round's input, a whole number of code units
    PageBuffer buffer_;                         // the round's input
    std::uint64_t bufferOffset_;                // where buffer_[0] stands in the file
    std::size_t carried_ = 0;                   // bytes of an unfinished line at the front of buffer_
    std::size_t filled_ = 0;
    std::size_t linesEnd_ = 0;                  // the round's whole lines (or its piece of a long line) end here
    bool atEnd_ = false;
    bool pieceRound_ = false;                   // the round holds a piece of a long line and nothing else
    bool inLongLine_ = false;                   // the round starts with the rest of a long line
    std::uint32_t longSlot_ = OutputLayout::kNoSlot;
    std::vector<std::size_t> cuts_;             // the readers' shares: from cuts_[i] to cuts_[i + 1]
    std::vector<std::vector<std::uint64_t>> bytes_;  // by reader and slot: its bytes, then where they go
    std::vector<PageBuffer> positions_;         // by reader: its lines' tab positions
    static constexpr std::size_t kGroups = 3;
    Groups groups_[kGroups];
    unsigned round_ = 0;                        // groups_[round_ % kGroups] takes this round's lines
    int phase_ = 0;
    bool quit_ = false;                         // the readers stop
    bool readingDone_ = false;                  // guarded by mutex_: no more groups will come
    bool writingDone_ = false;                  // guarded by mutex_, like the two below
    // The writing thread's own: by slot, the bytes after the last whole unit of its region so far,
    // which wait in a space of keptBack_ (kNoSpace: none) to go before its next ones.
    static constexpr std::uint32_t kNoSpace = UINT32_MAX;
    const std::size_t keptUnit_;
    PageBuffer keptBack_;
    std::vector<std::uint32_t> freeSpaces_;
    std::vector<std::uint32_t> keptSpace_;
    std::vector<std::uint32_t> keptBytes_;
    std::vector<std::uint64_t> writtenTo_;      // guarded by mutex_: by slot, how far its region is written
    std::uint64_t notYetPassedOn_ = 0;          // bytes written since the disk was last given some
    std::vector<std::uint64_t> passedOnTo_;     // by slot: how far the disk has been given its region
    std::vector<std::uint64_t> passWrittenTo_;  // writtenTo_ as the thread that passes it on last saw it
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Failure> failure_;            // guarded by mutex_
    PhaseBarrier<PhaseDone> barrier_;
};

}  // namespace sorting
