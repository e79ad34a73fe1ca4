/*
 * Translates Qt key presses into key-map codes and flags, and codes into names, by linear search
 * in two constant tables. phoneKey() uses the first table and modifierFlags(); isCapturableKey()
 * and keyName() both rest on nameOf(), so a code added to the name table also becomes capturable.
 */
#include "ui/virtual_keys.h"

#include "settings/key_mapping.h"

namespace cadenzo::ui {
namespace {

struct QtKeyCode {
  int qtKey;
  uint16_t code;
  // Decides whether phoneKey() drops Shift. F8 and "*" give the same code, but Shift+F8 keeps its
  // Shift flag.
  bool character;  // made by the layout, possibly with Shift
};

constexpr QtKeyCode kQtKeys[] = {
    {Qt::Key_Return, kVkAction, false},    {Qt::Key_Enter, kVkAction, false},
    {Qt::Key_Left, kVkLeft, false},        {Qt::Key_Up, kVkUp, false},
    {Qt::Key_Right, kVkRight, false},      {Qt::Key_Down, kVkDown, false},
    {Qt::Key_0, kVkDigit0 + 0, true},      {Qt::Key_1, kVkDigit0 + 1, true},
    {Qt::Key_2, kVkDigit0 + 2, true},      {Qt::Key_3, kVkDigit0 + 3, true},
    {Qt::Key_4, kVkDigit0 + 4, true},      {Qt::Key_5, kVkDigit0 + 5, true},
    {Qt::Key_6, kVkDigit0 + 6, true},      {Qt::Key_7, kVkDigit0 + 7, true},
    {Qt::Key_8, kVkDigit0 + 8, true},      {Qt::Key_9, kVkDigit0 + 9, true},
    {Qt::Key_Asterisk, kVkStar, true},     {Qt::Key_F8, kVkStar, false},
    {Qt::Key_NumberSign, kVkHash, true},   {Qt::Key_F9, kVkHash, false},
};

struct KeyName {
  uint16_t code;
  const char* name;
};

constexpr KeyName kKeyNames[] = {
    {kVkAction, "Action"}, {kVkLeft, "Left"},  {kVkUp, "Up"},    {kVkRight, "Right"}, {kVkDown, "Down"},
    {kVkDigit0 + 0, "0"},  {kVkDigit0 + 1, "1"}, {kVkDigit0 + 2, "2"}, {kVkDigit0 + 3, "3"},
    {kVkDigit0 + 4, "4"},  {kVkDigit0 + 5, "5"}, {kVkDigit0 + 6, "6"}, {kVkDigit0 + 7, "7"},
    {kVkDigit0 + 8, "8"},  {kVkDigit0 + 9, "9"}, {kVkStar, "*"},       {kVkHash, "#"},
};

// Returns null for a code outside the table, which callers use as the test for an unknown key.
const char* nameOf(uint16_t code) {
  for (const KeyName& k : kKeyNames) {
    if (k.code == code) return k.name;
  }
  return nullptr;
}

}  // namespace

// Modifiers other than these four, such as Qt's keypad modifier, add no flag, so a keypad digit
// matches the main-row one.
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
    // Changes only the local copy. Where Shift+3 types "#", the result is code 120 with no Shift
    // bit; Control+Shift+F9 gives the same code with 0x0C among its flags.
    if (k.character) modifiers &= ~Qt::ShiftModifier;
    return {k.code, static_cast<uint8_t>(settings::kKeyFlagAlways | modifierFlags(modifiers))};
  }
  // Code 0 tells the caller that the key is not in the table.
  return {};
}

bool isCapturableKey(uint16_t code) { return nameOf(code) != nullptr; }

QString keyName(uint16_t code) {
  if (const char* name = nameOf(code)) return QString::fromLatin1(name);
  return QString::asprintf("0x%dX", code);
}

}  // namespace cadenzo::ui
