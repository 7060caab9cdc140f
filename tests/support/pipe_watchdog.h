#pragma once
// A named pipe waits in open() for its other end: a test that gives the Sort command one gets it
// back even where the command would wait for good, and is told. (Windows has no such pipes.)

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace testing_support {

// Runs `run`; when it has not returned after a few seconds, opens the other end of `pipe` until it
// does. True when `run` returned by itself.
template <class Run>
bool returnsWithoutWaiting(const std::filesystem::path& pipe, Run run) {
#ifdef _WIN32
    (void)pipe;
    run();
    return true;
#else
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool waited = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
        waited = true;
        while (!done) {
            const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);  // wakes a reader that waits in open()
            if (fd >= 0) ::close(fd);
            returned.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
        }
    });
    run();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    return !waited;
#endif
}

}  // namespace testing_support
