/*
 * Follows one long line through start and then add for each piece in order, keeping counts and a
 * few boundaries instead of bytes.
 */
#include "first_reading/pieced_line.h"

namespace sorting {

void PiecedLine::start() {
    counter_.finish();
    length_ = 0;
    tabPosition_ = 0;
    boundaries_.assign(1, 0);
}

void PiecedLine::add(std::string_view piece) {
    if (tabPosition_ == 0) {
        const std::size_t tab = findControl(piece, '\t', encoding_);
        counter_.add(piece.substr(0, tab));
        if (tab != std::string_view::npos) tabPosition_ = counter_.finish() + 1;
    }
    length_ += piece.size();
    if (tabPosition_ != 0 || piece.empty()) return;
    // With boundaries 0, 100, 200 and shownEnd_ 50, length 200 drops 0 and keeps 100.
    boundaries_.push_back(length_ - counter_.pending());
    while (boundaries_.size() > 1 && boundaries_[1] + shownEnd_ <= length_) boundaries_.pop_front();
}

std::uint64_t PiecedLine::characters() { return counter_.finish(); }

}  // namespace sorting
