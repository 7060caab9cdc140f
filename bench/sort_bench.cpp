// The benchmark: times the engine on a generated glossary against plain copies of it, with CPU
// time and peak memory for each, or sorts given files as the Sort button does (see --help).

#include "bench_options.h"
#include "data_folder.h"
#include "engine_fixture.h"
#include "engine_run.h"
#include "glossary_generator.h"
#include "literal_passes.h"
#include "page_run.h"
#include "plain_copy.h"
#include "rounds.h"
#include "sort_command.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using sorting::outputNameFor;
using testing_support::ScriptedServices;
namespace fs = std::filesystem;

Row engineRow(const std::string& name, const fs::path& input, int cpu = -1) {
    return {name, outputNameFor(input), [input](PhaseMarks& marks) { return engineSorts(input, marks); }, cpu,
            enginePhases(), {}, {}};
}

Row copyRow(const std::string& name, const fs::path& input, const fs::path& output, bool flush, int cpu = -1) {
    return {name, output, [=](PhaseMarks&) { return plainCopy(input, output, flush); }, cpu, {}, {}, {}};
}

// A row of the browser page: its rounds' own figures, beside the row's samples.
struct PageRow {
    std::size_t row;      // its place in the table
    std::size_t against;  // the engine's row its time is set against: on one core, as the page's worker runs it
    std::string ratio;    // what that ratio is called
    std::shared_ptr<std::vector<PageRound>> rounds;
};

Row pageRow(const std::string& name, const fs::path& page, const fs::path& input, const std::string& browser,
            const PageRow& kept) {
    Row row{name, {}, {}, -1, {}, {}, {}};
    row.measured = [=] {
        PageRound round;
        const Sample sample = pageRound(page, input, browser, round);
        if (sample.ok) kept.rounds->push_back(round);
        return sample;
    };
    return row;
}

fs::path generatedGlossary(const BenchOptions& options, const DataFolder& data) {
    const std::string amount = std::to_string(options.amount);
    switch (options.shape) {
    case Shape::DistinctLengths:
        return data.glossary("lengths-" + amount + ".txt", [&](const fs::path& file) {
            generateDistinctLengths(file, static_cast<unsigned>(options.amount));
        });
    case Shape::Spread:
        return data.glossary("spread-" + amount + "mib.txt",
                             [&](const fs::path& file) { generateSpread(file, options.amount << 20, 4000); });
    default:
        return data.glossary("glossary-" + amount + "mib.txt",
                             [&](const fs::path& file) { generateGlossary(file, options.amount << 20); });
    }
}

// The literal sort once, on the glossary of the engine row given: its time against the engine's
// median there, and whether their outputs are the same.
bool compareWithLiteral(const Row& engineOnIt, const fs::path& glossary, const fs::path& literalOutput) {
    const Sample literal = sampleInChild([&](PhaseMarks&) {
        literalPassesSort(glossary, literalOutput);
        return true;
    });
    const bool same = literal.ok && sampleInChild([&](PhaseMarks& marks) { return engineSorts(glossary, marks); }).ok &&
                      testing_support::readBytes(literalOutput) == testing_support::readBytes(outputNameFor(glossary));
    fs::remove(literalOutput);
    fs::remove(outputNameFor(glossary));
    std::printf("literal passes on %s: %.3f s wall, %.3f s CPU, peak %.1f MiB; literal / engine = %.0f%s\n",
                glossary.filename().c_str(), literal.wallSeconds, literal.cpuSeconds,
                static_cast<double>(literal.peakKiB) / 1024.0, literal.wallSeconds / medianOf(engineOnIt, Figure::Wall),
                same ? "" : "  OUTPUTS DIFFER");
    return same;
}

