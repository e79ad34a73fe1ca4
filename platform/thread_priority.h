// Thread priority levels of the original platform, mapped to per-thread nice values.
#pragma once

namespace cadenzo::platform {

// Levels 0 (time critical, highest) to 7 (idle); 3 is normal.
enum ThreadPriority : int {
  kPriorityTimeCritical = 0,
  kPriorityHighest = 1,
  kPriorityAboveNormal = 2,
  kPriorityNormal = 3,
  kPriorityBelowNormal = 4,
  kPriorityLowest = 5,
  kPriorityAboveIdle = 6,
  kPriorityIdle = 7,
};

// Best effort on the calling thread: a refused raise is ignored. A lowering
// that the process could not undo later (no right to raise back to normal) is
// skipped too, so a thread never stays stuck below normal for the rest of a run.
void setCurrentThreadPriority(int level);

// Nice value a level maps to; level out of range counts as normal.
int niceForPriority(int level);

}  // namespace cadenzo::platform
