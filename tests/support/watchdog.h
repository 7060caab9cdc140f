#pragma once
// A run that may hang gets back to the test: after a while a rescue runs, again and again until
// the run has ended, and the test learns whether it had to.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace testing_support {

// Owns the thread that watches the run from its construction to its destruction. Invariant: the
// rescue runs only on that thread, only while the run lasts. Where the system gives no thread (a
// wasm build without threads) nothing watches, and a hang lasts until the test run's time limit.
class Watchdog {
public:
    // Calls `rescue` once the run has lasted `patience`, then every tenth of a second until it ends.
    Watchdog(std::chrono::milliseconds patience, std::function<void()> rescue)
        : patience_(patience), rescue_(std::move(rescue)) {
        try {
            thread_ = std::thread([this] { watch(); });
        } catch (const std::system_error&) {  // no thread: the run goes unwatched
        }
    }
    // Ends the whole test program, naming the run, when it takes far longer than it can: a hang
    // then fails the test run instead of stopping it for good.
    explicit Watchdog(std::string what)
        : Watchdog(std::chrono::minutes(1), [what] {
              std::fprintf(stderr, "The sort hangs: %s\n", what.c_str());
              std::fflush(stderr);
              std::_Exit(3);
          }) {}
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The run has ended: true when it took the rescue to end it.
    bool stop() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        if (thread_.joinable()) thread_.join();
        return rescued_;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, patience_, [&] { return done_; })) return;
        rescued_ = true;
        while (!done_) {
            rescue_();
            ended_.wait_for(lock, std::chrono::milliseconds(100), [&] { return done_; });
        }
    }

    const std::chrono::milliseconds patience_;
    const std::function<void()> rescue_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;     // guarded by mutex_
    bool rescued_ = false;  // the watching thread's until it is joined
    std::thread thread_;
};

// A named pipe waits in open() for its other end: runs `run`, and when it has not returned after a
// few seconds, opens the other end of `pipe` until it does. True when `run` returned by itself.
// (Windows has no such pipes.)
template <class Run>
bool returnsWithoutWaiting(const std::filesystem::path& pipe, Run run) {
#ifdef _WIN32
    (void)pipe;
    run();
    return true;
#else
    Watchdog watchdog(std::chrono::seconds(5), [&pipe] {
        const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);  // wakes a reader that waits in open()
        if (fd >= 0) ::close(fd);
    });
    run();
    return !watchdog.stop();
#endif
}

}  // namespace testing_support
