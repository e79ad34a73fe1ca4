/*
 * Forwards each call straight to the engine facade, keeping no copy of its answers.
 */
#include "lyrics/player_control.h"

#include "cadenzo/map.h"

namespace cadenzo::lyrics {

int32_t EnginePlayerControl::state() { return mapGetState(engine_); }
int32_t EnginePlayerControl::positionMs() { return mapGetPosition(engine_); }
int32_t EnginePlayerControl::durationMs() { return mapGetDuration(engine_); }
// Any nonzero result, even a negative one, becomes true.
bool EnginePlayerControl::seekMs(int32_t ms) { return mapSeek(engine_, ms) != 0; }

}  // namespace cadenzo::lyrics
