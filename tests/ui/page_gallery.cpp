/*
 * Sets up the state that the player's pages show, and a table of named functions that each make
 * one page from it. The constructor first writes a sample music folder to disk, then fills the
 * playlist from it and turns the effects on, and builds the table last. No page exists until its
 * function is called, and each call makes a new one. Many of these functions capture the gallery
 * itself or its engine, so the gallery has to stay in place and outlive them and the pages they
 * make.
 */
#include "tests/ui/page_gallery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dialogs/about_page.h"
#include "dialogs/bass_boost_page.h"
#include "dialogs/bookmark_page.h"
#include "dialogs/equalizer_page.h"
#include "dialogs/file_browser.h"
#include "dialogs/lyrics_setting_page.h"
#include "dialogs/mapping_page.h"
#include "dialogs/preferences_page.h"
#include "dialogs/reverb_page.h"
#include "dialogs/skin_page.h"
#include "dialogs/surround_page.h"
#include "dialogs/volume_page.h"
#include "playlist/folder_scan.h"
#include "settings/preset_list.h"
#include "ui/main_window.h"
#include "ui/playlist_editor_page.h"

namespace cadenzo::ui::test {
namespace {

namespace fs = std::filesystem;

// Names and sizes as a user's music folder has them: long names, and sizes in
// each unit, so the widest Size texts show.
void fillMusicFolder(const std::string& folder) {
  for (const char* sub : {"Albums", "Radio recordings from the summer"}) fs::create_directories(fs::path(folder) / sub);
  const struct {
    const char* name;
    std::uintmax_t size;
  } songs[] = {{"follow-the-lines.mp3", 3'512'003},
               {"A much longer song title than fits.mp3", 11'834'112},
               {"intro.ogg", 900},
               {"morning.wav", 524'288},
               {"party.m3u", 2'048}};
  for (const auto& song : songs) {
    const fs::path path = fs::path(folder) / song.name;
    // The temporary stream closes at the end of this statement, so the file exists with its one
    // byte written before resize_file(), which needs an existing file, stretches it.
    std::ofstream(path).put('x');
    fs::resize_file(path, song.size);  // sparse: no real data needed
  }
}

}  // namespace

// Members are initialized in the order the class declares them, not the order written here. The
// playlist takes the engine and the settings, so both must stay declared before it; it is then
// also destroyed before them.
PageGallery::PageGallery(const std::string& folder)
    : folder_(folder),
      keyMap_(settings::resetKeyMap()),
      engine_(cadenzo::test::createEngine()),
      presetName_("Rock"),
      skinFile_(folder + "/Skins/Midnight blue with large digits.osk"),
      lastDir_(folder),
      bookmarks_{folder + "/follow-the-lines.mp3",
                 "",
                 "",
                 folder + "/party.m3u",
                 "",
                 "",
                 "",
                 folder + "/A much longer song title than fits.mp3"},
      playlist_(engine_.get(), settings_) {
  // Has to come before the folder is read below, or the playlist would stay empty.
  fillMusicFolder(folder_);
  settings_.useFolder = 1;
  settings_.lyricsFolder = folder_ + "lyrics/";
  std::vector<std::string> songs;
  for (const auto& file : fs::directory_iterator(folder_)) {
    // Folders are skipped, and so is party.m3u, which leaves the four audio files for the
    // playlist.
    if (file.is_regular_file() && file.path().extension() != ".m3u") songs.push_back(file.path().string());
  }
  // A directory iterator gives files in no fixed order, so sorting keeps the Playlist page the
  // same on every run. The order is by byte, which puts the capital "A much longer..." before
  // "follow-the-lines".
  std::sort(songs.begin(), songs.end());
  for (const std::string& song : songs) playlist_.addFile(song);
  for (int32_t effect : {MAP_EFFECT_REVERB, MAP_EFFECT_ECHO, MAP_EFFECT_SURROUND, MAP_EFFECT_CHORUS}) {
    const EffectParams on{1, 150, 60};
    mapSetEffect(engine_.get(), effect, &on);
  }
  mapSetBassBoost(engine_.get(), 12);
  // A plain pointer for the functions below to copy. The handle keeps ownership, so it is valid
  // only as long as the gallery lives.
  PlayerEngine* engine = engine_.get();
  pages_ = {
      {"about", [] { return std::make_unique<dialogs::AboutPage>(); }},
      {"open",
       [this] {
         return std::make_unique<dialogs::FileBrowser>(dialogs::BrowseMode::Open, kOpenFilesFilter, folder_, true);
       }},
      {"save",
       [this] {
         return std::make_unique<dialogs::FileBrowser>(dialogs::BrowseMode::Save, kSavePlaylistFilter, folder_);
       }},
      {"mapping", [this] { return std::make_unique<dialogs::MappingPage>(keyMap_); }},
      {"equalizer",
       [this] {
         // The presets are listed anew each time the page is made, not once for the gallery.
         return std::make_unique<dialogs::EqualizerPage>(engine_.get(), presetName_, settings::listPresets());
       }},
      {"surround", [engine] { return std::make_unique<dialogs::SurroundPage>(engine); }},
      {"reverb", [engine] { return std::make_unique<dialogs::ReverbPage>(engine); }},
      {"bass-boost", [engine] { return std::make_unique<dialogs::BassBoostPage>(engine); }},
      {"volume", [] { return std::make_unique<dialogs::VolumePage>(); }},
      {"preferences", [this] { return std::make_unique<dialogs::PreferencesPage>(settings_, nullptr); }},
      {"lyrics-setting", [this] { return std::make_unique<dialogs::LyricsSettingPage>(settings_, nullptr); }},
      {"skin", [this] { return std::make_unique<dialogs::SkinPage>(skinFile_, lastDir_, nullptr); }},
      {"bookmark",
       [this] {
         return std::make_unique<dialogs::BookmarkPage>(bookmarks_, lastDir_, playlist::audioExtensions({}), nullptr);
       }},
      {"playlist",
       [this] { return std::make_unique<PlaylistEditorPage>(playlist_, PlaylistEditorPage::WindowActions{}); }},
  };
}

}  // namespace cadenzo::ui::test
