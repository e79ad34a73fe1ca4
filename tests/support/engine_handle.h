// Owns a test's engine from mapCreate, so a failed ASSERT that leaves the test
// early still destroys it (and joins its threads).
#pragma once

#include <memory>

#include "cadenzo/map.h"

namespace cadenzo::test {

struct EngineDestroyer {
  void operator()(PlayerEngine* engine) const { mapDestroy(engine); }
};
using EngineHandle = std::unique_ptr<PlayerEngine, EngineDestroyer>;

inline EngineHandle createEngine() { return EngineHandle(mapCreate()); }

}  // namespace cadenzo::test
