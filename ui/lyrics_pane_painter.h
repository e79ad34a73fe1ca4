// Painting of a lyrics pane: the lyric pane shows each line's lyric text, the
// comparison pane the comparison text of the same lines. The pane is composed
// at width × P (the content layout's pane height) from the store's window
// (slot 0 the current line, 1..5 the following ones). User-interface thread
// only, like the store.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "commands/player_modes.h"
#include "lyrics/lyrics_store.h"
#include "ui/text_drawing.h"

class QPainter;

namespace cadenzo::ui {

class Skin;

enum class PaneText { Lyric, Comparison };

inline constexpr const char* kNoLyricsMessage = "Can't find the correspondent lyric";  // while playing
inline constexpr const char* kWelcomeMessage = "Welcome To Cadenzo";                   // otherwise

struct LyricsPaneParams {
  QSize size;  // W − 11 × P
  PaneText text = PaneText::Lyric;
  int32_t sentenceMode =
      commands::kMultiSentence;  // "SentenceMode": 0 the current line only, otherwise up to six lines
  int32_t lyricsAlign = 1;       // "LyricsAlign": 0 left, 1 centre, 2 right
  bool playing = false;          // the player is playing (chooses the message while nothing is loaded)
  int32_t positionMs = 0;        // the play position
};

// One line of the pane as drawn: the window slot, where its wrapped text
// lies, and whether it is the current line in highlight colour.
struct PaneLine {
  int slot = 0;
  QRect rect;
  bool highlight = false;
};

// The pane's text of a window line: the lyric text, or the comparison text
// (empty when the line has none). Empty for an empty slot.
QString paneText(const lyrics::LyricLine* line, PaneText which);

// The lines a pane shows at a position: before the first line's time the
// song's first lines, none of them current; otherwise the window of the last
// lookup, or of the position when no lookup has been made (stopped after the
// lyrics were loaded).
struct PaneWindow {
  lyrics::LyricWindow window;
  bool firstIsCurrent = true;
};
PaneWindow paneWindow(const lyrics::LyricsStore& store, int32_t positionMs);

// Where the lines of the window are drawn. One-sentence mode: slot 0 in
// (0, 0, width, P). Otherwise slot 0 (highlighted when firstIsCurrent), then
// slots 1..5 while they hold a line, each below the previous one, x 2 to
// width − 4, as long as they fit whole above P; slot 0 is drawn even when it
// alone is taller. A line without text for this pane takes no room and is
// left out.
std::vector<PaneLine> layoutPaneLines(const lyrics::LyricWindow& window, const LyricsPaneParams& params,
                                      const QFont& font, bool firstIsCurrent = true);

// The word times of a line for this pane's text.
const std::vector<lyrics::WordTiming>& paneWords(const lyrics::LyricLine& line, PaneText which);

// The characters of the pane's text of a line shown at shownAtSeconds that
// have been reached at positionMs, as runs of that colour: the text before
// the first word time (sung from the line's own start) and every word whose
// time has come, each up to the next word time. None for a line without word
// times in this pane.
std::vector<ColorRun> reachedWordRuns(const lyrics::LyricLine& line, PaneText which, double shownAtSeconds,
                                      int32_t positionMs, const QColor& color);

// Paints the pane at (0, 0) through painter (with the window's zoom on it):
// "DispColor" everywhere, then the lines of paneWindow(), or, when the store is not loaded,
// the message for the player's state in "LyricsColor". A highlighted line
// with word times is drawn word by word: the words reached in
// "LyricsHighLightColor", the rest in "LyricsColor".
void paintLyricsPane(QPainter& painter, const lyrics::LyricsStore& store, const Skin& skin, const QFont& font,
                     const LyricsPaneParams& params);

}  // namespace cadenzo::ui
