#pragma once
// The browser page's rounds as the benchmark takes them: bench/page_bench.py sorts a file in the
// page, in a fresh headless Chromium or WebKitGTK each round, and tells what it measured.
#include "child_sample.h"

#include <cstdint>
#include <filesystem>
#include <string>

// What a round of the page measures beyond a Sample's figures.
struct PageRound {
    long idleKiB = 0;                 // the tab's renderer processes at rest, just before Sort
    std::uint64_t wasmHeapBytes = 0;  // the engine's WebAssembly memory when the sort returned
    int questions = 0;                // message boxes answered before the success message
};

// Whether WebKitGTK's driver (webkit2gtk-driver) is there to take the page's rounds in WebKit.
bool hasWebKitDriver();

// A folder holding the built page (scripts/build-web.sh puts it in build/web).
bool isBuiltPage(const std::filesystem::path& folder);

// Sorts `file` once in the page of `pageFolder`, in `browser` ("chromium", "webkitgtk"): wall time from the click on Sort to the success
// message, CPU time of all the browser's processes meanwhile, and as the peak the tab's renderer
// processes above their size at rest. Not ok when the round failed, which the script tells on stderr.
Sample pageRound(const std::filesystem::path& pageFolder, const std::filesystem::path& file, const std::string& browser,
                 PageRound& round);
