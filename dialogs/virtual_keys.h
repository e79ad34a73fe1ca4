// Phone keys on a PC keyboard: the one table from Qt keys to the Windows
// virtual-key codes the key map stores (commands/key_codes.h), and the
// modifier flags.
#pragma once

#include <Qt>
#include <cstdint>

namespace cadenzo::dialogs {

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

}  // namespace cadenzo::dialogs
