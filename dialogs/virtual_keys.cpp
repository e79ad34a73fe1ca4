/*
 * Turns a Qt key press into the code and flag byte of the key map. phoneKey looks the key up in
 * one table, drops Shift where the entry says so, and passes the remaining modifiers to
 * modifierFlags.
 */
#include "dialogs/virtual_keys.h"

#include "commands/key_codes.h"
#include "settings/key_mapping.h"

namespace cadenzo::dialogs {
namespace {

using namespace commands;

struct QtKeyCode {
  int qtKey;
  uint16_t code;
  bool character;  // made by the layout, possibly with Shift
};

// Several keys may share a code, but a Qt key listed twice would only use its first entry.
constexpr QtKeyCode kQtKeys[] = {
    {Qt::Key_Return, kVkAction, false},  {Qt::Key_Enter, kVkAction, false}, {Qt::Key_Left, kVkLeft, false},
    {Qt::Key_Up, kVkUp, false},          {Qt::Key_Right, kVkRight, false},  {Qt::Key_Down, kVkDown, false},
    {Qt::Key_0, digitKey(0), true},      {Qt::Key_1, digitKey(1), true},    {Qt::Key_2, digitKey(2), true},
    {Qt::Key_3, digitKey(3), true},      {Qt::Key_4, digitKey(4), true},    {Qt::Key_5, digitKey(5), true},
    {Qt::Key_6, digitKey(6), true},      {Qt::Key_7, digitKey(7), true},    {Qt::Key_8, digitKey(8), true},
    {Qt::Key_9, digitKey(9), true},      {Qt::Key_Asterisk, kVkStar, true}, {Qt::Key_F8, kVkStar, false},
    {Qt::Key_NumberSign, kVkHash, true}, {Qt::Key_F9, kVkHash, false},
};

}  // namespace

// Other modifiers, the keypad one among them, set no bit, so a digit gives the same flags from
// either place.
uint8_t modifierFlags(Qt::KeyboardModifiers modifiers) {
  uint8_t flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= settings::kKeyFlagShift;
  if (modifiers & Qt::ControlModifier) flags |= settings::kKeyFlagControl;
  if (modifiers & Qt::AltModifier) flags |= settings::kKeyFlagAlt;
  if (modifiers & Qt::MetaModifier) flags |= settings::kKeyFlagWindows;
  return flags;
}

PhoneKey phoneKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  for (const QtKeyCode& k : kQtKeys) {
    if (k.qtKey != qtKey) continue;
    // Asterisk with Shift thus equals plain F8, while Shift with F8 keeps its 0x04 bit.
    if (k.character) modifiers &= ~Qt::ShiftModifier;
    return {k.code, static_cast<uint8_t>(settings::kKeyFlagAlways | modifierFlags(modifiers))};
  }
  return {};
}

}  // namespace cadenzo::dialogs
