// The core libraries see the engine, the skin format and each other.
#include "cadenzo/map.h"
#include "engine/player_engine.h"
#include "lyrics/lyrics_timeline.h"
#include "playlist/playlist_model.h"
#include "settings/settings.h"
#include "skinfile/skin_format.h"