// The rows' ratios in each round; the first three rows are the engine and the two copies, then
// the two one-core rows if there are any.
void printRatios(const std::vector<Row>& rows, bool oneCore) {
    std::printf("\nper round: median [lowest-highest]\n");
    printRatio("engine / plain copy, flushed (wall)", rows[0], Figure::Wall, rows[1], Figure::Wall);
    printRatio("engine / plain copy, page cache (wall)", rows[0], Figure::Wall, rows[2], Figure::Wall);
    printRatio("engine CPU / engine wall", rows[0], Figure::Cpu, rows[0], Figure::Wall);
    printRatio("engine CPU / plain copy, page cache CPU", rows[0], Figure::Cpu, rows[2], Figure::Cpu);
    if (oneCore) {
        printRatio("engine, one core / plain copy, flushed, one core", rows[3], Figure::Wall, rows[4], Figure::Wall);
        printRatio("engine, one core / engine (wall)", rows[3], Figure::Wall, rows[0], Figure::Wall);
    }
}

// The page's rows against the engine's: the time in each round, and what only the page measures.
void printPageRows(const std::vector<Row>& rows, const std::vector<PageRow>& pages) {
    for (const PageRow& page : pages) {
        printRatio(page.ratio, rows[page.row], Figure::Wall, rows[page.against], Figure::Wall);
    }
    std::printf("\nthe page's memory: the engine's WebAssembly memory at the end, and the tab's renderer processes\n"
                "at rest before Sort and their peak above that; the questions answered before the success message\n");
    std::printf("%-36s %14s %16s   %-33s %9s\n", "", "wasm heap MiB", "tab at rest MiB",
                "above rest MiB: median [low-high]", "questions");
    const auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
    for (const PageRow& page : pages) {
        const auto& rounds = *page.rounds;
        if (rounds.empty()) continue;
        std::uint64_t heap = 0;
        std::vector<long> idle, above;
        for (const PageRound& round : rounds) {
            heap = std::max(heap, round.wasmHeapBytes);
            idle.push_back(round.idleKiB);
        }
        for (const Sample& sample : rows[page.row].samples) {
            if (sample.ok) above.push_back(sample.peakKiB);
        }
        std::sort(idle.begin(), idle.end());
        std::sort(above.begin(), above.end());
        char spread[64];
        std::snprintf(spread, sizeof spread, "%7.1f [%7.1f-%7.1f]", mib(above[above.size() / 2]), mib(above.front()),
                      mib(above.back()));
        std::printf("%-36s %14.1f %16.1f   %-33s %9d\n", rows[page.row].name.c_str(),
                    static_cast<double>(heap) / (1 << 20), mib(idle[idle.size() / 2]), spread, rounds.front().questions);
    }
}

