// The processors this process may run on, from its affinity mask: `taskset -c 0` means one,
// however many the machine has.
#include "threads/thread_team.h"

#include <algorithm>
#include <sched.h>

namespace sorting {

unsigned allowedProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace sorting
