#pragma once
#include <functional>

// One measured run: its wall time, its CPU time (user and system, all its threads) and the peak
// resident memory of the process it ran in.
struct Sample {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    bool ok = false;  // the work ran and reported success
};

// Runs `work` in a child process of its own, so that the peak memory is the run's alone and
// nothing it leaves behind weighs on the next; pinned to processor `cpu` unless it is negative.
Sample sampleInChild(const std::function<bool()>& work, int cpu = -1);

// The first processor this process may run on, and how many it may.
int firstAllowedProcessor();
int allowedProcessors();
