// The sort tells how far it has come, and stops, leaving every file as it was, when the user
// cancels in the progress window.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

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
    const auto input = folder.write("glossary.txt", glossaryOfLines(20000));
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

