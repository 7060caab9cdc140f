/*
 * Runs one sort in a temporary folder and holds its outcome, messages, files and count of endings
 * against the caller's expectations; the expected messages are gathered on the way and compared as
 * one list at the end.
 */
#include "sort_table.h"

#include <gtest/gtest.h>

namespace testing_support {

void expectSortShows(std::string_view input, const sorting::TextEncoding& system, const std::vector<int>& answers,
                     const std::vector<std::string>& questions, const std::optional<std::string>& output,
                     const sorting::SortOptions& options, const std::optional<std::string>& oldOutput) {
    const TemporaryFolder folder;
    const auto inputName = folder.write("glossary.txt", input);
    const auto outputName = folder.path() / "glossary_sorted.txt";
    if (oldOutput) writeBytes(outputName, *oldOutput);
    ScriptedServices services(system, answers);

    const auto outcome = sorting::runSortCommand(inputName, services, options);

    std::vector<ShownMessage> expected;
    for (const auto& line : questions) expected.push_back({sorting::kOkCancelQuestion, noTabQuestion(line)});
    // An empty string here still means a saved file, of no bytes; only an empty optional means a
    // stop.
    if (output) {
        expected.push_back({sorting::kOkOnly, shownName(outputName) + " was successfully sorted and saved."});
        EXPECT_EQ(outcome, sorting::SortOutcome::Sorted);
        EXPECT_EQ(printable(readBytes(outputName)), printable(*output));
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
        EXPECT_EQ(services.endings, 1);
    } else {
        EXPECT_EQ(outcome, sorting::SortOutcome::Stopped);
        if (oldOutput) {
            EXPECT_EQ(printable(readBytes(outputName)), printable(*oldOutput));
            EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
        } else {
            EXPECT_EQ(folder.entries(), std::vector<std::string>{"glossary.txt"});
        }
        EXPECT_EQ(services.endings, 0);
    }
    // Compared whole, so an extra, missing or reordered message fails: two questions with an
    // output make three messages, two questions with a stop exactly two.
    EXPECT_EQ(services.shown, expected);
    // Comparing inside EXPECT_TRUE keeps the bytes of a large input out of the failure text, where
    // EXPECT_EQ would print both sides.
    EXPECT_TRUE(readBytes(inputName) == input) << "the input changed";
}

}  // namespace testing_support
