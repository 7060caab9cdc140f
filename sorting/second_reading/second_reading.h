#pragma once
// The second reading: puts every line straight into its place in the output. Readers take rounds
// of whole lines in file order, each on its own, and group a round's lines by tab position; one
// writer writes the groups, several rounds at once when the readers are ahead; a pump hands the
// written pages to the disk meanwhile. With fewer threads the calling thread takes the roles that
// have none, so the output is the same on one thread as on many.

#include "failure_messages.h"
#include "files.h"
#include "findings/byte_range.h"
#include "findings/long_line.h"
#include "sort_options.h"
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

// Reads `lines` of `input` once more into the regions of `layout` in `output`. Owns nothing but
// the run of its roles; invariant: by the time run() returns, every thread it started is joined.
class SecondReading {
public:
    // `identity`: the input's when the first reading began, which it must still have at the end.
    // `settings.threads` is the most threads it runs on, the calling one included.
    SecondReading(InputFile& input, const FileIdentity& identity, OutputFile& output, OutputLayout& layout,
                  const TextEncoding& encoding, std::deque<LongLine>& longLines, ByteRange lines,
                  const SortOptions& settings, const FailureMessages& failures);

    // `report(bytesRead)` on the calling thread every so often; false from it stops the reading.
    // Fails unless every line the first reading counted has come, from the same file.
    Step run(const std::function<bool(std::uint64_t)>& report);

private:
    class Roles;

    InputFile& input_;
    const FileIdentity& identity_;
    OutputFile& output_;
    OutputLayout& layout_;
    const TextEncoding& encoding_;
    std::deque<LongLine>& longLines_;
    const ByteRange lines_;
    const SortOptions& settings_;
    const FailureMessages& failures_;
};

}  // namespace sorting
