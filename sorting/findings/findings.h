#pragma once
// What the first reading finds of the file, and the second reading needs: the bytes of every tab
// position, and where the long lines are. The first reading fills it; the second takes it.

#include "findings/long_line.h"
#include "findings/tab_position_counts.h"

#include <deque>

namespace sorting {

struct Findings {
    TabPositionCounts counts;
    std::deque<LongLine> longLines;  // in file order
};

}  // namespace sorting
