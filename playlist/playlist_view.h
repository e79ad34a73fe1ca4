// What the playlist model tells the window, and what it asks of it. The Qt
// main window implements both; every call comes on the user-interface thread.
// The defaults do nothing, so a test overrides only what it observes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cadenzo::playlist {

struct RowState {
  bool selected = false;
  bool focused = false;
};

struct SortedRow {
  std::string text;
  RowState state;
};

// A list view that mirrors the entries row for row follows these.
class PlaylistListener {
 public:
  virtual ~PlaylistListener() = default;
  // A row with this text was added at the end; row is its index.
  virtual void rowAppended(int32_t /*row*/, const std::string& /*text*/) {}
  // Rows a and a + 1 traded places, with their texts and selection states.
  virtual void rowsSwapped(int32_t /*a*/, int32_t /*b*/) {}
  virtual void rowRemoved(int32_t /*row*/) {}
  virtual void rowsCleared() {}
  // After a sort every row, in the new order, with its text and its saved
  // selection state; the view scrolls the last focused row into view.
  virtual void rowsReordered(const std::vector<SortedRow>& /*rows*/) {}
  virtual void rowTextChanged(int32_t /*row*/, const std::string& /*text*/) {}
  // An open made this row current, whether or not the open succeeded (the
  // playlist window marks it).
  virtual void currentRowChanged(int32_t /*row*/) {}
  // The current row's entry opened: clear the information lines, select the
  // row and scroll it into view.
  virtual void currentRowOpened(int32_t /*row*/) {}
};

// What the model needs from the window.
class PlaylistHost {
 public:
  virtual ~PlaylistHost() = default;
  // Lyrics of an audio file (the lyrics store's loader).
  virtual void loadLyrics(const std::string& /*audioPath*/) {}
  virtual bool lyricsLoaded() const { return false; }
  virtual void dropLyrics() {}
  // Before a play starts: clear the A-B repeat marks.
  virtual void clearAbMarks() {}
  // After the player was stopped: remove every WM_MAP_STATE still queued, so
  // a stop or track change the user asked for never reaches the end-of-track
  // rule; also ends the buffering-progress timer. A window that queues the
  // engine's messages must implement this.
  virtual void discardStateMessages() {}
  virtual void refreshView() {}
  virtual void hideVolumeIndication() {}
  // An entry could not be opened; the player holds the reason (mapGetLastError).
  virtual void openFailed() {}
  // Repeat or shuffle changed: redraw the play-option indication.
  virtual void playOptionsChanged() {}
  // The main list's selection state of a row, kept across a sort.
  virtual RowState rowState(int32_t /*row*/) const { return {}; }
};

}  // namespace cadenzo::playlist
