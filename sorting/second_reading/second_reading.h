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
#include <system_error>

namespace sorting {

struct SecondReadingSettings {
    std::size_t roundSize = 0;
    std::size_t keptBackBytes = 0;
    std::size_t threads = 1;  // at most, counting the calling thread
    std::chrono::milliseconds progressEvery{0};
    ThreadStartRefusal refusal;
};

// Reads `lines` of `input` once more into the regions of `layout` in `output`. Owns nothing but
// the run of its roles; invariant: by the time run() returns, every thread it started is joined.
class SecondReading {
public:
    // `found`: the input as it was when the first reading began, which it must still be at the end.
    SecondReading(InputFile& input, const FileIdentity& found, OutputFile& output, OutputLayout& layout,
                  const TextEncoding& encoding, std::deque<LongLine>& longLines, FilePart lines,
                  const SecondReadingSettings& settings, const FailureMessages& failures);

    // `report(bytesRead)` on the calling thread every so often; false from it stops the reading.
    // Fails unless every line the first reading counted has come, from the same file.
    Step run(const std::function<bool(std::uint64_t)>& report);

private:
    class Roles;

    InputFile& input_;
    const FileIdentity& found_;
    OutputFile& output_;
    OutputLayout& layout_;
    const TextEncoding& encoding_;
    std::deque<LongLine>& longLines_;
    const FilePart lines_;
    const SecondReadingSettings& settings_;
    const FailureMessages& failures_;
};

}  // namespace sorting
