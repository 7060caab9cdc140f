#pragma once
// The Sort command's settings: memory and threads. Both readings take theirs from here.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace sorting {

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

}  // namespace sorting
