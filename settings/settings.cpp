/*
 * Moves the player's options between the registry store, the fields of Settings and the engine.
 * Tables that pair a value name with a field pointer drive both reading and writing, so one entry
 * covers both directions. Loading starts from defaults, lays engine options and then stored values
 * over them, and pushes the result to the engine before the extended part is read. Saving first
 * refreshes the effect fields from the engine, fills the store in two parts and writes its file
 * once at the end.
 */
#include "settings/settings.h"

#include <limits>
#include <vector>

#include "settings/registry_keys.h"

namespace cadenzo::settings {
namespace {

using platform::RegistryStore;

// The values a value's meaning allows; a stored value outside them is
// treated as missing.
struct Range {
  // The full int32_t span is the default, so kAny accepts whatever a DWORD can hold.
  int32_t min = std::numeric_limits<int32_t>::min();
  int32_t max = std::numeric_limits<int32_t>::max();
};
constexpr Range kAny{};
constexpr Range kPercent{0, 100};
constexpr Range kEffectPercent{0, MAP_EFFECT_PERCENT_MAX};
constexpr Range kEffectDelayMs{0, MAP_EFFECT_DELAY_MAX_MS};
constexpr Range kLevelCode{0, MAP_EQ_LEVEL_MAX};
constexpr Range kBassLevel{0, MAP_BASS_BOOST_MAX};
constexpr Range kSleepMinutes{1, 999};

// field points into the Settings object the table was built from, so a table must not outlive that
// object or be used for a copy of it. The load and save steps build a new table each time. name is
// a std::string because the "EqBank" names are put together at run time.
struct DwordField {
  std::string name;
  int32_t* field;
  Range range;
};

struct TextField {
  const char* name;
  std::string* field;
};

// Main-key DWORD values of the base part, in the order the program keeps them.
std::vector<DwordField> baseDwords(Settings& s) {
  std::vector<DwordField> f = {
      {"SurroundEnable", &s.surroundEnable, kAny},
      {"SurroundRate", &s.surroundRate, kEffectPercent},
      {"3DChorusEnable", &s.chorus3DEnable, kAny},
      {"3DChorusRate", &s.chorus3DRate, kEffectPercent},
      {"ReverbEnable", &s.reverbEnable, kAny},
      {"ReverbRate", &s.reverbRate, kEffectPercent},
      {"ReverbDelay", &s.reverbDelay, kEffectDelayMs},
      {"EchoEnable", &s.echoEnable, kAny},
      {"EchoRate", &s.echoRate, kEffectPercent},
      {"EchoDelay", &s.echoDelay, kEffectDelayMs},
      {"EqEnable", &s.eqEnable, kAny},
      {"Preamp", &s.preamp, kLevelCode},
  };
  // The array counts from 0 and the value names from 1: eqBank[0] is stored as "EqBank1".
  for (int band = 0; band < MAP_EQ_BANDS; ++band)
    f.push_back({"EqBank" + std::to_string(band + 1), &s.eqBank[band], kLevelCode});
  // A second list is needed because the band entries made by the loop belong between "Preamp" and
  // "BassBoost".
  const std::vector<DwordField> rest = {
      {"BassBoost", &s.bassBoost, kBassLevel},
      {"Window Top Most", &s.windowTopMost, kAny},
      {"Window Left", &s.windowLeft, kAny},
      {"Window Top", &s.windowTop, kAny},
      {"Repeat", &s.repeat, kAny},
      {"Shuffle", &s.shuffle, kAny},
      {"DrawPeek", &s.drawPeek, kAny},
      {"TimeReverse", &s.timeReverse, kAny},
      {"SaveDefPlayList", &s.saveDefPlayList, kAny},
      {"AddExisting", &s.addExisting, kAny},
      {"Resume", &s.resume, kAny},
      {"ResumeTrack", &s.resumeTrack, kAny},
      {"ResumeTime", &s.resumeTime, kAny},
      {"PlayOnStart", &s.playOnStart, kAny},
      {"TrayIcon", &s.trayIcon, kAny},
      {"SearchSubFolders", &s.searchSubFolders, kAny},
      {"ScrollTitle", &s.scrollTitle, kAny},
      {"SleepMinutes", &s.sleepMinutes, kSleepMinutes},
      {"SleepPowerOff", &s.sleepPowerOff, kAny},
      {"OutputBufferLen", &s.outputBufferLen, kAny},
      {"OutputPrebuffer", &s.outputPrebuffer, kPercent},
      {"OutputFade", &s.outputFade, kAny},
      {"ScanCompletely", &s.scanCompletely, kAny},
      {"SuppressZeroSamples", &s.suppressZeroSamples, kAny},
      {"AlwaysOpenDev", &s.alwaysOpenDev, kAny},
      {"StreamingBuffer", &s.streamingBuffer, kAny},
      {"StreamingPreBuffer", &s.streamingPreBuffer, kAny},
      {"StreamingUseProxy", &s.streamingUseProxy, kAny},
      {"UseFolder", &s.useFolder, kAny},
      {"LyricsEncode", &s.lyricsEncode, kAny},
      {"LyricsAlign", &s.lyricsAlign, kAny},
  };
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

std::vector<TextField> baseTexts(Settings& s) {
  return {
      {"LastDir", &s.lastDir},
      {"SkinFile", &s.skinFile},
      {"StreamingProxy", &s.streamingProxy},
      {"LyricsFolder", &s.lyricsFolder},
  };
}

std::vector<DwordField> extendedDwords(Settings& s) {
  return {
      {"DispAutoOff", &s.dispAutoOff, kAny},
      {"DispAutoOn", &s.dispAutoOn, kAny},
      {"DispEnableBattery", &s.dispEnableBattery, kAny},
      {"AlwaysTurnOnBackLight", &s.alwaysTurnOnBackLight, kAny},
      {"ShowMode", &s.showMode, kAny},
      {"SentenceMode", &s.sentenceMode, kAny},
      {"IsStartPlayTimer", &s.isStartPlayTimer, kAny},
  };
}

// A missing or out-of-range value leaves the field as it was, so callers must put the fallback
// there first. A stored "SleepMinutes" of 0 is outside 1..999 and keeps 30. The DWORD is read as
// signed: 0xFFFFFFFF becomes -1, which is valid for "ResumeTrack" but fails a range starting at 0.
void readDwords(const RegistryStore& store, const std::vector<DwordField>& fields) {
  for (const auto& f : fields) {
    const auto stored = store.dword(kMainKey, f.name);
    if (!stored) continue;
    const auto v = static_cast<int32_t>(*stored);
    if (v >= f.range.min && v <= f.range.max) *f.field = v;
  }
}

// Writes the fields without a range check; a value set out of range in memory is stored, then
// ignored at the next load. Negative values keep their bits, so -1 is written as 0xFFFFFFFF.
void writeDwords(RegistryStore& store, const std::vector<DwordField>& fields) {
  for (const auto& f : fields) store.setDword(kMainKey, f.name, static_cast<uint32_t>(*f.field));
}

}  // namespace

// The window position is computed from the parameters, not from screenWidth_ and screenHeight_,
// because those members are declared later and are not yet set at that point. On the default 176 x
// 220 screen this gives left (176 - 238) / 2 = -31 and top (220 - 80) / 2 = 70.
Settings::Settings(PlayerEngine* engine, int32_t screenWidth, int32_t screenHeight)
    : windowLeft((screenWidth - 238) / 2),
      windowTop((screenHeight - 80) / 2),
      engine_(engine),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight) {}

// Assigning a fresh object resets fields that have no table entry too, such as the bookmarks and
// the key map. The engine pointer and screen size are passed on, so they survive and the window is
// centred for the same screen.
void Settings::resetToDefaults() { *this = Settings(engine_, screenWidth_, screenHeight_); }

void Settings::load(const RegistryStore& store) {
  // The readers skip missing values, so without this reset a second load would keep settings from
  // the first.
  resetToDefaults();
  loadBase(store);
  loadExtended(store);
}

// Every value is read even without a main key (first run), so the engine
// starts with the table's effect values rather than its own built-in ones.
void Settings::loadBase(const RegistryStore& store) {
  // Must come before readDwords: the engine's options serve as the fallback, and stored values
  // then replace them. In the reverse order they would overwrite what was stored.
  if (engine_ != nullptr) readOptionsFromEngine(engine_);
  readDwords(store, baseDwords(*this));
  for (const auto& t : baseTexts(*this)) {
    if (auto text = store.string(kMainKey, t.name)) *t.field = std::move(*text);
  }
  if (auto bytes = store.binary(kMainKey, "LyricsFont")) {
    // A record of the wrong length is dropped and the default font stays.
    if (auto font = LyricsFont::fromBytes(*bytes)) lyricsFont = *font;
  }
  // The network reader never prebuffers more than its pool; mirror that.
  if (streamingPreBuffer > streamingBuffer) streamingPreBuffer = streamingBuffer;
  // Runs once the fields are complete and the prebuffer is limited, so the engine gets final
  // values. The result is not checked; if the engine refuses an option record, the fields still
  // hold what was loaded.
  if (engine_ != nullptr) applyToEngine(engine_);
  loadBookmarks(store, bookmarks);
}

void Settings::loadExtended(const RegistryStore& store) {
  loadKeyMap(store, keyMap, releaseKeyMap);
  readDwords(store, extendedDwords(*this));
  if (auto text = store.string(kMainKey, "PresetName")) presetName = std::move(*text);
  if (auto bytes = store.binary(kMainKey, "StartPlayTimer")) {
    if (auto time = SystemTime::fromBytes(*bytes)) startPlayTimer = *time;
  }
  // Overrides what loadBase may have read from "TrayIcon", so it has to run after that step.
  trayIcon = 0;
}

bool Settings::save(RegistryStore& store) {
  saveBase(store);
  saveExtended(store);
  // Only the file write decides the result; the steps before it just fill the store.
  return store.save();
}

void Settings::saveBase(RegistryStore& store) {
  store.createKey(kMainKey);
  // The engine's effect, equalizer and bass boost values may have changed since load, so they are
  // copied into the fields before the table is written. Without an engine the fields are stored as
  // they stand.
  if (engine_ != nullptr) readEffectsFromEngine(engine_);
  writeDwords(store, baseDwords(*this));
  for (const auto& t : baseTexts(*this)) store.setString(kMainKey, t.name, *t.field);
  store.setBinary(kMainKey, "LyricsFont", lyricsFont.toBytes());
  saveBookmarks(store, bookmarks);
}

void Settings::saveExtended(RegistryStore& store) {
  saveKeyMap(store, keyMap, releaseKeyMap);
  writeDwords(store, extendedDwords(*this));
  store.setString(kMainKey, "PresetName", presetName);
  store.setBinary(kMainKey, "StartPlayTimer", startPlayTimer.toBytes());
}

}  // namespace cadenzo::settings
