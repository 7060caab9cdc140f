/*
 * Passes the sort's requests on to the page and hands out the page's input and output files. The
 * progress display is the one thing tracked here, so that it is closed again however the sort
 * ends.
 */
#include "page_sort_services.h"

#include "page_calls.h"
#include "page_files.h"

namespace page {

PageSortServices::~PageSortServices() {
    // A sort that stops before its share reaches 1 leaves the display open until here.
    if (progressShown_) page_progress_close();
}

int PageSortServices::messageBox(const std::string& text, int style) { return page_message_box(text.c_str(), style); }

void PageSortServices::endProgram() { page_end_program(); }

bool PageSortServices::progress(double share) {
    // The schedule decides only the opening; once shown, each call reports its step, 500 for a
    // share of 0.5.
    if (!progressShown_ && !schedule_.opensAt(share)) return true;
    progressShown_ = true;
    const bool carryOn = page_progress(progress_design::text(fileName_).c_str(), progress_design::barStep(share)) != 0;
    if (progress_design::Schedule::closesAt(share)) {
        page_progress_close();
        // Keeps the destructor from closing it a second time.
        progressShown_ = false;
    }
    return carryOn;
}

std::unique_ptr<sorting::InputFile> PageSortServices::newInputFile() { return newChosenInputFile(); }
std::unique_ptr<sorting::OutputFile> PageSortServices::newOutputFile() { return newStoredOutputFile(); }

}  // namespace page
