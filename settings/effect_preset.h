// Effect preset files ("*.EQF"): INI text that sets the equalizer, the four
// time-domain effects and the bass boost in one step. The player only reads
// them; values go to the engine unchecked, its effects apply their own limits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cadenzo/map.h"

namespace cadenzo::settings {

inline constexpr const char* kPresetExtension = ".EQF";
inline constexpr int32_t kPresetVersion = 100;

// What a preset file holds; a missing key stays empty and leaves the engine's
// current value.
struct EffectPreset {
  struct Effect {
    std::optional<int32_t> enable;
    std::optional<int32_t> delay;  // ms; reverb and echo only
    std::optional<int32_t> rate;
  };
  std::optional<int32_t> equalizerEnable;
  std::optional<int32_t> preamp;
  std::array<std::optional<int32_t>, MAP_EQ_BANDS> bands;  // "0" is the 60 Hz band
  Effect surround;
  Effect chorus;
  Effect reverb;
  Effect echo;
  std::optional<int32_t> bassBoost;  // level 0..20
};

// nullopt when the file cannot be read or its "Version" is not 100.
std::optional<EffectPreset> readPreset(const std::string& path);

// Merges the preset into the engine's current settings: equalizer, then
// surround, 3D chorus, reverb and echo, then the bass boost. User interface
// thread.
void applyPreset(const EffectPreset& preset, PlayerEngine* engine);
// Reads and applies a file; false (engine untouched) when readPreset refuses it.
bool applyPreset(const std::string& path, PlayerEngine* engine);

// The user's "Presets" folder, created when missing; nullopt when it cannot
// be created.
std::optional<std::string> presetFolder();

}  // namespace cadenzo::settings
