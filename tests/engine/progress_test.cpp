// The sort tells how far it has come, and stops, leaving every file as it was, when the user
// cancels in the progress window.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using namespace testing_support;

namespace {

// Records every report and answers Cancel to the first one that `stopAt` picks.
class ProgressServices : public ScriptedServices {
public:
    explicit ProgressServices(std::function<bool(double)> stopAt = nullptr)
        : ScriptedServices(sorting::TextEncoding::utf8()), stopAt_(std::move(stopAt)) {}
    bool progress(double share) override {
        reports.push_back(share);
        return !(stopAt_ && stopAt_(share));
    }
    std::vector<double> reports;

private:
    std::function<bool(double)> stopAt_;
};

// Small blocks and rounds make each reading last a few thousand steps, reported as often as they come.
sorting::SortOptions reportingEveryBlock() {
    sorting::SortOptions options;
    options.threads = 4;  // the readings' roles on threads of their own, whatever the machine has
    options.readBlockSize = 16;
    options.roundSize = 256;
    options.progressEvery = std::chrono::milliseconds(0);
    return options;
}

}  // namespace

TEST(Progress, RisesThroughBothReadingsAndEndsAtTheWhole) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", glossaryOfLines(2000));
    ProgressServices services;
    EXPECT_EQ(sorting::runSortCommand(input, services, reportingEveryBlock()), sorting::SortOutcome::Sorted);
    ASSERT_GT(services.reports.size(), 10u);
    for (std::size_t i = 1; i < services.reports.size(); ++i) {
        EXPECT_LE(services.reports[i - 1], services.reports[i]) << "report " << i;
    }
    EXPECT_LT(services.reports.front(), 0.5) << "the first reading is reported too";
    EXPECT_EQ(services.reports.back(), 1.0);
    EXPECT_TRUE(std::any_of(services.reports.begin(), services.reports.end(), [](double s) { return s > 0.5 && s < 1; }));
}

TEST(Progress, AShortSortReportsOnlyTheWhole) {
    const TemporaryFolder folder;
    ProgressServices services;
    sorting::SortOptions options;
    options.threads = 4;
    sorting::runSortCommand(folder.write("glossary.txt", "ab\tx\r\n"), services, options);
    EXPECT_EQ(services.reports, std::vector<double>{1.0});
}

struct StopMoment {
    const char* name;
    bool (*picks)(double share);
};

void PrintTo(const StopMoment& m, std::ostream* out) { *out << m.name; }

class CancelInTheProgressWindow : public ::testing::TestWithParam<StopMoment> {};

TEST_P(CancelInTheProgressWindow, LeavesTheFolderAsItWas) {
    const TemporaryFolder folder;
    const std::string contents = glossaryOfLines(2000);
    const auto input = folder.write("glossary.txt", contents);
    const auto output = folder.write("glossary_sorted.txt", "the earlier sorted file\r\n");
    ProgressServices services(GetParam().picks);
    EXPECT_EQ(sorting::runSortCommand(input, services, reportingEveryBlock()), sorting::SortOutcome::Stopped);
    EXPECT_TRUE(services.shown.empty());
    EXPECT_EQ(services.endings, 0);
    EXPECT_EQ(readBytes(input), contents);
    EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    // and Sort works again at once
    ProgressServices again;
    EXPECT_EQ(sorting::runSortCommand(input, again), sorting::SortOutcome::Sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CancelInTheProgressWindow,
    ::testing::Values(StopMoment{"InTheFirstReading", [](double s) { return s > 0.2; }},
                      StopMoment{"InTheSecondReading", [](double s) { return s > 0.7; }},
                      StopMoment{"JustBeforeTheOldOutputIsReplaced", [](double s) { return s == 1.0; }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

enum class Refusals { None, Some, All };

struct ReportingRun {
    std::string name;
    unsigned threads;
    bool severalParts;
    Refusals refusals;
};

void PrintTo(const ReportingRun& run, std::ostream* out) { *out << run.name; }

// On one thread the file is one part and no thread is ever started, so no refusal can apply:
// one row for it, and every mix of parts and refusals on four.
std::vector<ReportingRun> reportingRuns() {
    std::vector<ReportingRun> runs{{"OneThread", 1, false, Refusals::None}};
    for (const bool severalParts : {false, true}) {
        for (const auto& [refusals, name] : {std::pair{Refusals::None, "NoStartRefused"},
                                             std::pair{Refusals::Some, "EverySecondStartRefused"},
                                             std::pair{Refusals::All, "EveryStartRefused"}}) {
            runs.push_back({std::string(severalParts ? "FourParts" : "OnePart") + name, 4, severalParts, refusals});
        }
    }
    return runs;
}

std::function<bool()> refusing(Refusals refusals) {
    switch (refusals) {
        case Refusals::None:
            return nullptr;
        case Refusals::Some:
            return [starts = std::make_shared<unsigned>(0)] { return ++*starts % 2 == 0; };
        case Refusals::All:
            return [] { return true; };
    }
    return nullptr;
}

class ProgressAcrossParts : public ::testing::TestWithParam<ReportingRun> {};

}  // namespace

// The progress window closes at the whole: before the very end, it must never be reported, nor
// may the bar go back.
TEST_P(ProgressAcrossParts, RisesWithoutReachingTheWholeBeforeTheEnd) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", glossaryOfLines(600));  // about 34 KiB
    sorting::SortOptions options;
    options.threads = GetParam().threads;
    options.partSizeAtLeast = GetParam().severalParts ? 4096 : std::uint64_t{1} << 30;
    options.readBlockSize = 64;
    options.roundSize = 512;
    options.progressEvery = std::chrono::milliseconds(0);
    options.refuseThreadStart = refusing(GetParam().refusals);
    ProgressServices services;
    ASSERT_EQ(sorting::runSortCommand(input, services, options), sorting::SortOutcome::Sorted);

    const std::vector<double>& reports = services.reports;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        ASSERT_TRUE(reports[i] >= 0.0 && reports[i] < 1.0) << "report " << i << " of " << reports.size() << ": " << reports[i];
    }
    for (std::size_t i = 1; i < reports.size(); ++i) {
        ASSERT_LE(reports[i - 1], reports[i]) << "report " << i << " of " << reports.size();
    }
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](double s) { return s > 0 && s < 0.5; }))
        << "the first reading is reported";
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](double s) { return s > 0.5 && s < 1; }))
        << "the second reading is reported";
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgressAcrossParts, ::testing::ValuesIn(reportingRuns()),
                         [](const auto& info) { return info.param.name; });
