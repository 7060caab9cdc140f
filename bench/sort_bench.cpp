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
#include "scan_alone.h"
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

// The lambda keeps its own copy of the path, since the row outlives this call. Of the two empty
// braces at the end, the first is the samples, filled during the rounds, and the second is
// `measured`, empty because `work` does the run.
Row engineRow(const std::string& name, const fs::path& input, int cpu = -1) {
    return {name, outputNameFor(input), [input](PhaseMarks& marks) { return engineSorts(input, marks); }, cpu,
            enginePhases(), {}, {}};
}

// The paths and the flag are captured by value for the same reason. With no phases named, the run
// is taken whole and its marks go unused.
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

// Builds a row with neither `work` nor an output: `measured` drives the browser and returns the
// sample itself. What a Sample has no room for, such as the heap and the size at rest, goes to the
// vector in `kept`.
Row pageRow(const std::string& name, const fs::path& page, const fs::path& input, const std::string& browser,
            const PageRow& kept) {
    Row row{name, {}, {}, -1, {}, {}, {}};
    // `kept` is a reference, but `[=]` copies the PageRow behind it. The copied shared_ptr still
    // points to the vector that the entry in `table.pages` holds, so printPageRows sees the rounds
    // added here, even if `pages` has since moved its elements.
    row.measured = [=] {
        PageRound round;
        const Sample sample = pageRound(page, input, browser, round);
        // A failed round is left out, so this vector can be shorter than the row's samples, and an
        // index into it need not be the round's number.
        if (sample.ok) kept.rounds->push_back(round);
        return sample;
    };
    return row;
}