int measureShape(const BenchOptions& options) {
    const DataFolder data(options.dataFolder);
    const fs::path input = generatedGlossary(options, data);
    const int core = firstAllowedProcessor();
    std::vector<Row> rows;
    rows.push_back(engineRow("engine", input));
    rows.push_back(copyRow("plain copy, flushed to disk", input, data.path() / "copy-flushed.txt", true));
    rows.push_back(copyRow("plain copy, left in the page cache", input, data.path() / "copy.txt", false));
    if (options.oneCore) {
        rows.push_back(engineRow("engine, one core", input, core));
        rows.push_back(copyRow("plain copy, flushed, one core", input, data.path() / "copy-flushed.txt", true, core));
    }
    const bool mixed = options.shape == Shape::Mixed;
    fs::path unicode, small;
    const std::size_t unicodeRow = rows.size();
    if (mixed) {
        const std::string amount = std::to_string(options.amount);
        unicode = data.glossary("glossary-" + amount + "mib-utf16.txt", [&](const fs::path& file) {
            generateGlossary(file, options.amount << 20, GlossaryEncoding::Utf16LittleEndian);
        });
        rows.push_back(engineRow("engine, the same lines in UTF-16", unicode));
        readThrough(unicode);
    }
    if (mixed && options.literalMib > 0) {
        const std::uint64_t mib = options.literalMib;  // its engine row follows the UTF-16 one
        small = data.glossary("glossary-" + std::to_string(mib) + "mib.txt",
                              [&](const fs::path& file) { generateGlossary(file, mib << 20); });
        rows.push_back(engineRow("engine, " + std::to_string(mib) + " MiB", small));
        readThrough(small);
    }
    std::vector<PageRow> pages;
    if (!options.page.empty()) {
        const auto addPage = [&](const std::string& name, const fs::path& file, std::size_t against,
                                 const std::string& ratio, const std::string& browser = "chromium") {
            pages.push_back({rows.size(), against, ratio, std::make_shared<std::vector<PageRound>>()});
            rows.push_back(pageRow(name, options.page, file, browser, pages.back()));
        };
        const bool oneCore = options.oneCore;
        std::size_t unicodeOneCore = unicodeRow;
        if (mixed && oneCore) {
            unicodeOneCore = rows.size();
            rows.push_back(engineRow("engine, UTF-16, one core", unicode, core));
        }
        addPage("the page, in Chromium", input, oneCore ? 3 : 0,
                oneCore ? "the page / engine, one core (wall)" : "the page / engine (wall)");
        if (hasWebKitDriver()) {
            addPage("the page, in WebKitGTK", input, oneCore ? 3 : 0,
                    oneCore ? "the page in WebKitGTK / engine, one core" : "the page in WebKitGTK / engine", "webkitgtk");
        }
        if (mixed) {
            addPage("the page, the same lines in UTF-16", unicode, unicodeOneCore,
                    oneCore ? "the page in UTF-16 / engine, UTF-16, one core" : "the page in UTF-16 / engine in UTF-16");
        }
    }
    readThrough(input);

    std::printf("glossary %s: %llu bytes\n", input.c_str(), static_cast<unsigned long long>(fs::file_size(input)));
    std::printf("processors online %ld, allowed %d; ", ::sysconf(_SC_NPROCESSORS_ONLN), allowedProcessors());
    if (options.oneCore) {
        std::printf("one-core rows on processor %d\n", core);
    } else {
        std::printf("no one-core rows\n");
    }
    std::printf("%d rounds, each row once a round in a process of its own\n", options.rounds);
    if (!pages.empty()) {
        std::printf("the page's rows: the page in %s, sorting in headless Chromium and in WebKitGTK (on an Xvfb of\n"
                    "its own), a fresh browser each round; wall from the click on Sort to the success message, CPU\n"
                    "of all the browser's processes, peak the tab's renderer (web) processes above their size at rest\n",
                    options.page.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
    const bool allRan = measureRounds(rows, options.rounds);
    printRows(rows);
    std::printf("\nthe engine's phases: each begins at its first report of progress (a report every millisecond);\n"
                "the flush is the commit, from the report of the whole to the sorted file in place\n");
    printPhases(rows);
    printRatios(rows, options.oneCore);
    if (mixed) {
        const double bytes = static_cast<double>(fs::file_size(input));
        printRatio("UTF-16: time per byte / UTF-8's", rows[unicodeRow], Figure::Wall, rows[0], Figure::Wall,
                   bytes / static_cast<double>(fs::file_size(unicode)));
    }
    if (!pages.empty()) printPageRows(rows, pages);
    const bool same = small.empty() || compareWithLiteral(rows[unicodeRow + 1], small, data.path() / "literal.txt");
    return allRan && same ? 0 : 1;
}

int sortFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        ScriptedServices services(sorting::systemTextEncoding());
        const auto start = std::chrono::steady_clock::now();
        sorting::runSortCommand(name, services);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& shown : services.shown) {
            std::printf("%d %s\n", shown.style, testing_support::printable(shown.text).c_str());
        }
        std::printf("time %.3f s\n", seconds);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the generated glossary is UTF-8
    const auto parsed = parseOptions(argc, argv);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "sort_bench: %s\n\n%s", problem->c_str(), kUsage);
        return 2;
    }
    const auto& options = std::get<BenchOptions>(parsed);
    if (options.help) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (!options.files.empty()) return sortFiles(options.files);
    if (!options.page.empty() && !isBuiltPage(options.page)) {
        std::fprintf(stderr, "sort_bench: no built page in %s: scripts/build-web.sh builds it\n", options.page.c_str());
        return 2;
    }
    return measureShape(options);
}
