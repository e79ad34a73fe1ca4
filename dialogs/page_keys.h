// The phone's Action and Back keys as the desktop gives them to the pages and
// their menus: Return or Enter, Escape or Backspace.
#pragma once

#include <Qt>

namespace cadenzo::dialogs {

inline bool isActionKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
inline bool isBackKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Backspace; }

}  // namespace cadenzo::dialogs
