/*
 * Measures one sort in the browser page by running page_bench.py for a single round and reading
 * the figures back from its output. pageRound has runScript start the script and gather its
 * standard output, then tries readPageRoundLine on each line until one fits. Times and memory go
 * into a Sample, the same form the child-process runs use, and the rest into a PageRound.
 */
#include "page_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Debian's Python, whose Selenium drives Debian's Chromium and WebKitGTK through their drivers.
constexpr const char* kPython = "/usr/bin/python3";

// Runs the script with these arguments, no shell between, and returns what it printed on stdout;
// false if it could not be started or did not succeed.
bool runScript(const std::vector<std::string>& arguments, std::string& printed) {
    std::vector<char*> argv;
    // The pointers lead into `arguments`, which has to stay unchanged until the spawn.
    // posix_spawn's signature wants non-const pointers, hence the cast.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int channel[2];
    // Close-on-exec keeps both pipe ends out of the script; the copy made onto its standard output
    // does not inherit the flag and stays open.
    if (::pipe2(channel, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    std::fflush(nullptr);
    pid_t child = 0;
    const int started = ::posix_spawn(&child, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (started != 0) {
        ::close(channel[0]);
        // posix_spawn returns the error number itself instead of setting errno.
        std::fprintf(stderr, "cannot start %s: %s\n", kPython, std::strerror(started));
        return false;
    }
    char buffer[4096];
    // Reads to the end before waiting: a script that filled the pipe with nobody reading would
    // block and never exit. An interrupted read is tried again.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) printed.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(channel[0]);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {}
    // A script ended by a signal counts as failed, like one with a non-zero exit status.
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the line page_bench.py prints for a round, in the format it prints it; false if it is not one.
bool readPageRoundLine(const std::string& line, Sample& sample, PageRound& round) {
    long aboveIdleKiB = 0;
    unsigned long long heap = 0;
    char end = 0;
    // The round number is skipped by %*d and not counted, which leaves seven conversions. The
    // last, %c, must be the s after "question", proof that the line matched that far. A line that
    // fails midway may have filled some fields already; a later match overwrites them.
    const int read = std::sscanf(line.c_str(),
                                 "round %*d: wall %lf s, cpu %lf s, tab above idle %ld KiB, tab idle %ld KiB, "
                                 "wasm heap %llu bytes, %d question%c",
                                 &sample.wallSeconds, &sample.cpuSeconds, &aboveIdleKiB, &round.idleKiB, &heap,
                                 &round.questions, &end);
    if (read != 7 || end != 's') return false;
    sample.peakKiB = aboveIdleKiB;
    round.wasmHeapBytes = heap;
    return true;
}

}  // namespace

bool hasWebKitDriver() {
    // With an error code passed in, a lookup that fails answers false instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file("/usr/bin/WebKitWebDriver", ignored);
}

bool isBuiltPage(const std::filesystem::path& folder) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder / "index.html", ignored) &&
           std::filesystem::is_regular_file(folder / "sort-engine.wasm", ignored);
}

Sample pageRound(const std::filesystem::path& pageFolder, const std::filesystem::path& file, const std::string& browser,
                 PageRound& round) {
    std::string printed;
    if (!runScript({kPython, PAGE_BENCH_SCRIPT, "--page", pageFolder.string(), "--file", file.string(), "--rounds", "1",
                    "--browser", browser},
                   printed)) {
        return {};
    }
    std::istringstream lines(printed);
    Sample sample;
    for (std::string line; std::getline(lines, line);) {
        if (readPageRoundLine(line, sample, round)) {
            sample.ok = true;
            return sample;
        }
    }
    // The script succeeded but no line had the expected form, so its whole output is shown to tell
    // why.
    std::fprintf(stderr, "page_bench.py printed no round: %s\n", printed.c_str());
    return {};
}
