/*
 * Checks two tables for phone keys: phoneKey turns a Qt key with its modifiers into a code and
 * flags, and keyName turns such a code into the text shown for it. Both cover the same seventeen
 * codes, and the named codes are also the ones that can be captured.
 */
#include "dialogs/virtual_keys.h"

#include <gtest/gtest.h>

#include "commands/key_codes.h"

namespace cadenzo::dialogs {
namespace {

struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  uint16_t code;
  uint8_t flags;
};

TEST(PhoneKey, QtKeysMapToVirtualKeyCodesAndFlags) {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // The expected flags add up: 0x01 for a mapped key, 0x04 for Shift, 0x08 for Control, 0x10 for
  // Alt and 0x20 for Meta, so all four give 0x3D. The keypad modifier adds nothing, and neither
  // does Shift on * and #, where it may be needed just to type the character. An unmapped key
  // gives 0 for both, whatever its modifiers.
  const KeyCase cases[] = {
      {Qt::Key_Return, none, 13, 0x01},
      {Qt::Key_Enter, Qt::KeypadModifier, 13, 0x01},
      {Qt::Key_Left, none, 37, 0x01},
      {Qt::Key_Up, none, 38, 0x01},
      {Qt::Key_Right, none, 39, 0x01},
      {Qt::Key_Down, none, 40, 0x01},
      {Qt::Key_0, none, 48, 0x01},
      {Qt::Key_5, Qt::KeypadModifier, 53, 0x01},
      {Qt::Key_9, none, 57, 0x01},
      {Qt::Key_Asterisk, Qt::ShiftModifier, 119, 0x01},  // Shift+8 on many layouts
      {Qt::Key_F8, none, 119, 0x01},
      {Qt::Key_NumberSign, Qt::ShiftModifier, 120, 0x01},
      {Qt::Key_F9, none, 120, 0x01},
      {Qt::Key_Return, Qt::ShiftModifier, 13, 0x05},
      {Qt::Key_Left, Qt::ControlModifier, 37, 0x09},
      {Qt::Key_5, Qt::AltModifier, 53, 0x11},
      {Qt::Key_F9, Qt::MetaModifier, 120, 0x21},
      {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 40, 0x3D},
      {Qt::Key_A, none, 0, 0},
      {Qt::Key_F1, none, 0, 0},
      {Qt::Key_Escape, none, 0, 0},
      {Qt::Key_Plus, Qt::KeypadModifier, 0, 0},
  };
  for (const KeyCase& c : cases) {
    const PhoneKey key = phoneKey(c.qtKey, c.modifiers);
    EXPECT_EQ(key.code, c.code) << std::hex << c.qtKey;
    EXPECT_EQ(key.flags, c.flags) << std::hex << c.qtKey;
  }
}

TEST(KeyName, TheSeventeenNamedKeysAndTheHexForm) {
  const struct {
    uint16_t code;
    const char* name;
  } named[] = {{13, "Action"}, {37, "Left"}, {38, "Up"}, {39, "Right"}, {40, "Down"}, {48, "0"},
               {49, "1"},      {50, "2"},    {51, "3"},  {52, "4"},     {53, "5"},    {54, "6"},
               {55, "7"},      {56, "8"},    {57, "9"},  {119, "*"},    {120, "#"}};
  for (const auto& k : named) {
    EXPECT_EQ(commands::keyName(k.code), k.name) << k.code;
    EXPECT_TRUE(commands::isCapturableKey(k.code)) << k.code;
  }
  // The decimal number between "0x" and "X".
  const struct {
    uint16_t code;
    const char* text;
  } others[] = {{0, "0x0X"},   {12, "0x12X"},   {36, "0x36X"},   {41, "0x41X"},   {47, "0x47X"},
                {58, "0x58X"}, {112, "0x112X"}, {118, "0x118X"}, {121, "0x121X"}, {65535, "0x65535X"}};
  for (const auto& k : others) {
    EXPECT_EQ(commands::keyName(k.code), k.text) << k.code;
    EXPECT_FALSE(commands::isCapturableKey(k.code)) << k.code;
  }
  // Compares the characters; EXPECT_EQ on C strings would compare addresses.
  EXPECT_STREQ(commands::kNoKeyText, "None");
}

}  // namespace
}  // namespace cadenzo::dialogs
