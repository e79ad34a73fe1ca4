// The general command dispatch of the player window: which operation of
// PlayerCommands a command identifier runs. The identifiers and which of them
// a key may send are in commands/command_table.h. The window handles its own
// commands first and falls back to this.
#pragma once

#include "ui/player_commands.h"

namespace cadenzo::ui {

// Runs the operation of `id`; false (nothing run) for an identifier without
// one (no command, or one that waits for its page), so the caller can drop or
// handle it.
bool dispatchCommand(int id, PlayerCommands& player);

}  // namespace cadenzo::ui
