// Everything the top zone of the main view shows, gathered by the main
// window before a paint; the painter reads nothing else.
#pragma once

#include <QString>
#include <cstdint>
#include "commands/player_modes.h"

namespace cadenzo::ui {

struct MainViewState {
  int32_t playState = 0;      // PlayState of the engine facade
  int32_t currentIndex = -1;  // open playlist entry, -1 none
  int32_t positionMs = 0;
  int32_t durationMs = 0;
  bool isStream = false;     // the open entry is an "http://" address
  bool timeReverse = false;  // "TimeReverse"
  // Repeat range (lyrics timeline): point A set, A and B set, markers in
  // pixels from the seek bar's left end.
  bool pointASet = false;
  bool repeatActive = false;
  int32_t markerA = 0;
  int32_t markerB = 0;
  int32_t repeat = commands::kRepeatNone;  // commands::RepeatMode
  bool shuffle = false;
  bool drawPeek = true;  // "DrawPeek"
  int32_t peakLeft = 0;  // percent, from WM_MAP_LEVELS
  int32_t peakRight = 0;
  // The open entry's stream information; 0 when unknown.
  int32_t bitrateKbps = 0;
  int32_t channels = 0;
  int32_t sampleRate = 0;
  QString title;              // display title of the open entry
  QString secondLine;         // stream title while the stream phase is Playing, else empty
  bool volumeShown = false;   // the title area shows the volume for 3 s
  int32_t volumePercent = 0;  // max(left, right) * 100 / 65535
  // Why the last open or run failed, shown in the title area for 3 s (the
  // volume display, when both are on, stands in front of it).
  bool failureShown = false;
  QString failureText;
  bool scrollTitle = false;  // "ScrollTitle"
};

}  // namespace cadenzo::ui