// The file name carries both the shape and the amount, so two settings cannot take each other's
// glossary from the data folder.
fs::path generatedGlossary(const BenchOptions& options, const DataFolder& data) {
    const std::string amount = std::to_string(options.amount);
    switch (options.shape) {
    case Shape::DistinctLengths:
        // For this shape the amount is not a size in MiB: it is handed on as it stands, and the
        // name has no `mib`.
        return data.glossary("lengths-" + amount + ".txt", [&](const fs::path& file) {
            generateDistinctLengths(file, static_cast<unsigned>(options.amount));
        });
    case Shape::Spread:
        // The shift turns MiB into bytes: an amount of 64 asks for 67,108,864.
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
    // Run in a child as the rows are, so that its time and peak memory can be set beside theirs.
    const Sample literal = sampleInChild([&](PhaseMarks&) {
        literalPassesSort(glossary, literalOutput);
        return true;
    });
    // The engine has to sort once more, because the rounds remove its output after every run. The
    // order of the tests matters: the files are read back only when both runs have succeeded, and
    // a failed run counts as not the same.
    const bool same = literal.ok && sampleInChild([&](PhaseMarks& marks) { return engineSorts(glossary, marks); }).ok &&
                      testing_support::readBytes(literalOutput) == testing_support::readBytes(outputNameFor(glossary));
    // Both files go whatever the outcome; fs::remove does not take a missing file for an error.
    fs::remove(literalOutput);
    fs::remove(outputNameFor(glossary));
    std::printf("literal passes on %s: %.3f s wall, %.3f s CPU, peak %.1f MiB; literal / engine = %.0f%s\n",
                glossary.filename().c_str(), literal.wallSeconds, literal.cpuSeconds,
                static_cast<double>(literal.peakKiB) / 1024.0, literal.wallSeconds / medianOf(engineOnIt, Figure::Wall),
                same ? "" : "  OUTPUTS DIFFER");
    return same;
}

// The rows of one shape's table, and where those that the ratios set against each other stand.
struct Table {
    // A position no row can have, so that a row left out is not mistaken for row 0. Rows are
    // remembered by position and not by reference, because push_back may move them all.
    static constexpr std::size_t kNone = SIZE_MAX;
    std::vector<Row> rows;
    std::size_t engine = kNone, flushedCopy = kNone, cachedCopy = kNone, floor = kNone, stream = kNone;
    std::size_t engineOneCore = kNone, copyOneCore = kNone, floorOneCore = kNone;
    std::size_t unicode = kNone, small = kNone, scan = kNone, search = kNone;
    std::vector<PageRow> pages;
    fs::path unicodeFile, smallFile;

    // The position returned stays good only as long as rows are appended and never taken out or
    // reordered.
    std::size_t add(Row row) {
        rows.push_back(std::move(row));
        return rows.size() - 1;
    }
};

// printRatios takes phase 0 of this row as the cost of one reading, so the first phase must stay
// the first reading.
Row floorRow(const std::string& name, const fs::path& input, const fs::path& output, int cpu = -1) {
    return {name, output, [=](PhaseMarks& marks) { return readTwiceWriteOnce(input, output, marks); }, cpu,
            floorPhases(), {}, {}};
}

// The engine's output once, kept for the row that writes the same bytes in one stream.
fs::path keptEngineOutput(const fs::path& input, const DataFolder& data) {
    const fs::path kept = data.path() / "engine-output.txt";
    // The empty path tells measureShape that the run failed, and it stops there.
    if (!sampleInChild([&](PhaseMarks& marks) { return engineSorts(input, marks); }).ok) return {};
    // The file needs a name of its own: the engine's rows write to the old one, and it is removed
    // before and after each of their runs.
    fs::rename(outputNameFor(input), kept);
    return kept;
}

// The engine and its floors on the glossary, on all processors and, unless left out, on one.
void addEngineAndFloors(Table& table, const BenchOptions& options, const DataFolder& data, const fs::path& input,
                        const fs::path& engineOutput) {
    // The one-core rows further down reuse these two names. They can, because rows run one after
    // another and each run's output is removed before the next begins.
    const fs::path flushed = data.path() / "copy-flushed.txt", floorOutput = data.path() / "floor.txt";
    table.engine = table.add(engineRow("engine", input));
    table.flushedCopy = table.add(copyRow("plain copy, flushed to disk", input, flushed, true));
    table.cachedCopy = table.add(copyRow("plain copy, left in the page cache", input, data.path() / "copy.txt", false));
    table.floor = table.add(floorRow("floor: read twice, write once", input, floorOutput));
    const fs::path streamOutput = data.path() / "stream.txt";
    // This row reads the kept engine output in every round, so that file must last until
    // measureRounds has returned; measureShape removes it only then.
    table.stream = table.add({"engine's output in one write stream", streamOutput,
                              [=](PhaseMarks& marks) { return writeInOneStream(engineOutput, streamOutput, marks); }, -1,
                              streamPhases(), {}, {}});
    // The three one-core positions then stay at kNone, which later code takes to mean that there
    // are no such rows.
    if (!options.oneCore) return;
    // One processor is chosen for all three rows, so that their ratios compare runs on the same
    // core.
    const int core = firstAllowedProcessor();
    table.engineOneCore = table.add(engineRow("engine, one core", input, core));
    table.copyOneCore = table.add(copyRow("plain copy, flushed, one core", input, flushed, true, core));
    table.floorOneCore = table.add(floorRow("floor, one core", input, floorOutput, core));
}

// The same lines in UTF-16, and the glossary the literal sort is compared on.
void addOtherGlossaries(Table& table, const BenchOptions& options, const DataFolder& data) {
    const std::string amount = std::to_string(options.amount);
    table.unicodeFile = data.glossary("glossary-" + amount + "mib-utf16.txt", [&](const fs::path& file) {
        generateGlossary(file, options.amount << 20, GlossaryEncoding::Utf16LittleEndian);
    });
    table.unicode = table.add(engineRow("engine, the same lines in UTF-16", table.unicodeFile));
    readThrough(table.unicodeFile);
    // `small` then stays at kNone, and measureShape skips the comparison and counts it as passed.
    if (options.literalMib == 0) return;
    const std::uint64_t mib = options.literalMib;
    table.smallFile = data.glossary("glossary-" + std::to_string(mib) + "mib.txt",
                                    [&](const fs::path& file) { generateGlossary(file, mib << 20); });
    table.small = table.add(engineRow("engine, " + std::to_string(mib) + " MiB", table.smallFile));
    readThrough(table.smallFile);
}

// The browser page's rows, each set against the engine on one processor when there is that row.
void addPageRows(Table& table, const BenchOptions& options, const fs::path& input) {
    const auto addPage = [&](const std::string& name, const fs::path& file, std::size_t against, const std::string& ratio,
                             const std::string& browser = "chromium") {
        // The place is noted before the row exists: rows.size() is the position that the `add`
        // below will fill. No other row may be added between the two statements, or every figure
        // of this page would come from the wrong row.
        table.pages.push_back({table.rows.size(), against, ratio, std::make_shared<std::vector<PageRound>>()});
        table.add(pageRow(name, options.page, file, browser, table.pages.back()));
    };
    const bool oneCore = options.oneCore;
    std::size_t unicodeAgainst = table.unicode;
    if (table.unicode != Table::kNone && oneCore) {
        // With one-core rows wanted, the UTF-16 page needs an engine row that is both UTF-16 and
        // pinned, and addEngineAndFloors has made none. Otherwise the row on all processors
        // serves.
        unicodeAgainst = table.add(engineRow("engine, UTF-16, one core", table.unicodeFile, firstAllowedProcessor()));
    }
    // The row and the label hang on the same condition and must change together, since the label
    // alone tells the reader which engine row was used.
    addPage("the page, in Chromium", input, oneCore ? table.engineOneCore : table.engine,
            oneCore ? "the page / engine, one core (wall)" : "the page / engine (wall)");
    // Without the driver there is no entry in `pages` either, so the printing needs no case for
    // it.
    if (hasWebKitDriver()) {
        addPage("the page, in WebKitGTK", input, oneCore ? table.engineOneCore : table.engine,
                oneCore ? "the page in WebKitGTK / engine, one core" : "the page in WebKitGTK / engine", "webkitgtk");
    }
    if (table.unicode != Table::kNone) {
        addPage("the page, the same lines in UTF-16", table.unicodeFile, unicodeAgainst,
                oneCore ? "the page in UTF-16 / engine, UTF-16, one core" : "the page in UTF-16 / engine in UTF-16");
    }
}

// Neither row writes a file, so the output is empty. Both take their phase names from one list,
// because printScanSpeeds reads phase 1 of either.
void addScanRows(Table& table, const fs::path& input) {
    table.scan = table.add({"line scan in memory, one thread", {},
                            [=](PhaseMarks& marks) { return scanInMemory(input, marks); }, -1, inMemoryPhases(), {}, {}});
    table.search = table.add({"memchr for line ends, in memory", {},
                              [=](PhaseMarks& marks) { return searchLineEndsInMemory(input, marks); }, -1,
                              inMemoryPhases(), {}, {}});
}

void printHeading(const Table& table, const BenchOptions& options, const fs::path& input) {
    std::printf("glossary %s: %llu bytes\n", input.c_str(), static_cast<unsigned long long>(fs::file_size(input)));
    // The two numbers can differ: an affinity mask may allow the process fewer processors than are
    // online.
    std::printf("processors online %ld, allowed %d; ", ::sysconf(_SC_NPROCESSORS_ONLN), allowedProcessors());
    if (options.oneCore) {
        std::printf("one-core rows on processor %d\n", firstAllowedProcessor());
    } else {
        std::printf("no one-core rows\n");
    }
    std::printf("%d rounds, each row once a round in a process of its own\n", options.rounds);
    if (!table.pages.empty()) {
        std::printf("the page's rows: the page in %s, sorting in headless Chromium and in WebKitGTK (on an Xvfb of\n"
                    "its own), a fresh browser each round; wall from the click on Sort to the success message, CPU\n"
                    "of all the browser's processes, peak the tab's renderer (web) processes above their size at rest\n",
                    options.page.c_str());
    }
    std::printf("\n");
    // Pushed out before the rounds, so that the heading can be read while they run even when
    // stdout is a file or a pipe.
    std::fflush(stdout);
}

// The rows' ratios in each round.
void printRatios(const Table& table) {
    // The engine, copy, floor and stream rows are used without a test for kNone, because
    // addEngineAndFloors adds them whatever the options.
    const std::vector<Row>& rows = table.rows;
    const Row& engine = rows[table.engine];
    std::printf("\nper round: median [lowest-highest]\n");
    printRatio("engine / plain copy, flushed (wall)", engine, Figure::Wall, rows[table.flushedCopy], Figure::Wall);
    printRatio("engine / plain copy, page cache (wall)", engine, Figure::Wall, rows[table.cachedCopy], Figure::Wall);
    // The same row stands on both sides, which gives the average number of busy processors: 6 s of
    // CPU in 2 s of wall time is 3.
    printRatio("engine CPU / engine wall", engine, Figure::Cpu, engine, Figure::Wall);
    printRatio("engine CPU / plain copy, page cache CPU", engine, Figure::Cpu, rows[table.cachedCopy], Figure::Cpu);
    printRatio("engine CPU / floor CPU", engine, Figure::Cpu, rows[table.floor], Figure::Cpu);
    printRatio("engine system time / floor's", engine, Figure::System, rows[table.floor], Figure::System);
    // The engine's system time but for its two readings (as long as the floor's first reading,
    // each) against the stream's writes and flush.
    const Row& floor = rows[table.floor];
    const Row& stream = rows[table.stream];
    // With 1.0 s of system time for the engine, 0.2 s for the floor's first reading and 0.7 s for
    // the stream, 0.1 s of it in phase 0, the result is (1.0 - 0.4) / (0.7 - 0.1) = 1. The three
    // rows are indexed by one round number, so each needs a sample for every round, in the same
    // order.
    printPerRound("engine's writes / one write stream's (system)", engine.samples.size(), [&](std::size_t round) {
        const double reads = 2 * figureOf(floor.samples[round], 0, Figure::System);
        const double streamWrites = figureOf(stream.samples[round], Figure::System) -
                                    figureOf(stream.samples[round], 0, Figure::System);
        return (figureOf(engine.samples[round], Figure::System) - reads) / streamWrites;
    });
    // One test is enough for all three one-core rows, which are added together or not at all.
    if (table.engineOneCore == Table::kNone) return;
    const Row& oneCore = rows[table.engineOneCore];
    printRatio("engine, one core / plain copy, flushed, one core", oneCore, Figure::Wall, rows[table.copyOneCore],
               Figure::Wall);
    printRatio("engine, one core / engine (wall)", oneCore, Figure::Wall, engine, Figure::Wall);
    printRatio("engine, one core CPU / floor, one core CPU", oneCore, Figure::Cpu, rows[table.floorOneCore], Figure::Cpu);
}

// The in-memory rows' measured phase as bytes a second.
void printScanSpeeds(const Table& table, const fs::path& input) {
    // Decimal gigabytes, unlike the MiB used for memory: 1,073,741,824 bytes walked in 0.5 s come
    // to about 2.15 GB/s.
    const double gigabytes = static_cast<double>(fs::file_size(input)) / 1e9;
    const Row& scan = table.rows[table.scan];
    const Row& search = table.rows[table.search];
    const auto speed = [&](const Row& row) {
        // Only phase 1 is timed, which leaves out loading the file. The callable refers to the row
        // inside `table`, so it must not be kept longer than the table.
        return [&, gigabytes](std::size_t round) { return gigabytes / figureOf(row.samples[round], 1, Figure::Wall); };
    };
    std::printf("\nin memory, one thread, GB/s per round: median [lowest-highest]\n");
    printPerRound("line scan", scan.samples.size(), speed(scan));
    printPerRound("memchr for line ends", search.samples.size(), speed(search));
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
        // Without a successful round there is no median to take, and front() and the indexing
        // below need an element.
        if (rounds.empty()) continue;
        std::uint64_t heap = 0;
        std::vector<long> idle, above;
        for (const PageRound& round : rounds) {
            // The heap shown is the largest of the rounds, while the size at rest is a median.
            heap = std::max(heap, round.wasmHeapBytes);
            idle.push_back(round.idleKiB);
        }
        for (const Sample& sample : rows[page.row].samples) {
            // pageRow keeps a round just when its sample is ok, so the test for empty `rounds`
            // guards this list as well.
            if (sample.ok) above.push_back(sample.peakKiB);
        }
        std::sort(idle.begin(), idle.end());
        std::sort(above.begin(), above.end());
        char spread[64];
        // The median is the element at size / 2 after sorting: the third of five, or the upper of
        // the middle two of four. The text is put together first so that it can be padded as one
        // column.
        std::snprintf(spread, sizeof spread, "%7.1f [%7.1f-%7.1f]", mib(above[above.size() / 2]), mib(above.front()),
                      mib(above.back()));
        std::printf("%-36s %14.1f %16.1f   %-33s %9d\n", rows[page.row].name.c_str(),
                    static_cast<double>(heap) / (1 << 20), mib(idle[idle.size() / 2]), spread, rounds.front().questions);
    }
}

