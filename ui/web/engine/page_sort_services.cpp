/*
 * Carries a running sort's requests to the page's calls and hands the answers back. The
 * constructor settles both names of the sorted file, because messageBox later looks for the one
 * and shows the other. progress keeps in progressShown_ whether the window is open, and the
 * destructor reads it to close a window that a sort left behind.
 */
#include "page_sort_services.h"

#include "download_name.h"
#include "messages.h"
#include "page_calls.h"
#include "page_files.h"

namespace page {

PageSortServices::~PageSortServices() {
    if (progressShown_) page_progress_close();
}

PageSortServices::PageSortServices(std::string fileName, sorting::TextEncoding encoding)
    : fileName_(std::move(fileName)), encoding_(std::move(encoding)) {
    // Built through a u8string so that the path reads the name's bytes as UTF-8.
    engineOutput_ = sorting::outputNameFor(std::u8string(fileName_.begin(), fileName_.end()));
    const std::u8string output = engineOutput_.u8string();
    const std::string saved = downloadName(std::string(output.begin(), output.end()));
    savedOutput_ = std::u8string(saved.begin(), saved.end());
}

int PageSortServices::messageBox(const std::string& text, int style) {
    // The browser saves the download under its own name for it, which the closing message names.
    const std::string shown = text == sorting::messages::sortedAndSaved(engineOutput_)
                                  ? sorting::messages::sortedAndSaved(savedOutput_)
                                  : text;
    return page_message_box(shown.data(), static_cast<int>(shown.size()), style);
}

void PageSortServices::endProgram() { page_end_program(); }

bool PageSortServices::progress(double share) {
    // Before the window is open, a share the schedule does not open at means carry on, without a
    // call to the page.
    if (!progressShown_ && !schedule_.opensAt(share)) return true;
    progressShown_ = true;
    const bool carryOn = page_progress(progress_design::text(fileName_).c_str(), progress_design::barStep(share)) != 0;
    // The closing share is still drawn, and its answer still returned; clearing the flag keeps the
    // destructor from closing the window again.
    if (progress_design::Schedule::closesAt(share)) {
        page_progress_close();
        progressShown_ = false;
    }
    return carryOn;
}

std::unique_ptr<sorting::InputFile> PageSortServices::newInputFile() { return newChosenInputFile(); }
std::unique_ptr<sorting::OutputFile> PageSortServices::newOutputFile() { return newSortedOutputFile(); }

}  // namespace page
