/*
 * Turns the command line into a BenchOptions, or into a sentence saying what is wrong with it.
 * When the first word does not begin with a dash, all the words are taken as file names. Otherwise
 * parseOptions walks them from left to right, offering each to takeFlag and then, together with
 * the word after it, to takeValued. What can be judged from one option is checked on the way; what
 * depends on several waits for checked, so the options may come in any order. The first problem
 * found ends the parsing.
 */
#include "bench_options.h"

#include <algorithm>
#include <cstdlib>
#include <map>

// The header's extern declaration gives this constant external linkage; without that include it
// would be private to this file. The defaults quoted in the text, 5 rounds and 16 MiB, are written
// by hand and have to follow the initial values in BenchOptions.
const char kUsage[] =
    "usage: sort_bench SHAPE [OPTION...]\n"
    "       sort_bench FILE...\n"
    "\n"
    "SHAPE, the glossary generated and measured (engine, plain copies flushed to disk and left\n"
    "in the page cache, the floor of the engine's work: the file read twice and written once,\n"
    "flushed, the engine's output written by one stream of writes, and the engine, the flushed\n"
    "copy and the floor pinned to one processor, each a row of wall, CPU and system time and peak\n"
    "memory; then each row's times in its phases: for the engine first reading, second reading,\n"
    "and flush, the commit once the whole is read; the engine's CPU over the floor's; and the line\n"
    "scan alone over the glossary in memory, in GB/s, beside memchr's search for line ends):\n"
    "  --generate-mib N        N MiB, source parts of 1 to 120 characters, a third Japanese; also\n"
    "                          the same lines in UTF-16 and the literal one-pass-per-position sort\n"
    "  --distinct-lengths N    one line for every source length from 1 to N characters (about\n"
    "                          N*N/2 bytes: 100000 makes 5 GB)\n"
    "  --spread-mib N          N MiB whose source lengths are spread evenly over 1 to 4000 characters\n"
    "OPTION:\n"
    "  --no-one-core           without the rows pinned to one processor (--one-core, which once\n"
    "                          asked for them, is still taken and changes nothing)\n"
    "  --runs R                rounds, each row once a round (5)\n"
    "  --literal-mib M         the literal sort's glossary in MiB, with --generate-mib (16, or N if less;\n"
    "                          0: none)\n"
    "  --data-folder DIR       keep the generated glossaries there and reuse them\n"
    "  --page DIR              also the browser page built in DIR (scripts/build-web.sh: build/web),\n"
    "                          sorting the same glossaries in headless Chromium and in WebKitGTK\n"
    "                          (bench/page_bench.py):\n"
    "                          a row for each, timed against the engine on one processor (with\n"
    "                          --generate-mib also in UTF-16), with the engine's WebAssembly memory and\n"
    "                          the tab's memory above its size at rest; needs chromium, chromedriver,\n"
    "                          webkit2gtk-driver, Xvfb and Debian's python3-selenium\n"
    "  --help                  this text\n"
    "\n"
    "FILE...  sorts each file as the Sort button does, answering OK to every question, and prints\n"
    "         every message box shown and the time taken.\n";

namespace {
// Both takesValue and takeValued look shapes up here, so a new entry is parsed as a shape with an
// amount without touching either.
const std::map<std::string, Shape> kShapes{
    {"--generate-mib", Shape::Mixed}, {"--distinct-lengths", Shape::DistinctLengths}, {"--spread-mib", Shape::Spread}};

// strtoull stops at the first character it cannot use: "" is refused because nothing was read,
// "12x" because it stopped at the x. `value` is written only on success.
bool number(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    const unsigned long long read = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') return false;
    value = read;
    return true;
}

// An option without a value into `options`; false if `option` is none of them.
bool takeFlag(const std::string& option, BenchOptions& options) {
    // Only noted here: the words after it are still parsed, so "--help --bogus" ends in the
    // unknown-option message.
    if (option == "--help") {
        options.help = true;
    } else if (option == "--no-one-core") {
        options.oneCore = false;
    } else if (option != "--one-core") {  // it asked for the one-core rows before they were the default
        return false;
    }
    return true;
}

// Has to stay in step with takeValued, whose last branch treats whatever it has not named as
// --literal-mib. A name added here alone would set literalMib.
bool takesValue(const std::string& option) {
    return kShapes.count(option) != 0 || option == "--data-folder" || option == "--page" || option == "--runs" ||
           option == "--literal-mib";
}

// An option with its value into `options`; what is wrong with the value, or nothing.
std::string takeValued(const std::string& option, const char* value, BenchOptions& options, bool& literalGiven) {
    if (option == "--data-folder") {
        options.dataFolder = value;
        return {};
    }
    if (option == "--page") {
        options.page = value;
        return {};
    }
    std::uint64_t n = 0;
    // The two options that take a path have returned by now, so whatever is left needs a number.
    if (!number(value, n)) return option + " needs a number, not " + value;
    if (const auto shape = kShapes.find(option); shape != kShapes.end()) {
        // Shape::None doubles as "not given yet", so a second shape is refused even if it repeats
        // the first. The other options may be repeated, and the last one counts.
        if (options.shape != Shape::None) return "one shape at a time";
        options.shape = shape->second;
        options.amount = n;
    } else if (option == "--runs") {
        // Checked before the cast, so the value is known to fit an int.
        if (n == 0 || n > 1000) return "--runs needs 1 to 1000";
        options.rounds = static_cast<int>(n);
    } else {
        // Noted apart from the value, because a given 16 looks just like the default: with 4 MiB
        // generated, "--literal-mib 16" stays 16 while the default is cut to 4.
        options.literalMib = n;
        literalGiven = true;
    }
    return {};
}

// What is wrong with the options taken together, or nothing; the literal sort's default size set.
std::string checked(BenchOptions& options, bool literalGiven) {
    if (options.shape == Shape::None && !options.help) return "no shape given";
    if (options.shape != Shape::None && options.amount == 0) return "a shape needs a size above 0";
    // The amount is a count of lines here and the file grows with its square: 1000000 lengths
    // already make about 500 GB.
    if (options.shape == Shape::DistinctLengths && options.amount > 1000000) return "at most 1000000 lengths";
    // Waits until all options are read, since the amount may come after. The default of 16 becomes
    // 4 for an amount of 4 and stays 16 for 100.
    if (!literalGiven) options.literalMib = std::min(options.literalMib, options.amount);
    return {};
}
}  // namespace

std::variant<BenchOptions, std::string> parseOptions(int argc, char** argv) {
    BenchOptions options;
    // The first word alone decides: "a.txt --runs 3" names three files.
    if (argc >= 2 && argv[1][0] != '-') {
        options.files.assign(argv + 1, argv + argc);
        return options;
    }
    bool literalGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (takeFlag(option, options)) continue;
        if (!takesValue(option)) return "unknown option " + option;
        if (i + 1 >= argc) return option + " needs a value";
        // The next word is taken as the value whatever it looks like, so "--page --runs" names a
        // folder called "--runs". Stepping `i` here keeps the loop from reading the value as an
        // option.
        if (std::string problem = takeValued(option, argv[++i], options, literalGiven); !problem.empty()) return problem;
    }
    if (std::string problem = checked(options, literalGiven); !problem.empty()) return problem;
    return options;
}
