// Decoders must not reach the engine's internals.
#include "engine/player_engine.h"
