#pragma once
// Every text the Sort command shows, in UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace sorting::messages {

// A name or a line as a message shows it: set apart from the direction of the sentence around it
// (first-strong isolates, each paragraph of it on its own), so that no character in it, a
// right-to-left override say, can turn the sentence.
std::string isolated(std::string_view utf8);
// The name as UTF-8, set apart as above.
std::string displayName(const std::filesystem::path& name);

std::string chooseFileFirst();
std::string inputDoesNotExist(const std::filesystem::path& input);
// The line goes in as given, so it must already be UTF-8 and cut to a length fit to show.
std::string noTabQuestion(std::string_view lineForDisplay);
std::string sortedAndSaved(const std::filesystem::path& output);

std::string inputCannotBeOpened(const std::filesystem::path& input, std::string_view reason);
std::string inputIsFolder(const std::filesystem::path& input);
std::string inputIsNotARegularFile(const std::filesystem::path& input);
std::string inputCannotBeRead(const std::filesystem::path& input, std::string_view reason);
std::string utf32NotSupported(const std::filesystem::path& input);
std::string inputChanged(const std::filesystem::path& input);
std::string outputIsFolder(const std::filesystem::path& output);
std::string outputIsTheInput(const std::filesystem::path& output);
std::string outputIsNotARegularFile(const std::filesystem::path& output);
std::string outputIsReadOnly(const std::filesystem::path& output);
std::string outputDamaged(const std::filesystem::path& output, std::string_view reason);
std::string outputCannotBeCreated(const std::filesystem::path& output, std::string_view reason);
std::string outputCannotBeWritten(const std::filesystem::path& output, std::string_view reason);
std::string notEnoughMemory(const std::filesystem::path& input);

}  // namespace sorting::messages
