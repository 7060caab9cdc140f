#pragma once
// The second reading: puts every line straight into its place in the output. Readers take rounds
// of whole lines in file order, each on its own, and group a round's lines by tab position; one
// writer writes the groups, several rounds at once when the readers are ahead; a pump hands the
// written pages to the disk meanwhile. With fewer threads the calling thread takes the roles that
// have none, so the output is the same on one thread as on many.

#include "failure_messages.h"
#include "files.h"
#include "first_reading/file_parts.h"
#include "first_reading/first_reading.h"
#include "second_reading/output_layout.h"
#include "step.h"
#include "text/text_encoding.h"
#include "threads/thread_team.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>

namespace sorting {

struct SecondReadingSettings {
    std::size_t roundSize = 0;
    std::size_t keptBackBytes = 0;
    // Reading threads at most, beside the writer, the pump and the calling thread; 0 runs every
    // role on the calling thread.
    std::size_t readers = 1;
    std::chrono::milliseconds progressEvery{0};
    ThreadStartRefusal refusal;
};

class SecondReading {
public:
    SecondReading(InputFile& input, OutputFile& output, OutputLayout& layout, const TextEncoding& encoding,
                  std::deque<LongLine>& longLines, FilePart lines, const SecondReadingSettings& settings,
                  const FailureMessages& failures);

    // `report(bytesRead)` on the calling thread every so often; false from it stops the reading.
    Step run(const std::function<bool(std::uint64_t)>& report);

private:
    Step runTeam(const std::function<bool(std::uint64_t)>& report);

    InputFile& input_;
    OutputFile& output_;
    OutputLayout& layout_;
    const TextEncoding& encoding_;
    std::deque<LongLine>& longLines_;
    const FilePart lines_;
    const SecondReadingSettings& settings_;
    const FailureMessages& failures_;
};

}  // namespace sorting
