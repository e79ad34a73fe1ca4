// The player window: owns the engine, the settings, the skin, the lyrics
// store and timeline and the playlist, and drives them from the engine's
// notifications, its timers, the soft-key menus and the mapped keys.
//
// Lifetime: the constructor makes the engine and the playlist; create() runs
// the creation steps (menus, children, settings, skin, notifications,
// timers, keys); start() opens the paths of the command line or the default
// playlist. Closing the window (close button, Quit, command 1) runs the
// shutdown steps once and saves everything; the object is deleted after the
// event loop. User-interface thread only; the engine reaches it only through
// posted events.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "lyrics/lyrics_store.h"
#include "lyrics/lyrics_timeline.h"
#include "lyrics/player_control.h"
#include "playlist/playlist_model.h"
#include "settings/settings.h"
#include "ui/device_volume.h"
#include "ui/main_view_painter.h"
#include "ui/main_view_state.h"
#include "ui/phone_window.h"
#include "ui/player_commands.h"
#include "ui/player_events.h"
#include "ui/precise_one_shot_timer.h"
#include "ui/skin.h"
#include "ui/soft_key_menus.h"

namespace cadenzo::ui {

class HotKeys;
class PlaylistListView;
class ZoomedCanvas;

// The filter of Open File and Add File, handed to the file browser as one text.
inline constexpr char kOpenFilesFilter[] =
    "MP3 Files (*.MP3)|*.mp3|RMP Files (*.RMP)|*.rmp|MP2 Files (*.mp2)|*.mp2|MPA Files (*.mpa)|*.mpa|"
    "Ogg Vorbis Files (*.ogg)|*.ogg|Wave Files (*.wav)|*.wav|Playlist Files (*.m3u;*.pls)|*.m3u;*.pls|"
    "All Files (*.*)|*.*||";
inline constexpr char kSavePlaylistFilter[] = "Playlist (*.m3u;*.pls)";

// Timer periods, ms.
inline constexpr int kLyricsTickMs = 333;     // the lyrics tick
inline constexpr int kVolumeShownMs = 3000;   // the volume display, one-shot
inline constexpr int kFailureShownMs = 3000;  // one-shot, like the volume display
inline constexpr int kVolumePollMs = 2000;    // the volume poll
inline constexpr int kStartingPollMs = 250;   // the second line while a stream starts

class MainWindow : public PhoneWindow,
                   public PlayerCommands,
                   public playlist::PlaylistHost,
                   public lyrics::TimelineListener,
                   public MenuQueries {
 public:
  MainWindow(QSize screen, int zoom);
  ~MainWindow() override;

  // The creation steps; false when the window cannot be made.
  bool create();
  // The start rule: with paths, replace the playlist with them and play;
  // without, the default playlist with Resume and PlayOnStart.
  void start(const std::vector<std::string>& paths);
  // Paths a later start handed over: as start() with paths.
  void openForwardedPaths(const std::vector<std::string>& paths);
  // A command identifier from a menu, a key or a later start; unknown ones
  // are dropped.
  void runCommand(int command);
  // Called once the shutdown steps are done (the program then quits).
  std::function<void()> onShutDown;
  // Called at each line switch (the timing's index and time), just before
  // and just after each return to A of the repeat range (A), for measuring
  // when they happen.
  std::function<void(int timing, int32_t lineMs)> onLineSwitched;
  std::function<void(int32_t pointAMs)> onReturningToA;
  std::function<void(int32_t pointAMs)> onRepeatReturn;
  bool isShutDown() const { return shutDown_; }

  // For the program's observers and tests.
  PlayerEngine* engine() const { return engine_.get(); }
  playlist::PlaylistModel& playlist() { return model_; }
  settings::Settings& settings() { return settings_; }
  const Skin& skin() const { return skin_; }
  lyrics::LyricsTimeline& timeline() { return timeline_; }
  const PreciseOneShotTimer& lineSwitchTimer() const { return lineSwitchTimer_; }
  const PreciseOneShotTimer& repeatEndTimer() const { return repeatEndTimer_; }
  const lyrics::LyricsStore& lyrics() const { return lyricsStore_; }
  PlaylistListView* listView() const { return list_; }
  HotKeys* hotKeys() const { return hotKeys_; }
  SoftKeyMenus* menus() const { return menus_; }
  // The view state the main view shows now.
  const MainViewState& viewState() const { return drawn_; }
  uint32_t lastActivityMs() const { return lastActivityMs_; }

  // PlayerCommands
  void openFiles(bool add) override;
  void moveSelectedRows(bool up) override;
  void deleteSelectedRows() override;
  void deleteAllRows() override;
  void savePlaylistAs() override;
  void playPause() override;
  void playStop() override;
  void stop() override;
  void previous() override;
  void next() override;
  void rewind() override;
  void fastForward() override;
  void cycleRepeat() override;
  void setRepeat(int mode) override;
  void toggleShuffle() override;
  void changeVolume(bool up) override;
  void lyricsCommand(int command) override;
  void showPlaylistEditor() override;
  void showMapping() override;
  void showAbout() override;
  void showPreferences() override;
  void showLyricsSetting() override;
  void showSkinSetting() override;
  void openBookmark(int slot) override;
  void showBookmarks() override;
  void showVolume() override;
  void showEqualizer() override;
  void showBassBoost() override;
  void showReverb() override;
  void showSurround() override;
  void quit() override;
  void showWindow() override;

  // PlaylistHost
  void loadLyrics(const std::string& audioPath) override;
  bool lyricsLoaded() const override;
  void dropLyrics() override;
  void clearAbMarks() override;
  void discardStateMessages() override;
  void refreshView() override;
  void hideVolumeIndication() override;
  void openFailed() override;
  void playOptionsChanged() override;
  playlist::RowState rowState(int32_t row) const override;

  // TimelineListener
  void lyricsPaneChanged() override;
  void comparisonPaneChanged() override;
  void statusSymbolChanged() override;
  void markerAreasChanged() override;
  void timeDisplayChanged() override;
  void panesRearranged() override;
  void lineSwitched(int timing, int32_t lineMs) override;
  void returningToA(int32_t pointAMs) override;
  void repeatReturned(int32_t pointAMs) override;

  // MenuQueries
  int32_t repeatMode() const override;
  bool shuffleOn() const override;
  bool lyricsItemChecked(int commandId) const override;
  const settings::BookmarkSlots& bookmarks() const override;

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct EngineDeleter {
    void operator()(PlayerEngine* engine) const { mapDestroy(engine); }
  };

  // Creation (main_window_create.cpp).
  void createMenus();
  void createChildren();
  void loadSettings();
  void createDrawingObjects();
  void releaseDrawingObjects();
  void startTimers();
  void registerKeys();

  // Notifications (main_window_notify.cpp).
  void onPlayerState(int32_t state, bool failed);
  void onPeakLevels(int32_t left, int32_t right);
  void onStreamTitle();
  void onStartingTick();
  // Shows why the last open or run failed in the title line, when the player
  // holds a reason.
  void showLastError();
  // Shows text in the title line for a while.
  void showFailure(const QString& text);
  void endFailureDisplay();

  // Drawing (main_window_view.cpp).
  MainViewState gatherViewState();
  void paintMainView(QPainter& painter, const QRect& dirty);
  void paintPane(QPainter& painter, bool comparison);
  void applyShowMode();
  void onTitleScrollTick(bool secondLine);
  void updateMarqueeTimers();

  // Timers and volume (main_window_timers.cpp).
  void onLyricsTick();
  void onVolumePoll();
  void endVolumeDisplay();

  // Pointer input on the main view (main_window_events.cpp): true when the
  // event was taken.
  bool viewPointerEvent(QEvent* event);
  void seekToViewX(int viewX);
  void toggleTimeReverse();
  void toggleDrawPeek();
  void setDrawPeek(bool on);
  // Where keeping the backlight on follows "AlwaysTurnOnBackLight"; the
  // power handling fills it in.
  void keepBacklightOn(bool on);

  // Shutdown (main_window_shutdown.cpp).
  void shutDown();
  bool belongsToWindow(const QObject* object) const;

  std::unique_ptr<PlayerEngine, EngineDeleter> engine_;
  settings::Settings settings_;
  Skin skin_;
  lyrics::LyricsStore lyricsStore_;
  lyrics::EnginePlayerControl playerControl_;
  // The timeline's one-shot timers; made before it, which arms them.
  PreciseOneShotTimer lineSwitchTimer_;
  PreciseOneShotTimer repeatEndTimer_;
  lyrics::LyricsTimeline timeline_;
  PlayerEventBridge events_;
  playlist::PlaylistModel model_;

  // Children, owned through Qt's parent.
  PlaylistListView* list_ = nullptr;
  ZoomedCanvas* lyricsPane_ = nullptr;
  ZoomedCanvas* comparisonPane_ = nullptr;
  SoftKeyMenus* menus_ = nullptr;
  HotKeys* hotKeys_ = nullptr;

  // Background layer, fonts and the two marquees.
  MainViewPainter painter_;
  int32_t paneHeight_ = 0;  // P of the lyrics panes; 0 in display mode 0

  MainViewState drawn_;  // what the main view shows; every redraw goes through it
  int32_t peakLeft_ = 0;
  int32_t peakRight_ = 0;
  bool volumeShown_ = false;
  bool failureShown_ = false;
  QString failureText_;      // the reason the title line shows while failureShown_
  uint32_t lastVolume_ = 0;  // the wave volume last drawn

  QTimer lyricsTimer_;      // 1
  QTimer volumeEndTimer_;   // 3
  QTimer failureEndTimer_;  // ends the failure display
  QTimer volumePollTimer_;  // 4
  QTimer titleTimer_;       // 5
  QTimer secondLineTimer_;  // 6
  QTimer startingTimer_;    // 7

  bool seekDragging_ = false;  // a press on the seek bar is held
  int wheelRemainder_ = 0;     // wheel angle short of a whole step, 1/8 degrees

  bool active_ = false;
  uint32_t lastActivityMs_ = 0;
  bool openingFiles_ = false;  // Open File / Add File is up
  bool closeWanted_ = false;   // a close waits for the page on top to go
  bool shutDown_ = false;
};

}  // namespace cadenzo::ui
