#pragma once
#include "child_sample.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// One line of the table: a run measured once a round, each time in a child process of its own.
struct Row {
    std::string name;
    std::filesystem::path output;  // removed before and after every run; empty for none
    std::function<bool(PhaseMarks&)> work;
    int cpu = -1;  // the one processor it runs on, or any it may
    std::vector<std::string> phases;  // the names of those its work marks, in order; none for a run taken whole
    std::vector<Sample> samples;
    std::function<Sample()> measured;  // a run that measures itself (the page's), in place of `work` in a child
};

// Runs every row once a round, in order, so that a slow spell of the shared machine falls on
// all rows alike; each run once the disk has taken what was written before it. False if a run failed.
bool measureRounds(std::vector<Row>& rows, int rounds);

// Each row's median wall and CPU time with their lowest and highest, CPU / wall, and peak memory.
void printRows(const std::vector<Row>& rows);
// The same figures but peak memory for each phase of the rows that mark phases, under the row's name.
void printPhases(const std::vector<Row>& rows);

enum class Figure { Wall, Cpu, System };
double medianOf(const Row& row, Figure figure);
// A figure of one run, or of one of its phases (nothing for a phase it did not reach).
double figureOf(const Sample& sample, Figure figure);
double figureOf(const Sample& sample, std::size_t phase, Figure figure);

// The ratio of two rows' figures in the same round, times `scale`: the median over the rounds,
// lowest, highest.
void printRatio(const std::string& name, const Row& over, Figure overFigure, const Row& under, Figure underFigure,
                double scale = 1);
// A figure of each round, worked out from the rows' samples of that round: its median, lowest, highest.
void printPerRound(const std::string& name, std::size_t rounds, const std::function<double(std::size_t)>& ofRound);
