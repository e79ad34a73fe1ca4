// Threads of this process, for "no thread is left behind" checks.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <thread>

namespace cadenzo::test {

// Entries of /proc/self/task. The first thread a process starts may bring
// helpers of its own (ThreadSanitizer starts one), so one thread is started
// and joined first to have them all counted from the beginning.
inline size_t threadCount() {
  static const bool warmedUp = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)warmedUp;
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

}  // namespace cadenzo::test
