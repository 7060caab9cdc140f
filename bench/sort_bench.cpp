// sort_bench --generate-mib N [--literal-mib M]
//     Generates a glossary of N MiB and times, in one run, the engine, a plain copy of the file and
//     the literal one-reading-per-tab-position sort (on M MiB, 16 by default), with peak memory.
// sort_bench FILE...
//     Sorts each file as the Sort button does, answering OK to every question, and prints every
//     message box shown and the time taken.

#include "engine_fixture.h"
#include "glossary_generator.h"
#include "literal_passes.h"
#include "sort_command.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::printable;
using sorting::outputNameFor;
using testing_support::ScriptedServices;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Peak resident memory since the last reset, from the kernel's own record.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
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
    clear << "5";
}

// The floor: every byte read once and written once, in large blocks; flushed to disk, as the
// engine's output is before it is reported saved, or left in the page cache.
void plainCopy(const std::filesystem::path& from, const std::filesystem::path& to, bool flushToDisk) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) break;
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::perror("write");
    }
    if (flushToDisk) ::fsync(out);
    ::close(in);
    ::close(out);
}

double timeEngine(const std::filesystem::path& input, long& peak) {
    ScriptedServices services(sorting::TextEncoding::utf8());
    resetPeak();
    const auto start = Clock::now();
    const auto outcome = sorting::runSortCommand(input, services);
    const double seconds = secondsSince(start);
    peak = peakKiB();
    if (outcome != sorting::SortOutcome::Sorted) std::fprintf(stderr, "engine did not sort %s\n", input.c_str());
    return seconds;
}

// The best of five runs (the machines this runs on are shared, and a run can take three times as
// long as the next), each into a file that does not exist yet, and each once the disk has
// taken what was written before it: the generated glossaries (gigabytes of them) would otherwise
// still be on their way to the disk, and slow down whatever flushes next.
template <class Run>
double bestOfFive(const std::filesystem::path& output, Run run) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        std::filesystem::remove(output);
        ::sync();
        best = std::min(best, run());
    }
    return best;
}

int generateAndMeasure(std::uint64_t mib, std::uint64_t literalMib) {
    testing_support::TemporaryFolder folder;
    const auto input = folder.path() / "glossary.txt";
    const auto small = folder.path() / "small.txt";
    const auto unicode = folder.path() / "unicode.txt";
    generateGlossary(input, mib << 20);
    generateGlossary(unicode, mib << 20, GlossaryEncoding::Utf16LittleEndian);
    generateGlossary(small, literalMib << 20);
    std::printf("glossary: %llu MiB (%llu bytes); literal comparison on %llu MiB; best of five runs each\n",
                static_cast<unsigned long long>(mib),
                static_cast<unsigned long long>(std::filesystem::file_size(input)),
                static_cast<unsigned long long>(literalMib));

    // Every run starts from a warm page cache.
    auto warm = [&](const std::filesystem::path& file) {
        plainCopy(file, folder.path() / "warm.txt", false);
        std::filesystem::remove(folder.path() / "warm.txt");
    };
    // The engine's best of five on a file, and its highest peak.
    auto timedEngine = [&](const std::filesystem::path& file, long& highestPeak) {
        return bestOfFive(outputNameFor(file), [&] {
            long peak = 0;
            const double seconds = timeEngine(file, peak);
            highestPeak = std::max(highestPeak, peak);
            return seconds;
        });
    };
    warm(input);
    const long baseline = peakKiB();
    long enginePeak = 0;
    const double engine = timedEngine(input, enginePeak);
    auto timedCopy = [&](const char* name, bool flush) {
        return bestOfFive(folder.path() / name, [&] {
            const auto start = Clock::now();
            plainCopy(input, folder.path() / name, flush);
            return secondsSince(start);
        });
    };
    const double syncedCopy = timedCopy("copy-flushed.txt", true);
    const double copy = timedCopy("copy.txt", false);

    long unicodePeak = 0;
    warm(unicode);
    const double engineUnicode = timedEngine(unicode, unicodePeak);
    std::filesystem::remove(outputNameFor(unicode));
    const std::uintmax_t unicodeBytes = std::filesystem::file_size(unicode);
    const double perByte = (engineUnicode / static_cast<double>(unicodeBytes)) /
                           (engine / static_cast<double>(std::filesystem::file_size(input)));
    std::filesystem::remove(unicode);

    long smallPeak = 0;
    const double engineSmall = bestOfFive(folder.path() / "small_sorted.txt", [&] { return timeEngine(small, smallPeak); });
    const auto start = Clock::now();
    literalPassesSort(small, folder.path() / "literal.txt");
    const double literal = secondsSince(start);
    const bool same = testing_support::readBytes(folder.path() / "literal.txt") ==
                      testing_support::readBytes(folder.path() / "small_sorted.txt");

    std::printf("engine (output flushed to disk):   %8.3f s\n", engine);
    std::printf("plain copy, flushed to disk:       %8.3f s   engine / copy  = %6.2f\n", syncedCopy, engine / syncedCopy);
    std::printf("plain copy, left in the page cache:%8.3f s   engine / copy  = %6.2f\n", copy, engine / copy);
    std::printf("the same lines in UTF-16 (%.0f MiB): %8.3f s   time per byte / UTF-8's = %4.2f, peak %.1f MiB\n",
                static_cast<double>(unicodeBytes) / (1 << 20), engineUnicode, perByte, unicodePeak / 1024.0);
    std::printf("literal passes (%llu MiB):          %8.3f s   engine on it %.3f s, literal / engine = %.0f%s\n",
                static_cast<unsigned long long>(literalMib), literal, engineSmall, literal / engineSmall,
                same ? "" : "  OUTPUTS DIFFER");
    std::printf("peak memory: %.1f MiB during the engine (%.1f MiB for the small file; process before it %.1f MiB)\n",
                enginePeak / 1024.0, smallPeak / 1024.0, baseline / 1024.0);
    return same ? 0 : 1;
}

int sortFiles(int count, char** names) {
    for (int i = 0; i < count; ++i) {
        ScriptedServices services(sorting::systemTextEncoding());
        const auto start = Clock::now();
        sorting::runSortCommand(names[i], services);
        const double seconds = secondsSince(start);
        for (const auto& shown : services.shown) std::printf("%d %s\n", shown.style, printable(shown.text).c_str());
        std::printf("time %.3f s\n", seconds);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the generated glossary is UTF-8
    if (argc >= 3 && std::strcmp(argv[1], "--generate-mib") == 0) {
        const std::uint64_t mib = std::stoull(argv[2]);
        std::uint64_t literalMib = std::min<std::uint64_t>(mib, 16);
        if (argc >= 5 && std::strcmp(argv[3], "--literal-mib") == 0) literalMib = std::stoull(argv[4]);
        return generateAndMeasure(mib, literalMib);
    }
    if (argc >= 2 && argv[1][0] != '-') return sortFiles(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: sort_bench --generate-mib N [--literal-mib M]\n       sort_bench FILE...\n");
    return 2;
}
