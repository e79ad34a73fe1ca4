// Files this thread cannot read, for tests of "exists but cannot be read".
// chmod 000 alone does not stop root (CI runs as root): while a scope lives
// the calling thread also gives up the capabilities that pass over file
// permissions. Linux keeps capabilities per thread, so other threads are not
// affected, and the permitted set is untouched, so they come back.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace cadenzo::test {

class FilePermissionsEnforced {
 public:
  FilePermissionsEnforced() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~FilePermissionsEnforced() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
  FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

  // Whether a mode-000 file now really cannot be read by this thread.
  bool enforced() const { return active_ || geteuid() != 0; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace cadenzo::test
