#pragma once
// What the Sort command needs of the page: its message boxes and progress window, shown by the
// page's main thread while the worker waits for the answer; the chosen file and the stored output;
// the end of the program; and the encoding an unmarked file is read in.

#include "progress_design.h"
#include "sort_command.h"

#include <filesystem>
#include <string>

namespace page {

class PageSortServices final : public sorting::SortServices {
public:
    PageSortServices(std::string fileName, sorting::TextEncoding encoding);
    ~PageSortServices() override;

    int messageBox(const std::string& text, int style) override;
    void endProgram() override;
    const sorting::TextEncoding& textEncoding() const override { return encoding_; }
    bool progress(double share) override;
    std::unique_ptr<sorting::InputFile> newInputFile() override;
    std::unique_ptr<sorting::OutputFile> newOutputFile() override;

private:
    std::string fileName_;
    sorting::TextEncoding encoding_;
    std::filesystem::path engineOutput_;  // the sorted file's name as the engine says it
    std::filesystem::path savedOutput_;   // and as the browser saves it
    progress_design::Schedule schedule_;
    bool progressShown_ = false;
};

}  // namespace page
