#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct Spread {
    double median, lowest, highest;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {0, 0, 0};
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

double figureOf(const Sample& sample, Figure figure) {
    return figure == Figure::Wall ? sample.wallSeconds : sample.cpuSeconds;
}

std::vector<double> figuresOf(const Row& row, Figure figure) {
    std::vector<double> values;
    for (const Sample& sample : row.samples) values.push_back(figureOf(sample, figure));
    return values;
}

void removeOutput(const Row& row) {
    std::error_code ignored;
    std::filesystem::remove(row.output, ignored);
}

}  // namespace

double medianOf(const Row& row, Figure figure) { return spreadOf(figuresOf(row, figure)).median; }

bool measureRounds(std::vector<Row>& rows, int rounds) {
    bool allRan = true;
    for (int round = 0; round < rounds; ++round) {
        for (Row& row : rows) {
            removeOutput(row);
            ::sync();
            row.samples.push_back(sampleInChild(row.work, row.cpu));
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
    std::printf("%-36s %-27s %-27s %8s %9s\n", "", "wall s: median [low-high]", "CPU s: median [low-high]",
                "CPU/wall", "peak MiB");
    for (const Row& row : rows) {
        const Spread wall = spreadOf(figuresOf(row, Figure::Wall));
        const Spread cpu = spreadOf(figuresOf(row, Figure::Cpu));
        long peak = 0;
        for (const Sample& sample : row.samples) peak = std::max(peak, sample.peakKiB);
        std::printf("%-36s %7.3f [%7.3f-%7.3f]   %7.3f [%7.3f-%7.3f]   %8.2f %9.1f\n", row.name.c_str(), wall.median,
                    wall.lowest, wall.highest, cpu.median, cpu.lowest, cpu.highest, cpu.median / wall.median,
                    static_cast<double>(peak) / 1024.0);
    }
}

void printRatio(const std::string& name, const Row& over, Figure overFigure, const Row& under, Figure underFigure,
                double scale) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < over.samples.size() && i < under.samples.size(); ++i) {
        ratios.push_back(scale * figureOf(over.samples[i], overFigure) / figureOf(under.samples[i], underFigure));
    }
    const Spread ratio = spreadOf(ratios);
    std::printf("%-52s %7.2f [%6.2f-%6.2f]\n", name.c_str(), ratio.median, ratio.lowest, ratio.highest);
}
