// The settings object: every persistent option of the player, loaded once
// from the registry store at start and saved once at exit.
//
// Fields are named after their registry values and hold the table defaults
// until load. Engine values (effects, equalizer, bass boost, output and
// streaming options) are pushed into the engine while loading; at save the
// effect, equalizer and bass boost values are read back from it, while the
// output and streaming fields are written as the object holds them (the
// engine may have refused them). User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "cadenzo/map.h"
#include "commands/player_modes.h"
#include "platform/registry.h"
#include "settings/bookmark_slots.h"
#include "settings/key_mapping.h"
#include "settings/lyrics_font.h"
#include "settings/system_time.h"

namespace cadenzo::settings {

// The phone's logical screen, which the default window position is centred on.
inline constexpr int32_t kDefaultScreenWidth = 176;
inline constexpr int32_t kDefaultScreenHeight = 220;

class Settings {
 public:
  // The engine is not owned and must outlive the object; null: nothing is
  // pushed or read back, and the output and streaming fields keep the table
  // defaults.
  explicit Settings(PlayerEngine* engine = nullptr, int32_t screenWidth = kDefaultScreenWidth,
                    int32_t screenHeight = kDefaultScreenHeight);
  Settings(const Settings&) = default;
  Settings& operator=(const Settings&) = default;
  virtual ~Settings() = default;

  // Writes every value, the bookmarks and the key map into the store, then
  // saves the store's file once; false when that write failed.
  virtual bool save(platform::RegistryStore& store);
  // Resets every field to its default, then reads what the store holds in
  // memory (the caller loads the file; RegistryStore::user() does so on first
  // use). Values that are missing, of another type, or outside the range
  // their meaning gives keep the default. Pushes the engine values.
  virtual void load(const platform::RegistryStore& store);

  // Pushes effects, equalizer, bass boost, the peak meter switch ("DrawPeek"),
  // output and streaming options; true when the engine took both option
  // records. A refused record leaves the engine's previous one and these
  // fields unchanged.
  bool applyToEngine(PlayerEngine* engine) const;
  // Reads effects, equalizer, bass boost, output and streaming options back.
  void readFromEngine(PlayerEngine* engine);

  OutputOptions outputOptions() const;
  // The proxy and user agent are cut, at a character boundary, to the
  // record's text size.
  StreamingOptions streamingOptions() const;
  void setOutputOptions(const OutputOptions& options);
  void setStreamingOptions(const StreamingOptions& options);

  // Effects (engine).
  int32_t surroundEnable = 0;
  int32_t surroundRate = 25;   // width 0..100
  int32_t chorus3DEnable = 0;  // "3DChorusEnable"
  int32_t chorus3DRate = 2;    // "3DChorusRate", depth 0..100
  int32_t reverbEnable = 0;
  int32_t reverbRate = 20;    // percent 0..100
  int32_t reverbDelay = 100;  // ms 0..MAP_EFFECT_DELAY_MAX_MS
  int32_t echoEnable = 0;
  int32_t echoRate = 20;    // percent 0..100
  int32_t echoDelay = 100;  // ms 0..MAP_EFFECT_DELAY_MAX_MS

  // Equalizer and bass boost (engine). Level codes 0..64, 31 = 0 dB.
  int32_t eqEnable = 0;
  int32_t preamp = 31;
  int32_t eqBank[MAP_EQ_BANDS] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31};  // "EqBank1".."EqBank10"
  int32_t bassBoost = 0;                                                    // 0..20

  // Window, playlist and behaviour.
  int32_t windowTopMost = 0;               // "Window Top Most"; kept, not used
  int32_t windowLeft = 0;                  // "Window Left"; default (screen width - 238) / 2
  int32_t windowTop = 0;                   // "Window Top"; default (screen height - 80) / 2
  int32_t repeat = commands::kRepeatNone;  // commands::RepeatMode
  int32_t shuffle = 0;
  int32_t drawPeek = 1;
  int32_t timeReverse = 0;
  int32_t saveDefPlayList = 1;
  int32_t addExisting = 0;
  int32_t resume = 0;
  int32_t resumeTrack = -1;  // playlist index, -1 none
  int32_t resumeTime = 0;    // ms
  int32_t playOnStart = 0;
  int32_t trayIcon = 0;  // always 0 after load
  int32_t searchSubFolders = 0;
  int32_t scrollTitle = 0;
  int32_t sleepMinutes = 30;
  int32_t sleepPowerOff = 1;

  // Output options (mirrored from the engine at load).
  int32_t outputPriority = 2;     // playback thread priority; not stored
  int32_t outputBufferLen = 500;  // ms
  int32_t outputPrebuffer = 10;   // percent 0..100
  int32_t outputFade = 0;
  int32_t scanCompletely = 0;
  int32_t suppressZeroSamples = 0;
  int32_t alwaysOpenDev = 0;

  std::string lastDir;
  std::string skinFile;

  // Streaming options (mirrored from the engine at load), in 2048-byte blocks.
  int32_t streamingBuffer = 32;
  int32_t streamingPreBuffer = 16;  // at most streamingBuffer after load
  int32_t streamingUseProxy = 0;
  std::string streamingProxy;                  // "host:port"
  std::string streamingUserAgent = "Unknown";  // not stored

  int32_t useFolder = 0;
  std::string lyricsFolder;
  int32_t lyricsEncode = 0;  // code page, 0 the default one
  int32_t lyricsAlign = 1;   // 0 left, 1 centre, 2 right
  LyricsFont lyricsFont;     // kept, not used

  BookmarkSlots bookmarks;

  // Key map and the display and timer values stored with it.
  KeyMap keyMap = defaultKeyMap();
  int32_t releaseKeyMap = kDefaultReleaseKeyMap;
  int32_t dispAutoOff = 0;  // seconds, 0 never
  int32_t dispAutoOn = 0;
  int32_t dispEnableBattery = 0;
  int32_t alwaysTurnOnBackLight = 1;
  int32_t showMode = commands::kShowPlaylist;
  int32_t sentenceMode = commands::kMultiSentence;
  std::string presetName;
  int32_t isStartPlayTimer = 0;
  SystemTime startPlayTimer;  // only hour, minute and second count

 private:
  void resetToDefaults();
  void loadBase(const platform::RegistryStore& store);
  void loadExtended(const platform::RegistryStore& store);
  void saveBase(platform::RegistryStore& store);
  void saveExtended(platform::RegistryStore& store);
  void readEffectsFromEngine(PlayerEngine* engine);
  void readOptionsFromEngine(PlayerEngine* engine);

  PlayerEngine* engine_;  // not owned
  int32_t screenWidth_;
  int32_t screenHeight_;
};

}  // namespace cadenzo::settings
