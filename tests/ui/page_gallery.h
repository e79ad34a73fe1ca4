// Every page of the player, made as the player makes it, for the tests that
// check them all and for the tool that renders them to look at.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "dialogs/page.h"
#include "playlist/playlist_model.h"
#include "settings/bookmark_slots.h"
#include "settings/key_mapping.h"
#include "settings/settings.h"
#include "tests/support/engine_handle.h"

namespace cadenzo::ui::test {

struct GalleryPage {
  std::string name;  // also the picture's file name
  std::function<std::unique_ptr<dialogs::Page>()> make;
};

class PageGallery {
 public:
  // folder: an empty folder the file browser pages list; it is filled with a
  // few folders and songs. The Equalizer page lists the presets shipped
  // beside the test program.
  explicit PageGallery(const std::string& folder);

  const std::vector<GalleryPage>& pages() const { return pages_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  settings::KeyMap keyMap_;  // the Mapping page edits it
  // What the effect pages set, with every effect on so their check boxes show checked.
  cadenzo::test::EngineHandle engine_;
  std::string presetName_;       // the Equalizer page's "PresetName"
  settings::Settings settings_;  // what the settings pages show
  std::string skinFile_;         // the Skin page's "SkinFile"
  std::string lastDir_;          // where the Skin and Bookmark pages' browsers start
  settings::BookmarkSlots bookmarks_;
  playlist::PlaylistModel playlist_;  // the Playlist page lists the music folder
  std::vector<GalleryPage> pages_;
};

}  // namespace cadenzo::ui::test