// The steps depend on each other: the glossary and the kept output must exist before the rows that
// use them, and the table must be full before the rounds begin. The figures come last, since they
// are worked out from the samples.
int measureShape(const BenchOptions& options) {
    const DataFolder data(options.dataFolder);
    const fs::path input = generatedGlossary(options, data);
    readThrough(input);
    const fs::path engineOutput = keptEngineOutput(input, data);
    if (engineOutput.empty()) return 1;
    Table table;
    addEngineAndFloors(table, options, data, input, engineOutput);
    // Only this shape gets the UTF-16 and small rows; for the others `unicode` and `small` stay at
    // kNone, and the parts that need them are skipped.
    if (options.shape == Shape::Mixed) addOtherGlossaries(table, options, data);
    if (!options.page.empty()) addPageRows(table, options, input);
    addScanRows(table, input);
    // Read again because other glossaries may have been generated and read since the first time,
    // which can push this one out of the page cache.
    readThrough(input);

    printHeading(table, options, input);
    // A failed run does not end the report; it is remembered and turns the exit status into 1.
    const bool allRan = measureRounds(table.rows, options.rounds);
    fs::remove(engineOutput);
    printRows(table.rows);
    std::printf("\nthe engine's phases: each begins at its first report of progress (a report every millisecond);\n"
                "the flush is the commit, from the report of the whole to the sorted file in place\n");
    printPhases(table.rows);
    printRatios(table);
    if (table.unicode != Table::kNone) {
        const double bytes = static_cast<double>(fs::file_size(input));
        // The scale turns a ratio of times into one of times per byte: for 100 MB in UTF-8 and 200
        // MB in UTF-16, a time ratio of 1.6 times 0.5 gives 0.8.
        printRatio("UTF-16: time per byte / UTF-8's", table.rows[table.unicode], Figure::Wall, table.rows[table.engine],
                   Figure::Wall, bytes / static_cast<double>(fs::file_size(table.unicodeFile)));
    }
    printScanSpeeds(table, input);
    if (!table.pages.empty()) printPageRows(table.rows, table.pages);
    // This has to follow the rounds, because the literal sort's time is divided by the median of
    // the small row's samples.
    const bool same = table.small == Table::kNone ||
                      compareWithLiteral(table.rows[table.small], table.smallFile, data.path() / "literal.txt");
    return allRan && same ? 0 : 1;
}

