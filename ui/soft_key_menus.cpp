#include "ui/soft_key_menus.h"

#include <QMenu>

#include "lyrics/lyrics_commands.h"
#include "ui/command_ids.h"

namespace cadenzo::ui {
namespace {

constexpr bool kCheck = true;
constexpr int kSeparator = 0;

}  // namespace

SoftKeyMenus::SoftKeyMenus(const MenuQueries& queries, SoftKeyMenuHooks hooks, QWidget* window)
    : QObject(window), queries_(queries), hooks_(std::move(hooks)) {
  playlist_ = newMenu(kPlaylistSoftKeyText, window);
  addItems(playlist_, {{kCmdOpenFile, "Open File"}, {kCmdAddFile, "Add"}, {kCmdMoveUp, "Up"},
                       {kCmdMoveDown, "Down"}, {kCmdDelete, "Delete"}, {kCmdDeleteAll, "Delete All"},
                       {kCmdSavePlaylist, "Save PlayList..."}});

  main_ = newMenu(kMenuSoftKeyText, window);
  addItems(main_, {{kCmdPlayPause, "Play/Pause"}, {kCmdStop, "Stop"}, {kCmdPrevious, "Previous"},
                   {kCmdNext, "Next"}, {kCmdRewind, "Rew"}, {kCmdFastForward, "FF"}});
  addItems(addSubmenu("Repeat"), {{kCmdRepeatNone, "Repeat None", kCheck},
                                  {kCmdRepeatAll, "Repeat All", kCheck},
                                  {kCmdRepeatOne, "Repeat One", kCheck}});
  addItems(main_, {{kCmdShuffle, "Shuffle", kCheck}});
  addItems(addSubmenu("Display"), {{lyrics::kCmdShowPlaylist, "Playlist", kCheck},
                                   {lyrics::kCmdShowPlaylistAndLyrics, "Playlist and Lyrics", kCheck},
                                   {lyrics::kCmdShowLyrics, "Lyrics", kCheck},
                                   {lyrics::kCmdShowLyricsAndComparison, "Lyrics and Comparison", kCheck},
                                   {kSeparator, nullptr},
                                   {lyrics::kCmdOneSentence, "One Sentence", kCheck},
                                   {lyrics::kCmdMultiSentence, "Multi-Sentence", kCheck}});
  addItems(main_, {{lyrics::kCmdLyricsForward, "Forward 0.5s"}, {lyrics::kCmdLyricsBackward, "Backward 0.5s"},
                   {lyrics::kCmdMarkAB, "Mark A-B"}, {lyrics::kCmdMarkSentence, "Mark Sentence"},
                   {kSeparator, nullptr}, {kCmdMapping, "Mapping..."}, {kCmdAbout, "About..."},
                   {kCmdQuit, "Quit"}});
}

SoftKeyMenus::~SoftKeyMenus() {
  delete playlist_;
  delete main_;
}

QAction* SoftKeyMenus::action(int commandId) const {
  const auto it = actions_.find(commandId);
  return it == actions_.end() ? nullptr : it->second;
}

void SoftKeyMenus::refreshCheckMarks() {
  const int32_t repeat = queries_.repeatMode();
  action(kCmdRepeatNone)->setChecked(repeat == 0);
  action(kCmdRepeatAll)->setChecked(repeat == 1);
  action(kCmdRepeatOne)->setChecked(repeat == 2);
  action(kCmdShuffle)->setChecked(queries_.shuffleOn());
  for (int id : {lyrics::kCmdShowPlaylist, lyrics::kCmdShowPlaylistAndLyrics, lyrics::kCmdShowLyrics,
                 lyrics::kCmdShowLyricsAndComparison, lyrics::kCmdOneSentence, lyrics::kCmdMultiSentence}) {
    action(id)->setChecked(queries_.lyricsItemChecked(id));
  }
}

QMenu* SoftKeyMenus::newMenu(const QString& title, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  // Every popup, submenus too: the keys must move through the open menu.
  connect(menu, &QMenu::aboutToShow, this, [this] {
    if (hooks_.popupOpening) hooks_.popupOpening();
    refreshCheckMarks();
  });
  return menu;
}

QMenu* SoftKeyMenus::addSubmenu(const QString& title) {
  QMenu* menu = newMenu(title, main_);
  main_->addMenu(menu);
  return menu;
}

void SoftKeyMenus::addItems(QMenu* menu, std::initializer_list<Item> items) {
  for (const Item& item : items) {
    if (item.commandId == kSeparator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setCheckable(item.checkable);
    const int commandId = item.commandId;
    connect(action, &QAction::triggered, this, [this, commandId] {
      if (hooks_.command) hooks_.command(commandId);
    });
    actions_[commandId] = action;
  }
}

}  // namespace cadenzo::ui
