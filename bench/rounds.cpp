/*
 * Measures rows of work over several rounds and prints their figures as a median with the lowest
 * and highest. measureRounds visits every row once a round, so a slow drift of the machine touches
 * all rows alike, and it adds one sample per visit. In rows that start without samples, the sample
 * at index i is thus from round i, which printRatio relies on when it divides them pair by pair.
 * The printing functions gather figures with figuresOf and reduce them with spreadOf.
 */
#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct Spread {
    double median, lowest, highest;
};

// Sorts its own copy, leaving the caller's order alone. An even count takes the mean of the middle
// two: 4, 1, 3, 2 gives a median of 2.5, lowest 1, highest 4. No values give zeros.
Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {0, 0, 0};
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

std::vector<double> figuresOf(const Row& row, Figure figure) {
    std::vector<double> values;
    for (const Sample& sample : row.samples) values.push_back(figureOf(sample, figure));
    return values;
}

std::vector<double> figuresOf(const Row& row, std::size_t phase, Figure figure) {
    std::vector<double> values;
    for (const Sample& sample : row.samples) {
        values.push_back(figureOf(sample, phase, figure));
    }
    return values;
}

void printHeader(bool withPeak) {
    std::printf("%-36s %-27s %-27s %8s %8s", "", "wall s: median [low-high]", "CPU s: median [low-high]", "CPU/wall",
                "system s");
    // The short format has no place for the extra argument, which printf then ignores.
    std::printf(withPeak ? " %9s\n" : "\n", "peak MiB");
}

// The figures of one line of the table, with peak memory unless it is negative.
void printLine(const std::string& name, const std::vector<double>& wallFigures, const std::vector<double>& cpuFigures,
               const std::vector<double>& systemFigures, long peakKiB) {
    const Spread wall = spreadOf(wallFigures);
    const Spread cpu = spreadOf(cpuFigures);
    // CPU/wall divides the two medians, which may come from different rounds. CPU 6 s over wall 2
    // s prints 3.00: three processors busy on average.
    std::printf("%-36s %7.3f [%7.3f-%7.3f]   %7.3f [%7.3f-%7.3f]   %8.2f %8.3f", name.c_str(), wall.median, wall.lowest,
                wall.highest, cpu.median, cpu.lowest, cpu.highest, cpu.median / wall.median,
                spreadOf(systemFigures).median);
    if (peakKiB >= 0) std::printf(" %9.1f", static_cast<double>(peakKiB) / 1024.0);
    std::printf("\n");
}

void removeOutput(const Row& row) {
    if (row.output.empty()) return;
    std::error_code ignored;
    // A missing file is no error here, as before a first round; other failures are ignored too.
    std::filesystem::remove(row.output, ignored);
}

}  // namespace

double figureOf(const Sample& sample, Figure figure) {
    return figure == Figure::Wall ? sample.wallSeconds : figure == Figure::Cpu ? sample.cpuSeconds : sample.systemSeconds;
}

// A phase a run did not reach (it failed before) counts as lasting nothing.
double figureOf(const Sample& sample, std::size_t phase, Figure figure) {
    // An empty Span stands in, so each sample still gives one value per phase.
    const Span span = phase < sample.phaseCount ? sample.phases[phase] : Span{};
    return figure == Figure::Wall ? span.wallSeconds : figure == Figure::Cpu ? span.cpuSeconds : span.systemSeconds;
}

double medianOf(const Row& row, Figure figure) { return spreadOf(figuresOf(row, figure)).median; }

bool measureRounds(std::vector<Row>& rows, int rounds) {
    bool allRan = true;
    for (int round = 0; round < rounds; ++round) {
        for (Row& row : rows) {
            // Removed before the run so that it starts without an old output, and after it so that
            // the file does not stay around for the next row. The sync between them gets earlier
            // writes to disk before this run's clock starts.
            removeOutput(row);
            ::sync();
            // A row with its own `measured` takes its sample itself; the others run their work in
            // a child process.
            row.samples.push_back(row.measured ? row.measured() : sampleInChild(row.work, row.cpu));
            // A failed sample keeps its place, so the rows stay in step by round. The remaining
            // runs still go on, and the return value tells of the failure.
            if (!row.samples.back().ok) {
                std::fprintf(stderr, "%s: run %d failed\n", row.name.c_str(), round + 1);
                allRan = false;
            }
            removeOutput(row);
        }
    }
    return allRan;
}

void printRows(const std::vector<Row>& rows) {
    printHeader(true);
    for (const Row& row : rows) {
        // The peak shown is the highest of all rounds, not a median. Starting from 0, a record
        // that could not be read (-1) does not show as negative.
        long peak = 0;
        for (const Sample& sample : row.samples) peak = std::max(peak, sample.peakKiB);
        printLine(row.name, figuresOf(row, Figure::Wall), figuresOf(row, Figure::Cpu), figuresOf(row, Figure::System),
                  peak);
    }
}

void printPhases(const std::vector<Row>& rows) {
    printHeader(false);
    for (const Row& row : rows) {
        if (row.phases.empty()) continue;
        std::printf("%s\n", row.name.c_str());
        // The row's names set the number of lines, not the samples' phaseCount. The -1 leaves out
        // the peak, matching the header printed without it.
        for (std::size_t phase = 0; phase < row.phases.size(); ++phase) {
            printLine("  " + row.phases[phase], figuresOf(row, phase, Figure::Wall), figuresOf(row, phase, Figure::Cpu),
                      figuresOf(row, phase, Figure::System), -1);
        }
    }
}

void printRatio(const std::string& name, const Row& over, Figure overFigure, const Row& under, Figure underFigure,
                double scale) {
    // Divides round by round and takes the median of the quotients: 2 and 4 over 1 and 1 give 2
    // and 4, so 3. The smaller count keeps the index valid in both rows.
    printPerRound(name, std::min(over.samples.size(), under.samples.size()), [&](std::size_t round) {
        return scale * figureOf(over.samples[round], overFigure) / figureOf(under.samples[round], underFigure);
    });
}

void printPerRound(const std::string& name, std::size_t rounds, const std::function<double(std::size_t)>& ofRound) {
    std::vector<double> values;
    // `ofRound` is called once for each index from 0 to `rounds` - 1; with no rounds the line
    // shows zeros.
    for (std::size_t round = 0; round < rounds; ++round) values.push_back(ofRound(round));
    const Spread spread = spreadOf(values);
    std::printf("%-52s %7.2f [%6.2f-%6.2f]\n", name.c_str(), spread.median, spread.lowest, spread.highest);
}
