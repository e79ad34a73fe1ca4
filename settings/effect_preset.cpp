/*
 * Reads a preset's INI text into a set of optional values and merges that set into the engine's
 * current sound settings. The path-taking applyPreset runs readPreset to its end before the first
 * engine call, so a refused file changes nothing. An empty optional carries "not in the file"
 * through to the merge, where the value just read from the engine takes its place. Equalizer and
 * effect records are therefore fetched, patched and set back whole.
 */
#include "settings/effect_preset.h"

#include <string_view>

#include "platform/paths.h"
#include "skinfile/ini_reader.h"

namespace cadenzo::settings {

namespace {

using skinfile::IniFile;

std::optional<int32_t> readInteger(const IniFile& file, std::string_view section, std::string_view key) {
  const auto value = skinfile::readIniValue(file, section, key);
  if (!value) return std::nullopt;
  return skinfile::parseIniInteger(*value);
}

// Without hasDelay the delay stays empty even if the section has a "Delay" key, so applyEffect
// keeps the engine's own delay for surround and chorus.
EffectPreset::Effect readEffect(const IniFile& file, std::string_view section, bool hasDelay) {
  EffectPreset::Effect effect;
  effect.enable = readInteger(file, section, "Enable");
  if (hasDelay) effect.delay = readInteger(file, section, "Delay");
  effect.rate = readInteger(file, section, "Rate");
  return effect;
}

void applyEffect(PlayerEngine* engine, int32_t number, const EffectPreset::Effect& effect) {
  EffectParams params{};
  // The current record is the base for the merge: a section holding only Rate=40 changes the rate,
  // while enable and delay go back as they were fetched.
  mapGetEffect(engine, number, &params);
  params.enable = effect.enable.value_or(params.enable);
  params.delay = effect.delay.value_or(params.delay);
  params.rate = effect.rate.value_or(params.rate);
  mapSetEffect(engine, number, &params);
}

}  // namespace

std::optional<EffectPreset> readPreset(const std::string& path) {
  IniFile file;
  // This compares an optional with an integer, so a missing "Version" is unequal to 100 and is
  // refused just like a different number.
  if (!file.open(path) || readInteger(file, "Cadenzo", "Version") != kPresetVersion) return std::nullopt;
  EffectPreset preset;
  constexpr std::string_view kEqualizer = "Cadenzo Equalizer";
  preset.equalizerEnable = readInteger(file, kEqualizer, "Enable");
  preset.preamp = readInteger(file, kEqualizer, "Preamp");
  // The band keys are plain decimal numbers counted from 0, unlike the registry names "EqBank1"
  // and up, which count from 1.
  for (int band = 0; band < MAP_EQ_BANDS; ++band)
    preset.bands[static_cast<size_t>(band)] = readInteger(file, kEqualizer, std::to_string(band));
  preset.surround = readEffect(file, "Cadenzo Surround", false);
  preset.chorus = readEffect(file, "Cadenzo 3D Chorus", false);
  preset.reverb = readEffect(file, "Cadenzo Reverb", true);
  preset.echo = readEffect(file, "Cadenzo Echo", true);
  preset.bassBoost = readInteger(file, "Cadenzo BassBoost", "Rate");
  return preset;
}

void applyPreset(const EffectPreset& preset, PlayerEngine* engine) {
  EqualizerSettings equalizer{};
  mapGetEqualizer(engine, &equalizer);
  equalizer.enable = preset.equalizerEnable.value_or(equalizer.enable);
  equalizer.preamp = preset.preamp.value_or(equalizer.preamp);
  for (size_t band = 0; band < MAP_EQ_BANDS; ++band)
    equalizer.bands[band] = preset.bands[band].value_or(equalizer.bands[band]);
  mapSetEqualizer(engine, &equalizer);

  applyEffect(engine, MAP_EFFECT_SURROUND, preset.surround);
  applyEffect(engine, MAP_EFFECT_CHORUS, preset.chorus);
  applyEffect(engine, MAP_EFFECT_REVERB, preset.reverb);
  applyEffect(engine, MAP_EFFECT_ECHO, preset.echo);

  // The argument of value_or is evaluated first, so the engine's level is fetched even when the
  // preset brings its own.
  mapSetBassBoost(engine, preset.bassBoost.value_or(mapGetBassBoost(engine)));
}

bool applyPreset(const std::string& path, PlayerEngine* engine) {
  const auto preset = readPreset(path);
  if (!preset) return false;
  applyPreset(*preset, engine);
  return true;
}

std::optional<std::string> presetFolder() {
  const std::string folder = platform::joinPath(platform::userFolder(), "Presets");
  if (!platform::makeFolders(folder)) return std::nullopt;
  return folder;
}

}  // namespace cadenzo::settings
