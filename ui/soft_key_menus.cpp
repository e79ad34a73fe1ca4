#include "ui/soft_key_menus.h"

#include <QMenu>

#include "commands/command_table.h"
#include "commands/player_modes.h"

namespace cadenzo::ui {
namespace {

using namespace commands;

constexpr bool kCheck = true;
constexpr int kSeparator = 0;

}  // namespace

SoftKeyMenus::SoftKeyMenus(const MenuQueries& queries, SoftKeyMenuHooks hooks, QWidget* window)
    : QObject(window), queries_(queries), hooks_(std::move(hooks)) {
  playlist_ = newMenu(kPlaylistSoftKeyText, window);
  addItems(
      playlist_,
      {{kCmdOpenFile}, {kCmdAddFile}, {kCmdMoveUp}, {kCmdMoveDown}, {kCmdDelete}, {kCmdDeleteAll}, {kCmdSavePlaylist}});

  main_ = newMenu(kMenuSoftKeyText, window);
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
  addItems(main_, {{kCmdLyricsForward},
                   {kCmdLyricsBackward},
                   {kCmdMarkAB},
                   {kCmdMarkSentence},
                   {kSeparator},
                   {kCmdMapping},
                   {kCmdAbout},
                   {kCmdQuit}});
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
  action(kCmdRepeatNone)->setChecked(repeat == commands::kRepeatNone);
  action(kCmdRepeatAll)->setChecked(repeat == commands::kRepeatAll);
  action(kCmdRepeatOne)->setChecked(repeat == commands::kRepeatOne);
  action(kCmdShuffle)->setChecked(queries_.shuffleOn());
  for (int id : {kCmdShowPlaylist, kCmdShowPlaylistAndLyrics, kCmdShowLyrics, kCmdShowLyricsAndComparison,
                 kCmdOneSentence, kCmdMultiSentence}) {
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
    QAction* action = menu->addAction(QString::fromLatin1(commands::menuText(item.commandId)));
    action->setCheckable(item.checkable);
    const int commandId = item.commandId;
    connect(action, &QAction::triggered, this, [this, commandId] {
      if (hooks_.command) hooks_.command(commandId);
    });
    actions_[commandId] = action;
  }
}

}  // namespace cadenzo::ui
