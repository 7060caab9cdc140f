/*
 * Runs a piece of work in a forked child and brings back its times, peak memory and phases. In the
 * child, measure pins the process if asked, resets the kernel's peak record, runs the work with a
 * PhaseMarks and fills a Sample, which crosses a pipe to the parent. The parent accepts it only if
 * it arrived whole and the child exited with 0; otherwise it returns a default Sample, whose `ok`
 * is false.
 */
#include "child_sample.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sched.h>
#include <string>
#include <type_traits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident memory since the last reset, from the kernel's own record.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    // Reads the first word of each line and skips the rest; -1 means the record was not found.
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    // Writing 5 sets the peak back to what is resident now, not to zero.
    clear << "5";
}

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

bool pinTo(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

Sample measure(const std::function<bool(PhaseMarks&)>& work, int cpu) {
    Sample sample;
    // A refused pinning gives a failed sample rather than figures taken on other processors.
    if (cpu >= 0 && !pinTo(cpu)) return sample;
    resetPeak();
    PhaseMarks marks;
    bool ok = false;
    // An exception must not leave the child's measure: it would unwind into the child's copy of
    // the parent's callers and run their code a second time.
    try {
        ok = work(marks);
    } catch (...) {
        ok = false;
    }
    // Comes before peakKiB, so that reading /proc is not timed.
    marks.end(sample);
    sample.ok = ok;
    sample.peakKiB = peakKiB();
    return sample;
}

}  // namespace

PhaseMarks::Moment PhaseMarks::Moment::now() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double system = secondsOf(usage.ru_stime);
    return {std::chrono::steady_clock::now(), secondsOf(usage.ru_utime) + system, system};
}

PhaseMarks::PhaseMarks() { beginnings_[0] = Moment::now(); }

void PhaseMarks::enter(std::size_t phase) {
    // `begun_` counts the phases begun. With only phase 0 begun, enter(2) gives phases 1 and 2 the
    // same moment, so phase 1 lasts nothing. Repeated calls for the current phase return before
    // the clocks are read.
    if (phase < begun_ || phase >= kMostPhases) return;
    const Moment now = Moment::now();
    while (begun_ <= phase) beginnings_[begun_++] = now;
}

void PhaseMarks::end(Sample& sample) const {
    const Moment now = Moment::now();
    auto span = [](const Moment& from, const Moment& to) {
        return Span{std::chrono::duration<double>(to.wall - from.wall).count(), to.cpuSeconds - from.cpuSeconds,
                    to.systemSeconds - from.systemSeconds};
    };
    const Span whole = span(beginnings_[0], now);
    sample.wallSeconds = whole.wallSeconds;
    sample.cpuSeconds = whole.cpuSeconds;
    sample.systemSeconds = whole.systemSeconds;
    // With phase 0 alone the run marked nothing, and a single phase would only repeat the whole.
    sample.phaseCount = begun_ > 1 ? begun_ : 0;
    for (std::size_t phase = 0; phase < sample.phaseCount; ++phase) {
        // Each phase ends where the next begins and the last ends now, so together they make up
        // the whole run.
        sample.phases[phase] = span(beginnings_[phase], phase + 1 < begun_ ? beginnings_[phase + 1] : now);
    }
}

Sample sampleInChild(const std::function<bool(PhaseMarks&)>& work, int cpu) {
    static_assert(std::is_trivially_copyable_v<Sample>, "a sample goes through the pipe as its bytes");
    int channel[2];
    if (::pipe(channel) != 0) {
        std::perror("pipe");
        return {};
    }
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        ::close(channel[0]);
        ::close(channel[1]);
        return {};
    }
    if (child == 0) {
        ::close(channel[0]);
        const Sample sample = measure(work, cpu);
        const bool sent = ::write(channel[1], &sample, sizeof sample) == static_cast<ssize_t>(sizeof sample);
        ::_exit(sent ? 0 : 1);  // no destructors of the parent's objects, such as its temporary folder
    }
    ::close(channel[1]);
    Sample sample;
    // The parent has closed its own writing end by now; otherwise this read would wait forever for
    // a child that died without writing.
    const bool received = ::read(channel[0], &sample, sizeof sample) == static_cast<ssize_t>(sizeof sample);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return sample;
}

namespace {
cpu_set_t allowedSet() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // If the set cannot be read, processor 0 stands in, so both callers still find one.
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) CPU_SET(0, &allowed);
    return allowed;
}
}  // namespace

int allowedProcessors() {
    const cpu_set_t allowed = allowedSet();
    return CPU_COUNT(&allowed);
}

int firstAllowedProcessor() {
    const cpu_set_t allowed = allowedSet();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) return cpu;
    }
    return 0;
}
