#pragma once
// The system's own files behind the engine's file seam: POSIX calls on Linux, the Win32 API on
// Windows. Errors carry the system's error numbers, in a category whose message() is the
// system's reason in UTF-8.

#include "files.h"

#include <memory>

namespace sorting {

// How the system's output file may be made. All true unless a test takes some away, to see
// saving work where the system offers fewer ways.
struct SystemFileSettings {
    // False: the sorted lines go to a named temporary file even where the system has unnamed ones.
    bool unnamedTemporaryFiles = true;
    // The ways an unnamed file may be named once complete, each where the system allows it
    // (POSIX only): linkat with AT_EMPTY_PATH, for a process with the right to, and linkat of
    // its /proc/self/fd name, where /proc is mounted.
    bool nameByDescriptor = true;
    bool nameThroughProc = true;
};

std::unique_ptr<InputFile> newSystemInputFile();
std::unique_ptr<OutputFile> newSystemOutputFile(const SystemFileSettings& settings = {});

}  // namespace sorting
