#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace cadenzo::platform {

int niceForPriority(int level) {
  static constexpr int kNice[8] = {-15, -10, -5, 0, 5, 10, 15, 19};
  if (level < 0 || level > 7) return 0;
  return kNice[level];
}

namespace {
// True when this process may lower a nice value back to 0 after raising it.
bool canReturnToNormal() {
  if (geteuid() == 0) return true;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return false;
  // RLIMIT_NICE holds 20 - lowest allowed nice.
  return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 20;
}
}  // namespace

void setCurrentThreadPriority(int level) {
  const int target = niceForPriority(level);
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (current == -1 && errno != 0) return;
  if (target == current) return;
  if (target > 0 && !canReturnToNormal()) return;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), target);
}

}  // namespace cadenzo::platform
