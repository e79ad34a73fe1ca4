// Effect preset files for the equalizer page's tests: every value a preset
// can set, written as the player's presets are.
#pragma once

#include <fstream>
#include <string>

#include "cadenzo/map.h"

namespace cadenzo::test {

struct PresetValues {
  EqualizerSettings equalizer;
  EffectParams surround;  // delay unused
  EffectParams chorus;    // delay unused
  EffectParams reverb;
  EffectParams echo;
  int32_t bassBoost;
};

// Changes the equalizer, all four effects and the bass boost away from the
// engine's defaults.
inline PresetValues hallPreset() {
  return {{1, 36, {20, 23, 26, 29, 31, 33, 36, 40, 44, 50}}, {1, 0, 40}, {1, 0, 20}, {1, 150, 30}, {1, 75, 24}, 12};
}

// folder/name.EQF; returns its path.
inline std::string writePresetFile(const std::string& folder, const std::string& name, const PresetValues& v) {
  const std::string path = folder + "/" + name + ".EQF";
  std::ofstream out(path);
  out << "[Cadenzo]\r\nVersion=100\r\n[Cadenzo Equalizer]\r\nEnable=" << v.equalizer.enable
      << "\r\nPreamp=" << v.equalizer.preamp << "\r\n";
  for (int band = 0; band < MAP_EQ_BANDS; ++band) out << band << "=" << v.equalizer.bands[band] << "\r\n";
  const auto effect = [&out](const char* section, const EffectParams& p, bool hasDelay) {
    out << "[" << section << "]\r\nEnable=" << p.enable << "\r\nRate=" << p.rate << "\r\n";
    if (hasDelay) out << "Delay=" << p.delay << "\r\n";
  };
  effect("Cadenzo Surround", v.surround, false);
  effect("Cadenzo 3D Chorus", v.chorus, false);
  effect("Cadenzo Reverb", v.reverb, true);
  effect("Cadenzo Echo", v.echo, true);
  out << "[Cadenzo BassBoost]\r\nRate=" << v.bassBoost << "\r\n";
  return path;
}

}  // namespace cadenzo::test
