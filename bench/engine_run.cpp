#include "engine_run.h"

#include "engine_fixture.h"
#include "sort_command.h"

#include <chrono>

namespace {

// Often enough that a phase begins about a millisecond after the engine turns to it; measured
// against the usual interval, it does not slow the engine, on all processors or on one.
constexpr std::chrono::milliseconds kReportEvery{1};

// Tells the phase of the run from each report of progress: the first reading's shares are below
// a half, the second reading's from a half to below the whole, and the whole comes once, just
// before the sorted file is put in place. So each phase begins at its first report, and a phase
// that none was seen for lasts nothing.
class PhasedServices : public testing_support::ScriptedServices {
public:
    explicit PhasedServices(PhaseMarks& marks) : ScriptedServices(sorting::TextEncoding::utf8()), marks_(marks) {}

    bool progress(double share) override {
        marks_.enter(share < 0.5 ? 0 : share < 1 ? 1 : 2);
        return true;
    }

private:
    PhaseMarks& marks_;
};

}  // namespace

const std::vector<std::string>& enginePhases() {
    static const std::vector<std::string> names{"first reading", "second reading", "flush"};
    return names;
}

bool engineSorts(const std::filesystem::path& input, PhaseMarks& marks) {
    PhasedServices services(marks);
    sorting::SortOptions options;
    options.progressEvery = kReportEvery;
    return sorting::runSortCommand(input, services, options) == sorting::SortOutcome::Sorted;
}
