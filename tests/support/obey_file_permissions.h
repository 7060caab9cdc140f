#pragma once
// Root may read and write anything; tests of refused access drop that privilege while they run.
// POSIX only; where the system has no capabilities to drop (a wasm build), only a user other than
// root obeys the permissions.

#include <unistd.h>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace testing_support {

#ifdef __linux__
class ObeyFilePermissions {
public:
    ObeyFilePermissions() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~ObeyFilePermissions() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    bool effective() const { return ::geteuid() != 0 || dropped_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
#else
class ObeyFilePermissions {
public:
    bool effective() const { return ::geteuid() != 0; }
};
#endif

}  // namespace testing_support
