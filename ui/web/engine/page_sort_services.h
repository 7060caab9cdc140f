#pragma once
// What the Sort command needs of the page: its message boxes and progress window, shown by the
// page's main thread while the worker waits for the answer; the chosen file and the stored output;
// the end of the program; and the encoding an unmarked file is read in.

#include "progress_design.h"
#include "sort_command.h"

#include <string>

namespace page {

class PageSortServices final : public sorting::SortServices {
public:
    PageSortServices(std::string fileName, sorting::TextEncoding encoding)
        : fileName_(std::move(fileName)), encoding_(std::move(encoding)) {}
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
    progress_design::Schedule schedule_;
    bool progressShown_ = false;
};

}  // namespace page
