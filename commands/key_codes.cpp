/*
 * One scan of kKeyCodeNames decides both whether a key can be captured and what it is called.
 */
#include "commands/key_codes.h"

namespace cadenzo::commands {
namespace {

const char* nameOf(uint16_t code) {
  for (const KeyCodeName& k : kKeyCodeNames) {
    if (k.code == code) return k.name;
  }
  return nullptr;
}

}  // namespace

bool isCapturableKey(uint16_t code) { return nameOf(code) != nullptr; }

std::string keyName(uint16_t code) {
  if (const char* name = nameOf(code)) return name;
  // The digits are decimal: code 65 gives "0x65X".
  return "0x" + std::to_string(code) + "X";
}

}  // namespace cadenzo::commands
