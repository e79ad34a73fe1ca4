/*
 * Builds the menus once, in the constructor, and keeps a map from command identifier to menu item
 * so that marks can be set without searching the menus. Opening a menu runs the popupOpening hook,
 * then copies the state behind the queries into the check marks; choosing an item passes its
 * identifier to the command hook. The bookmark submenu is also refilled on each opening, so its
 * map entries are replaced along with its items.
 */
#include "ui/soft_key_menus.h"

#include "commands/command_table.h"
#include "commands/player_modes.h"

namespace cadenzo::ui {
namespace {

using namespace commands;
using dialogs::PhoneMenu;

constexpr bool kCheck = true;
constexpr int kSeparator = 0;

}  // namespace

SoftKeyMenus::SoftKeyMenus(const MenuQueries& queries, SoftKeyMenuHooks hooks, QObject* parent)
    : QObject(parent),
      queries_(queries),
      hooks_(std::move(hooks)),
      playlist_(new PhoneMenu(kPlaylistSoftKeyText, this)),
      main_(new PhoneMenu(kMenuSoftKeyText, this)) {
  watchOpening(playlist_);
  addItems(playlist_, {{kCmdOpenFile},
                       {kCmdAddFile},
                       {kCmdMoveUp},
                       {kCmdMoveDown},
                       {kCmdDelete},
                       {kCmdDeleteAll},
                       {kCmdModifyPlaylist},
                       {kCmdSavePlaylist}});

  watchOpening(main_);
  addItems(main_, {{kCmdPlayPause}, {kCmdStop}, {kCmdPrevious}, {kCmdNext}, {kCmdRewind}, {kCmdFastForward}});
  addItems(addSubmenu("Repeat"), {{kCmdRepeatNone, kCheck}, {kCmdRepeatAll, kCheck}, {kCmdRepeatOne, kCheck}});
  addItems(main_, {{kCmdShuffle, kCheck}});
  addItems(addSubmenu("Display"), {{kCmdShowPlaylist, kCheck},
                                   {kCmdShowPlaylistAndLyrics, kCheck},
                                   {kCmdShowLyrics, kCheck},
                                   {kCmdShowLyricsAndComparison, kCheck},
                                   {kSeparator},
                                   {kCmdOneSentence, kCheck},
                                   {kCmdMultiSentence, kCheck}});
  addItems(addSubmenu("Effects"), {{kCmdVolume}, {kCmdEqualizer}, {kCmdBass}, {kCmdReverb}, {kCmdSurround}});
  bookmarks_ = addSubmenu(kBookmarkMenuText);
  // Qt runs slots in connection order, so this rebuild follows the hook and the check marks that
  // addSubmenu() connected.
  connect(bookmarks_, &PhoneMenu::aboutToOpen, this, [this] { rebuildBookmarks(); });
  rebuildBookmarks();
  addItems(main_, {{kCmdLyricsForward},
                   {kCmdLyricsBackward},
                   {kCmdMarkAB},
                   {kCmdMarkSentence},
                   {kSeparator},
                   {kCmdPreferences},
                   {kCmdLyricsSetting},
                   {kCmdMapping},
                   {kCmdSkin},
                   {kCmdAbout},
                   {kCmdQuit}});
}

const dialogs::PhoneMenuItem* SoftKeyMenus::item(int commandId) const {
  const auto it = items_.find(commandId);
  return it == items_.end() ? nullptr : it->second;
}

// At most one repeat mark is set: mode 2 checks only kCmdRepeatOne, and a mode equal to none of
// the constants clears all three.
void SoftKeyMenus::refreshCheckMarks() {
  const int32_t repeat = queries_.repeatMode();
  setChecked(kCmdRepeatNone, repeat == commands::kRepeatNone);
  setChecked(kCmdRepeatAll, repeat == commands::kRepeatAll);
  setChecked(kCmdRepeatOne, repeat == commands::kRepeatOne);
  setChecked(kCmdShuffle, queries_.shuffleOn());
  for (int id : {kCmdShowPlaylist, kCmdShowPlaylistAndLyrics, kCmdShowLyrics, kCmdShowLyricsAndComparison,
                 kCmdOneSentence, kCmdMultiSentence}) {
    setChecked(id, queries_.lyricsItemChecked(id));
  }
}

void SoftKeyMenus::watchOpening(PhoneMenu* menu) {
  connect(menu, &PhoneMenu::aboutToOpen, this, [this] {
    if (hooks_.popupOpening) hooks_.popupOpening();
    refreshCheckMarks();
  });
}

PhoneMenu* SoftKeyMenus::addSubmenu(const QString& title) {
  PhoneMenu* menu = main_->addSubmenu(title);
  watchOpening(menu);
  return menu;
}

void SoftKeyMenus::addItems(PhoneMenu* menu, std::initializer_list<Item> items) {
  for (const Item& entry : items) {
    if (entry.commandId == kSeparator) {
      menu->addSeparator();
      continue;
    }
    addCommandItem(menu, QString::fromLatin1(commands::menuText(entry.commandId)), entry.commandId);
    // addCommandItem() has just stored this identifier, so the lookup finds the new item.
    items_[entry.commandId]->checkable = entry.checkable;
  }
}

// The map holds the item's address, so an entry is valid only while the menu keeps that item in
// place. A second item with the same identifier would take over the entry.
void SoftKeyMenus::addCommandItem(PhoneMenu* menu, const QString& text, int commandId) {
  items_[commandId] = &menu->addItem(text, [this, commandId] {
    if (hooks_.command) hooks_.command(commandId);
  });
}

void SoftKeyMenus::rebuildBookmarks() {
  // Entries go before clear() so that the map keeps no pointer to a removed item. Erasing an
  // absent identifier does nothing, which covers empty slots and the first run.
  for (int slot = 0; slot < settings::kBookmarkSlotCount; ++slot) items_.erase(kCmdBookmarkFirst + slot);
  items_.erase(kCmdManageBookmarks);
  bookmarks_->clear();
  const settings::BookmarkSlots& paths = queries_.bookmarks();
  bool any = false;
  for (int slot = 0; slot < settings::kBookmarkSlotCount; ++slot) {
    if (paths[slot].empty()) continue;
    // The identifier follows the slot, not the menu position: with slots 0 and 2 filled, the items
    // send kCmdBookmarkFirst and kCmdBookmarkFirst + 2.
    addCommandItem(bookmarks_, QString::fromStdString(settings::bookmarkDisplayName(paths[slot])),
                   kCmdBookmarkFirst + slot);
    any = true;
  }
  if (any) bookmarks_->addSeparator();
  addCommandItem(bookmarks_, QString::fromLatin1(menuText(kCmdManageBookmarks)), kCmdManageBookmarks);
}

// at() throws for an identifier without an item, so whatever refreshCheckMarks() sets must have
// been added in the constructor.
void SoftKeyMenus::setChecked(int commandId, bool checked) { items_.at(commandId)->checked = checked; }

}  // namespace cadenzo::ui
