// The general command table of the player window: which operation of
// PlayerCommands a command identifier runs, and which commands a phone key
// may be mapped to. The window handles its own commands first and falls back
// to this table.
#pragma once

#include <span>

#include "ui/player_commands.h"

namespace cadenzo::ui {

// Runs the operation of `id`; false (nothing run) for an identifier the
// table does not hold, so the caller can drop or handle it.
bool dispatchCommand(int id, PlayerCommands& commands);

struct MappableCommand {
  int id;
  const char* text;  // the row text of the "Mapping" page
};

// Every command a key may send, in the "Mapping" page's row order. Some have
// no operation in dispatchCommand yet (the backlight and the playlist editor
// come with their own pages); a key mapped to them sends a command that is
// dropped.
std::span<const MappableCommand> mappableCommands();
bool isMappable(int id);

}  // namespace cadenzo::ui
