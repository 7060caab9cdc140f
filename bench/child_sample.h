#pragma once
#include <chrono>
#include <cstddef>
#include <functional>

inline constexpr std::size_t kMostPhases = 4;

// Wall and CPU time (user and system, all the process's threads) of one run or one phase of it,
// and the system's part of that CPU time.
struct Span {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double systemSeconds = 0;
};

// One measured run: its times, the peak resident memory of the process it ran in, and the times
// of the phases the run marked, each from the beginning of the one before it to the beginning of
// the next (the first from the run's start, the last to its end).
struct Sample {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double systemSeconds = 0;
    long peakKiB = 0;
    bool ok = false;  // the work ran and reported success
    std::size_t phaseCount = 0;  // 0 for a run that marked none
    Span phases[kMostPhases];
};

// Where a run's phases begin, as the run tells it while it runs; phase 0 begins with the run.
// Owns the moments those phases began; phases are only ever entered forwards.
class PhaseMarks {
public:
    PhaseMarks();
    // Phase `phase` begins now, and every phase between the current one and it, which the run went
    // through unseen, lasts nothing. A phase already begun, or one beyond the most, changes nothing.
    void enter(std::size_t phase);
    // The run ends now: its times and those of its phases, if it marked any, into `sample`.
    void end(Sample& sample) const;

private:
    struct Moment {
        std::chrono::steady_clock::time_point wall;
        double cpuSeconds;
        double systemSeconds;
        static Moment now();
    };
    Moment beginnings_[kMostPhases];
    std::size_t begun_ = 1;
};

// Runs `work` in a child process of its own, so that the peak memory is the run's alone and
// nothing it leaves behind weighs on the next; pinned to processor `cpu` unless it is negative.
// `work` may mark its phases in the marks it is given.
Sample sampleInChild(const std::function<bool(PhaseMarks&)>& work, int cpu = -1);

// The first processor this process may run on, and how many it may.
int firstAllowedProcessor();
int allowedProcessors();
