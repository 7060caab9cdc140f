// The processors this process may run on, from its affinity mask.
#include "threads/thread_team.h"

#include <windows.h>

#include <algorithm>
#include <bit>

namespace sorting {

unsigned allowedProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace sorting
