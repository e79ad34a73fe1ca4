// The phone keys' virtual-key codes, as the key map stores them, and the
// names the "Mapping" page shows for them.
#pragma once

#include <cstdint>
#include <string>

namespace cadenzo::commands {

enum KeyCode : uint16_t {
  kVkAction = 13,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkDigit0 = 48,  // "0".."9" are 48..57
  kVkStar = 119,
  kVkHash = 120,
};

constexpr uint16_t digitKey(int digit) { return static_cast<uint16_t>(kVkDigit0 + digit); }

struct KeyCodeName {
  uint16_t code;
  const char* name;
};

// The 17 keys the "Mapping" page can capture.
inline constexpr KeyCodeName kKeyCodeNames[] = {
    {kVkAction, "Action"}, {kVkLeft, "Left"},  {kVkUp, "Up"},      {kVkRight, "Right"}, {kVkDown, "Down"},
    {digitKey(0), "0"},    {digitKey(1), "1"}, {digitKey(2), "2"}, {digitKey(3), "3"},  {digitKey(4), "4"},
    {digitKey(5), "5"},    {digitKey(6), "6"}, {digitKey(7), "7"}, {digitKey(8), "8"},  {digitKey(9), "9"},
    {kVkStar, "*"},        {kVkHash, "#"},
};

bool isCapturableKey(uint16_t code);
// The name of a capturable key; any other code as "0x%dX".
std::string keyName(uint16_t code);
// What a row without a key shows.
inline constexpr char kNoKeyText[] = "None";

}  // namespace cadenzo::commands