// Sorts each file once, in this process and with no rounds. The services are made anew for each
// name, so `shown` holds that file's messages alone. The result is 0 whatever they say, so a
// caller has to read them to learn how a sort went.
int sortFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        ScriptedServices services(sorting::systemTextEncoding());
        const auto start = std::chrono::steady_clock::now();
        sorting::runSortCommand(name, services);
        // The time is taken before the messages are printed, so that a slow terminal does not
        // count.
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
    const auto parsed = parseOptions(argc, argv);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "sort_bench: %s\n\n%s", problem->c_str(), kUsage);
        // Status 2 means that nothing was started, here or for a missing page; 1 is left for a
        // measurement that failed or whose outputs differed.
        return 2;
    }
    const auto& options = std::get<BenchOptions>(parsed);
    if (options.help) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (!options.files.empty()) {
        // The user's files are read in the user's locale, as the window takes it at start-up (numbers
        // stay in the C locale's form there too).
        std::setlocale(LC_ALL, "");
        // Must come after LC_ALL, which sets the number format too; the other way round, a user's
        // decimal comma would return.
        std::setlocale(LC_NUMERIC, "C");
        return sortFiles(options.files);
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the generated glossaries are UTF-8
    // Checked before any glossary is generated, so that a wrong folder shows at once.
    if (!options.page.empty() && !isBuiltPage(options.page)) {
        std::fprintf(stderr, "sort_bench: no built page in %s: scripts/build-web.sh builds it\n", options.page.c_str());
        return 2;
    }
    return measureShape(options);
}
