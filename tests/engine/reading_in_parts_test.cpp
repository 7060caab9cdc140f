// Several threads read the file side by side, each its own part; the user sees what one reading
// from the start to the end would show: the questions in file order, and the same sorted file.

#include "literal_model.h"
#include "sort_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace testing_support;
using sorting::kAnswerCancel;
using sorting::kAnswerOk;

namespace {

// A short glossary read as four parts, each in several blocks, and written in many small rounds.
sorting::SortOptions inFourParts() {
    sorting::SortOptions options;
    options.threads = 4;
    options.partSizeAtLeast = 1;
    options.readBlockSize = 16;
    options.roundSize = 64;
    return options;
}

// Lines of several source lengths, with a line without a TAB in every part.
GlossaryWithQuestions glossaryWithQuestionsEverywhere() { return glossaryWithQuestions(40, 10, 7, true); }

struct AnswerCase {
    const char* name;
    std::size_t okBeforeCancel;  // Cancel at the question after these; all OK when past the last
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class QuestionsInParts : public ::testing::TestWithParam<AnswerCase> {};

}  // namespace

TEST_P(QuestionsInParts, ComeInFileOrderAndCancelAnyOfThemStopsAll) {
    const GlossaryWithQuestions glossary = glossaryWithQuestionsEverywhere();
    ASSERT_EQ(glossary.withoutTab.size(), 4u);
    std::vector<int> answers(GetParam().okBeforeCancel, kAnswerOk);
    answers.push_back(kAnswerCancel);
    const ModelRun model = modelSort(glossary.bytes, ModelEncoding::Utf8, answers);
    const std::size_t asked = std::min(GetParam().okBeforeCancel + 1, glossary.withoutTab.size());
    const std::vector<std::string> questions(glossary.withoutTab.begin(), glossary.withoutTab.begin() + asked);
    expectSortShows(glossary.bytes, sorting::TextEncoding::utf8(), answers, questions,
                    model.stopped ? std::nullopt : std::optional<std::string>(model.output), inFourParts());
}

INSTANTIATE_TEST_SUITE_P(FourParts, QuestionsInParts,
                         ::testing::Values(AnswerCase{"CancelInTheFirstPart", 0}, AnswerCase{"CancelInTheThirdPart", 2},
                                           AnswerCase{"CancelInTheLastPart", 3}, AnswerCase{"OkToAll", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadingInParts, ALaterPartWithMoreQuestionsThanMayWaitWaitsItsTurn) {
    // Thousands of lines without a TAB in each half: the second part holds more questions than it
    // may queue while the first part's are being asked (2,048; here about 2,450), and must wait,
    // not lose or reorder them.
    std::string input;
    std::vector<std::string> questions;
    for (int i = 0; i < 5000; ++i) {
        questions.push_back("line " + std::to_string(i));
        input += questions.back() + "\r\n";
    }
    input += "ab\tlast\r\n";
    sorting::SortOptions options;
    options.threads = 2;
    options.partSizeAtLeast = 1;
    std::string output = "ab\tlast\r\n";
    for (const auto& line : questions) output += line + "\r\n";
    expectSortShows(input, sorting::TextEncoding::utf8(), {}, questions, output, options);
}
