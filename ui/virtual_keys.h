// Phone keys on a PC keyboard: the one table from Qt keys to the Windows
// virtual-key codes the key map stores, the modifier flags, and the key names
// the "Mapping" page shows.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>

namespace cadenzo::ui {

inline constexpr uint16_t kVkAction = 13;
inline constexpr uint16_t kVkLeft = 37;
inline constexpr uint16_t kVkUp = 38;
inline constexpr uint16_t kVkRight = 39;
inline constexpr uint16_t kVkDown = 40;
inline constexpr uint16_t kVkDigit0 = 48;  // "0".."9" are 48..57
inline constexpr uint16_t kVkStar = 119;
inline constexpr uint16_t kVkHash = 120;

// The modifier bits of a key map entry's flags (settings::kKeyFlag*).
inline constexpr uint8_t kKeyModifierMask = 0x3C;

// A key press as the key map sees it.
struct PhoneKey {
  uint16_t code = 0;  // 0: not a phone key
  uint8_t flags = 0;  // settings::kKeyFlagAlways plus the modifier bits

  bool operator==(const PhoneKey&) const = default;
};

// Return and Enter are Action; digits count on the main row and the keypad;
// "*" is also F8 and "#" also F9. Shift is not a modifier of the character
// keys (digits, "*", "#"): the keyboard layout already used it to make them.
PhoneKey phoneKey(int qtKey, Qt::KeyboardModifiers modifiers);
// Shift 0x04, Control 0x08, Alt 0x10, Meta (the Windows key) 0x20.
uint8_t modifierFlags(Qt::KeyboardModifiers modifiers);

// The 17 keys the "Mapping" page can capture.
bool isCapturableKey(uint16_t code);
// "Action", "Left", ..., "0".."9", "*", "#"; any other code as "0x%dX".
QString keyName(uint16_t code);
// What a row without a key shows.
inline constexpr char kNoKeyText[] = "None";

}  // namespace cadenzo::ui
