// Finding the current lyric line for a play position. Both lookups write the
// store's window; user interface thread only, like the store.
#pragma once

#include "lyrics/lyrics_store.h"

namespace cadenzo::lyrics {

// Index of the current timing: the one before the first timing, from the
// second on, whose time is greater than the position; so the first line is
// current from the start of the track, and a position equal to a timing's
// time selects that timing. -1 when not loaded, when only the end marker is
// left, or when no timing is greater (a NaN position).
int findCurrentTiming(const LyricsStore& store, double positionSeconds);

// Sets slot 0 to the current timing's line and time. False (window untouched)
// when there is no current timing.
bool findCurrentLine(LyricsStore& store, double positionSeconds);

// The window of a timing: slot 0 its line, slots 1..5 the lines of the
// timings after it, stopping before the end marker. Empty for an index
// outside the timings or a line that is not there.
LyricWindow windowAt(const LyricsStore& store, int timing);

// As findCurrentLine, then empties slots 1..5 and fills them with the lines of
// the timings after the current one, stopping before the end marker.
bool findLineWindow(LyricsStore& store, double positionSeconds);

}  // namespace cadenzo::lyrics
