// "Every effect on" for the engine benchmarks: each effect, the bass boost and
// the equalizer at settings that make them work on every sample.
#pragma once

#include "cadenzo/map.h"

namespace cadenzo::bench {

inline void enableAllEffects(PlayerEngine* engine) {
  const EffectParams reverb{1, 100, 20}, echo{1, 100, 20}, surround{1, 0, 25}, chorus{1, 0, 50};
  mapSetEffect(engine, MAP_EFFECT_REVERB, &reverb);
  mapSetEffect(engine, MAP_EFFECT_ECHO, &echo);
  mapSetEffect(engine, MAP_EFFECT_SURROUND, &surround);
  mapSetEffect(engine, MAP_EFFECT_CHORUS, &chorus);
  mapSetBassBoost(engine, 10);
  EqualizerSettings eq{1, 25, {31, 31, 31, 31, 31, 31, 31, 31, 31, 31}};
  mapSetEqualizer(engine, &eq);
}

}  // namespace cadenzo::bench
