/*
 * Checks the way settings travel between the registry file, the Settings object and the engine.
 * Most tests fill a RegistryStore, load it into Settings tied to an engine, save, and read the
 * file back through a second store. Loading starts from the defaults and pushes values into the
 * engine; saving takes the effect values back from the engine and writes the file. One table holds
 * the default and another legal value of each main-key value, and several tests walk it. The
 * remaining tests cover the key map, the bookmarks and damaged or unwritable files.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "platform/registry.h"
#include "tests/support/deep_registry_key.h"
#include "tests/support/engine_handle.h"
#include "tests/support/test_home.h"

namespace cadenzo::settings {
namespace {

using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;

const std::string kMain = "Software\\Brightfern\\Cadenzo\\MP3";
const std::string kKey = kMain + "\\Key";
const std::string kBookmark = kMain + "\\Bookmark";

// These three wrappers keep the table rows short; each builds a registry value of one type.
RegistryValue D(uint32_t v) { return RegistryValue::ofDword(v); }
RegistryValue S(std::string v) { return RegistryValue::ofString(std::move(v)); }
RegistryValue B(std::vector<uint8_t> v) { return RegistryValue::ofBinary(std::move(v)); }

// Gives readable text for failure messages, including the case where the value is absent.
std::string describe(const std::optional<RegistryValue>& v) {
  if (!v) return "missing";
  switch (v->type) {
    case RegistryType::Dword: return "dword " + std::to_string(v->dword);
    case RegistryType::String: return "string \"" + v->text + "\"";
    case RegistryType::Binary: return "binary of " + std::to_string(v->binary.size()) + " bytes";
  }
  // Reached only by a type outside the enum, since each case above returns.
  return "?";
}

// The type has to match as well as the content, so a number stored as text does not count as
// equal. Only the member belonging to that type is compared.
bool same(const std::optional<RegistryValue>& got, const RegistryValue& want) {
  if (!got || got->type != want.type) return false;
  switch (want.type) {
    case RegistryType::Dword: return got->dword == want.dword;
    case RegistryType::String: return got->text == want.text;
    case RegistryType::Binary: return got->binary == want.binary;
  }
  return false;
}

// Height -9, weight 400, character set 1, pitch and family 0x20, "System".
std::vector<uint8_t> defaultFontBytes() {
  // Numbers are little-endian: F7 FF FF FF is -9 and 90 01 is 0x0190, which is 400. The face name
  // follows at byte 28, two bytes per character.
  std::vector<uint8_t> b = {0xF7, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,    0,   0, 0,   0, 0,   0, 0,   0, 0x90, 0x01, 0,   0,
                            0,    0,    0,    1,    0, 0, 0, 0x20, 'S', 0, 'y', 0, 's', 0, 't', 0, 'e',  0,    'm', 0};
  // Fills the record with zeros up to its fixed size of 92 bytes, which also ends the name.
  b.resize(92, 0);
  return b;
}

// A 92-byte record with every byte set, the face name without a terminator.
std::vector<uint8_t> customFontBytes() {
  std::vector<uint8_t> b(92);
  // Runs through the letters A to Z again and again, so no byte is zero and a shifted or shortened
  // copy would differ.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0x41 + i % 26);
  return b;
}

// Builds a 16-byte time record of little-endian 16-bit fields. Only the low byte of each part is
// written, which is enough for the values used here, including the invalid hour 24 and minute 60.
std::vector<uint8_t> timeBytes(uint16_t hour, uint16_t minute, uint16_t second) {
  std::vector<uint8_t> b(16, 0);
  b[0] = 0xE8;  // year 2024
  b[1] = 0x07;
  b[8] = static_cast<uint8_t>(hour);
  b[10] = static_cast<uint8_t>(minute);
  b[12] = static_cast<uint8_t>(second);
  return b;
}

// Every main-key value: its default on a 176 x 220 screen, and another legal
// value (distinct where the meaning allows, so a value read into the wrong
// field shows up).
struct ValueRow {
  const char* name;
  RegistryValue byDefault;
  RegistryValue other;
};

// Built once, on first use. A value added to the main key needs a row here, because the first-run
// test compares the number of saved values with the number of rows.
const std::vector<ValueRow>& valueTable() {
  static const std::vector<ValueRow> rows = {
      {"SurroundEnable", D(0), D(1)},
      {"SurroundRate", D(25), D(60)},
      {"3DChorusEnable", D(0), D(2)},
      {"3DChorusRate", D(2), D(80)},
      {"ReverbEnable", D(0), D(3)},
      {"ReverbRate", D(20), D(26)},
      {"ReverbDelay", D(100), D(150)},
      {"EchoEnable", D(0), D(4)},
      {"EchoRate", D(20), D(45)},
      {"EchoDelay", D(100), D(300)},
      {"EqEnable", D(0), D(5)},
      {"Preamp", D(31), D(40)},
      {"EqBank1", D(31), D(0)},
      {"EqBank2", D(31), D(6)},
      {"EqBank3", D(31), D(12)},
      {"EqBank4", D(31), D(18)},
      {"EqBank5", D(31), D(24)},
      {"EqBank6", D(31), D(36)},
      {"EqBank7", D(31), D(42)},
      {"EqBank8", D(31), D(48)},
      {"EqBank9", D(31), D(54)},
      {"EqBank10", D(31), D(64)},
      {"BassBoost", D(0), D(13)},
      {"Window Top Most", D(0), D(7)},
      {"Window Left", D(0xFFFFFFE1), D(0xFFFFFFF0)},  // (176 - 238) / 2 = -31
      {"Window Top", D(70), D(33)},
      {"Repeat", D(0), D(2)},
      {"Shuffle", D(0), D(8)},
      {"DrawPeek", D(1), D(0)},
      {"TimeReverse", D(0), D(9)},
      {"SaveDefPlayList", D(1), D(0)},
      {"AddExisting", D(0), D(10)},
      {"Resume", D(0), D(11)},
      {"ResumeTrack", D(0xFFFFFFFF), D(17)},
      {"ResumeTime", D(0), D(123456)},
      {"PlayOnStart", D(0), D(14)},
      {"TrayIcon", D(0), D(0)},  // forced to 0 by every load; see TrayIconIsForcedOff
      {"SearchSubFolders", D(0), D(15)},
      {"ScrollTitle", D(0), D(16)},
      {"SleepMinutes", D(30), D(999)},
      {"SleepPowerOff", D(1), D(0)},
      {"OutputBufferLen", D(500), D(800)},
      {"OutputPrebuffer", D(10), D(30)},
      {"OutputFade", D(0), D(19)},
      {"ScanCompletely", D(0), D(21)},
      {"SuppressZeroSamples", D(0), D(22)},
      {"AlwaysOpenDev", D(0), D(1)},
      {"LastDir", S(""), S("/home/user/Music/华语")},
      {"SkinFile", S(""), S("/home/user/skins/blue.osk")},
      {"StreamingBuffer", D(32), D(64)},
      {"StreamingPreBuffer", D(16), D(20)},
      {"StreamingUseProxy", D(0), D(23)},
      {"StreamingProxy", S(""), S("proxy.example:8080")},
      {"UseFolder", D(0), D(27)},
      {"LyricsFolder", S(""), S("/home/user/lyrics")},
      {"LyricsEncode", D(0), D(936)},
      {"LyricsAlign", D(1), D(2)},
      {"LyricsFont", B(defaultFontBytes()), B(customFontBytes())},
      {"DispAutoOff", D(0), D(29)},
      {"DispAutoOn", D(0), D(31)},
      {"DispEnableBattery", D(0), D(32)},
      {"AlwaysTurnOnBackLight", D(1), D(0)},
      {"ShowMode", D(0), D(3)},
      {"SentenceMode", D(2), D(0)},
      {"PresetName", S(""), S("Rock")},
      {"IsStartPlayTimer", D(0), D(1)},
      {"StartPlayTimer", B(std::vector<uint8_t>(16, 0)), B(timeBytes(7, 30, 15))},
  };
  return rows;
}

const RegistryValue& defaultOf(const std::string& name) {
  for (const auto& row : valueTable())
    if (name == row.name) return row.byDefault;
  // A misspelled name stops the test here instead of letting it compare against some other
  // default.
  throw std::logic_error("no such value " + name);
}

// Gives each test an empty folder, the path of a registry file that does not exist yet, and an
// engine of its own.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::freshFolder("settings");
    path_ = folder_ + "/registry.reg";
    engine_ = test::createEngine();
    ASSERT_NE(engine_, nullptr);
  }

  // The saved file parsed by a store of its own.
  std::unique_ptr<RegistryStore> reread() const {
    // Reads from disk with a new store, so a value that was only changed in memory and never
    // written is noticed.
    auto store = std::make_unique<RegistryStore>(path_);
    EXPECT_TRUE(store->load());
    return store;
  }

  // Loads `store` into fresh settings on the fixture's engine and saves them
  // to the fixture's file; returns the file as read back.
  std::unique_ptr<RegistryStore> loadAndSave(const RegistryStore& store) {
    Settings s(engine_.get());
    s.load(store);
    RegistryStore out(path_);
    // The output store starts with the same content as the input, bad values included. A save that
    // skipped a value would therefore leave the bad one in the file.
    out.fromText(store.toText());
    EXPECT_TRUE(s.save(out));
    return reread();
  }

  std::string folder_;
  std::string path_;
  test::EngineHandle engine_;
};

TEST_F(SettingsTest, FirstRunSavesEveryValueWithItsDefaultAndReloadsThem) {
  RegistryStore store(path_);
  // There is no file yet, and that counts as a successful load of an empty store.
  ASSERT_TRUE(store.load());
  {
    Settings s(engine_.get());
    s.skinFile = "set before the load";  // load starts from the defaults
    s.sleepMinutes = 5;
    s.keyMap.clear();
    s.load(store);
    ASSERT_TRUE(s.save(store));
  }
  auto saved = reread();
  for (const auto& row : valueTable()) {
    const auto got = saved->value(kMain, row.name);
    EXPECT_TRUE(same(got, row.byDefault)) << row.name << ": " << describe(got);
  }
  // Together with the loop above this proves that the saved names are exactly those of the table,
  // with nothing extra.
  EXPECT_EQ(saved->valueNames(kMain).size(), valueTable().size());

  // One mapping takes three values, and ReleaseKeyMap is the fourth.
  EXPECT_EQ(saved->valueNames(kKey).size(), 4u);
  EXPECT_EQ(saved->dword(kKey, "KeyVirt0"), 1u);
  EXPECT_EQ(saved->dword(kKey, "KeyCode0"), 13u);
  EXPECT_EQ(saved->dword(kKey, "KeyCmd0"), 40027u);
  EXPECT_EQ(saved->dword(kKey, "ReleaseKeyMap"), 1u);
  EXPECT_TRUE(saved->valueNames(kBookmark).empty());

  // A second start reads back exactly what the first one wrote.
  const test::EngineHandle engine2 = test::createEngine();
  // Uses a second engine, so the values cannot simply have survived in the first one.
  Settings again(engine2.get());
  again.load(*saved);
  RegistryStore second(folder_ + "/second.reg");
  ASSERT_TRUE(again.save(second));
  // Comparing the whole text also covers the key map and the order of the values.
  EXPECT_EQ(second.toText(), saved->toText());
}

TEST_F(SettingsTest, EveryStoredValueSurvivesLoadAndSave) {
  RegistryStore store(path_);
  // Stores the non-default value of each row, so a value that is lost comes back as its default
  // and fails the comparison.
  for (const auto& row : valueTable()) store.setValue(kMain, row.name, row.other);
  auto saved = loadAndSave(store);
  for (const auto& row : valueTable()) {
    const auto got = saved->value(kMain, row.name);
    EXPECT_TRUE(same(got, row.other)) << row.name << ": " << describe(got);
  }
}

TEST_F(SettingsTest, LoadedValuesReachTheFieldsAndTheEngine) {
  RegistryStore store(path_);
  for (const auto& row : valueTable()) store.setValue(kMain, row.name, row.other);
  Settings s(engine_.get());
  s.load(store);
  // The stored 0xFFFFFFF0 is read as a signed number: 2^32 - 16 stands for -16.
  EXPECT_EQ(s.windowLeft, -16);
  EXPECT_EQ(s.resumeTrack, 17);
  EXPECT_EQ(s.lastDir, "/home/user/Music/华语");
  EXPECT_EQ(s.startPlayTimer.hour, 7);
  EXPECT_EQ(s.startPlayTimer.minute, 30);
  EXPECT_EQ(s.startPlayTimer.second, 15);
  EXPECT_EQ(s.lyricsFont.toBytes(), customFontBytes());

  EqualizerSettings eq{};
  mapGetEqualizer(engine_.get(), &eq);
  // An enable value other than 0 or 1 is passed on as it is, not reduced to 1.
  EXPECT_EQ(eq.enable, 5);
  EXPECT_EQ(eq.preamp, 40);
  EXPECT_EQ(eq.bands[0], 0);
  EXPECT_EQ(eq.bands[9], 64);
  EXPECT_EQ(mapGetBassBoost(engine_.get()), 13);
  EffectParams reverb{};
  mapGetEffect(engine_.get(), MAP_EFFECT_REVERB, &reverb);
  EXPECT_EQ(reverb.enable, 3);
  EXPECT_EQ(reverb.rate, 26);
  EXPECT_EQ(reverb.delay, 150);
  OutputOptions out{};
  mapGetOutputOptions(engine_.get(), &out);
  EXPECT_EQ(out.bufferLen, 800);
  EXPECT_EQ(out.prebuffer, 30);
  StreamingOptions net{};
  mapGetStreamingOptions(engine_.get(), &net);
  EXPECT_EQ(net.bufferBlocks, 64);
  EXPECT_EQ(net.prebufferBlocks, 20);
  EXPECT_STREQ(net.proxy, "proxy.example:8080");
}

// Dialogs change the effects in the engine directly; the save takes them from there.
TEST_F(SettingsTest, SaveTakesEffectEqualizerAndBassFromTheEngine) {
  RegistryStore store(path_);
  Settings s(engine_.get());
  s.load(store);
  // In the order enable, delay, rate, which the saved values below confirm: 400 becomes EchoDelay
  // and 33 becomes EchoRate.
  const EffectParams echo{1, 400, 33};
  mapSetEffect(engine_.get(), MAP_EFFECT_ECHO, &echo);
  const EffectParams surround{1, 0, 80};
  mapSetEffect(engine_.get(), MAP_EFFECT_SURROUND, &surround);
  EqualizerSettings eq{1, 25, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  mapSetEqualizer(engine_.get(), &eq);
  mapSetBassBoost(engine_.get(), 9);
  // Nothing was assigned to the fields of s after the load, so the values found in the file can
  // only come from the engine.
  ASSERT_TRUE(s.save(store));
  auto saved = reread();
  EXPECT_EQ(saved->dword(kMain, "EchoEnable"), 1u);
  EXPECT_EQ(saved->dword(kMain, "EchoDelay"), 400u);
  EXPECT_EQ(saved->dword(kMain, "EchoRate"), 33u);
  EXPECT_EQ(saved->dword(kMain, "SurroundRate"), 80u);
  EXPECT_EQ(saved->dword(kMain, "EqEnable"), 1u);
  EXPECT_EQ(saved->dword(kMain, "Preamp"), 25u);
  EXPECT_EQ(saved->dword(kMain, "EqBank1"), 1u);
  EXPECT_EQ(saved->dword(kMain, "EqBank10"), 10u);
  EXPECT_EQ(saved->dword(kMain, "BassBoost"), 9u);
}

// A prebuffer larger than the buffer is cut to the buffer's size: 40 with a buffer of 10 becomes
// 10. The same number has to appear in the settings, in the engine and in the file.
TEST_F(SettingsTest, StreamingPrebufferIsLimitedToTheBuffer) {
  RegistryStore store(path_);
  store.setDword(kMain, "StreamingBuffer", 10);
  store.setDword(kMain, "StreamingPreBuffer", 40);
  Settings s(engine_.get());
  s.load(store);
  EXPECT_EQ(s.streamingBuffer, 10);
  EXPECT_EQ(s.streamingPreBuffer, 10);
  StreamingOptions net{};
  mapGetStreamingOptions(engine_.get(), &net);
  EXPECT_EQ(net.bufferBlocks, 10);
  EXPECT_EQ(net.prebufferBlocks, 10);
  ASSERT_TRUE(s.save(store));
  EXPECT_EQ(reread()->dword(kMain, "StreamingPreBuffer"), 10u);
}

// The engine takes the output options together or not at all. Because the length 5 is refused, the
// prebuffer of 50 and the fade stored with it do not arrive either, yet the settings keep the
// user's numbers and save them again.
TEST_F(SettingsTest, RefusedOutputBufferStaysInSettingsWhileEngineKeepsItsOptions) {
  OutputOptions before{};
  mapGetOutputOptions(engine_.get(), &before);
  RegistryStore store(path_);
  store.setDword(kMain, "OutputBufferLen", 5);
  store.setDword(kMain, "OutputPrebuffer", 50);
  store.setDword(kMain, "OutputFade", 1);
  Settings s(engine_.get());
  s.load(store);
  EXPECT_EQ(s.outputBufferLen, 5);
  EXPECT_EQ(s.outputPrebuffer, 50);

  OutputOptions after{};
  mapGetOutputOptions(engine_.get(), &after);
  EXPECT_EQ(after.priority, before.priority);
  EXPECT_EQ(after.bufferLen, before.bufferLen);
  EXPECT_EQ(after.prebuffer, before.prebuffer);
  EXPECT_EQ(after.scanCompletely, before.scanCompletely);
  EXPECT_EQ(after.fade, before.fade);
  EXPECT_EQ(after.suppressZeroSamples, before.suppressZeroSamples);
  EXPECT_EQ(after.alwaysOpenDev, before.alwaysOpenDev);
  // The refusal is reported to a caller that pushes the settings itself.
  EXPECT_FALSE(s.applyToEngine(engine_.get()));

  ASSERT_TRUE(s.save(store));
  EXPECT_EQ(reread()->dword(kMain, "OutputBufferLen"), 5u);
}

// The stored 1 is replaced during the load, so the save that follows also changes the file to 0.
TEST_F(SettingsTest, TrayIconIsForcedOff) {
  RegistryStore store(path_);
  store.setDword(kMain, "TrayIcon", 1);
  Settings s(engine_.get());
  s.load(store);
  EXPECT_EQ(s.trayIcon, 0);
  ASSERT_TRUE(s.save(store));
  EXPECT_EQ(reread()->dword(kMain, "TrayIcon"), 0u);
}

// Values a damaged or hostile file may hold; each loads as its default (and
// reaches neither the engine nor the saved file).
struct BadValue {
  const char* name;
  RegistryValue stored;
};

// Runs on the same fixture as the plain tests, once for each bad value.
class SettingsBadValueTest : public SettingsTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(SettingsBadValueTest, LoadsAsTheDefault) {
  RegistryStore store(path_);
  store.setValue(kMain, GetParam().name, GetParam().stored);
  auto saved = loadAndSave(store);
  const auto got = saved->value(kMain, GetParam().name);
  // The default has to be in the file itself, so the bad value is replaced there and does not come
  // back at the next start.
  EXPECT_TRUE(same(got, defaultOf(GetParam().name))) << describe(got);
}

// Covers numbers outside their range, values of the wrong type and binary records of the wrong
// size. Unlike a preset file, which limits a number to the nearest end, the registry falls back to
// the default: EqBank1 with 1000 becomes 31, not 64. 0xFFFFFF9C is -100 as a signed number, and
// 0x80000000 is the lowest one possible. The font record must have exactly 92 bytes, so both 91
// and 93 are refused.
INSTANTIATE_TEST_SUITE_P(Values, SettingsBadValueTest,
                         ::testing::Values(BadValue{"Preamp", D(65)}, BadValue{"EqBank5", D(0xFFFFFFFF)},
                                           BadValue{"EqBank10", S("31")}, BadValue{"BassBoost", D(21)},
                                           BadValue{"Preamp", D(0xFFFFFF9C)}, BadValue{"EqBank1", D(1000)},
                                           BadValue{"SurroundRate", D(101)}, BadValue{"3DChorusRate", D(0x80000000)},
                                           BadValue{"ReverbRate", D(101)}, BadValue{"EchoRate", D(0xFFFFFF9C)},
                                           BadValue{"ReverbDelay", D(10001)}, BadValue{"EchoDelay", D(0x80000000)},
                                           BadValue{"OutputPrebuffer", D(101)}, BadValue{"SleepMinutes", D(0)},
                                           BadValue{"SleepMinutes", D(1000)}, BadValue{"ReverbDelay", S("100")},
                                           BadValue{"Window Left", B({1, 2, 3, 4})}, BadValue{"LastDir", D(5)},
                                           BadValue{"SkinFile", B({'a', 0})}, BadValue{"PresetName", D(1)},
                                           BadValue{"LyricsFont", B(std::vector<uint8_t>(93, 0x11))},
                                           BadValue{"LyricsFont", B(std::vector<uint8_t>(91, 0x11))},
                                           BadValue{"LyricsFont", B({})}, BadValue{"LyricsFont", S("System")},
                                           BadValue{"StartPlayTimer", B(std::vector<uint8_t>(15, 0))},
                                           BadValue{"StartPlayTimer", B(timeBytes(24, 0, 0))},
                                           BadValue{"StartPlayTimer", B(timeBytes(12, 60, 0))},
                                           BadValue{"StartPlayTimer", D(0)}, BadValue{"ShowMode", S("3")}));

// Writes the three values that make up one complete mapping; the tests then damage single values
// of it.
void putMapping(RegistryStore& store, int index, uint32_t flags, uint32_t code, uint32_t command) {
  const std::string i = std::to_string(index);
  store.setDword(kKey, "KeyVirt" + i, flags);
  store.setDword(kKey, "KeyCode" + i, code);
  store.setDword(kKey, "KeyCmd" + i, command);
}

// Indices 1, 3 and 5 are dropped because one of their three values has the wrong type, is missing
// or is too large. The others keep their order and close up, so the stored indices 0, 2, 4, 6 and
// 98 are saved as 0 to 4.
TEST_F(SettingsTest, KeyMapSkipsIncompleteIndicesAndRenumbersOnSave) {
  RegistryStore store(path_);
  putMapping(store, 0, 0x01, 13, 40027);
  putMapping(store, 1, 0x01, 37, 40074);
  store.setString(kKey, "KeyCode1", "37");  // wrong type: as if missing
  putMapping(store, 2, 0x05, 39, 40075);
  putMapping(store, 3, 0x01, 50, 122);
  store.deleteValue(kKey, "KeyVirt3");
  putMapping(store, 4, 0x09, 52, 40037);
  putMapping(store, 5, 0x01, 0x10000, 40038);  // wider than a key code
  putMapping(store, 6, 0x01, 54, 40038);
  putMapping(store, 98, 0x11, 119, 40004);
  putMapping(store, 99, 0x01, 120, 40016);  // beyond the indices read
  store.setDword(kKey, "ReleaseKeyMap", 0);

  Settings s(engine_.get());
  s.load(store);
  const KeyMap expected = {
      {0x01, 13, 40027}, {0x05, 39, 40075}, {0x09, 52, 40037}, {0x01, 54, 40038}, {0x11, 119, 40004}};
  EXPECT_EQ(s.keyMap, expected);
  EXPECT_EQ(s.releaseKeyMap, 0);

  ASSERT_TRUE(s.save(store));
  auto saved = reread();
  // Five mappings of three values and ReleaseKeyMap make 16. An exact count also shows that the
  // values under the old, higher indices were removed from the store.
  EXPECT_EQ(saved->valueNames(kKey).size(), expected.size() * 3 + 1);
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(saved->dword(kKey, "KeyVirt" + n), expected[i].flags) << i;
    EXPECT_EQ(saved->dword(kKey, "KeyCode" + n), expected[i].keyCode) << i;
    EXPECT_EQ(saved->dword(kKey, "KeyCmd" + n), expected[i].command) << i;
  }
  EXPECT_EQ(saved->dword(kKey, "ReleaseKeyMap"), 0u);
}

// An existing key without values means that the user has removed all mappings, while an absent key
// means a first run. Only the latter brings the default map, so the two must not be confused.
TEST_F(SettingsTest, EmptyKeySubkeyMeansAnEmptyMapNotTheDefault) {
  RegistryStore store(path_);
  store.createKey(kKey);
  Settings s(engine_.get());
  s.load(store);
  EXPECT_TRUE(s.keyMap.empty());
  EXPECT_EQ(s.releaseKeyMap, 1);
}

TEST(KeyMapTables, DefaultAndResetMaps) {
  EXPECT_EQ(defaultKeyMap(), (KeyMap{{0x01, 13, 40027}}));
  // The character literals are key codes, so '2' is 50 and '4' is 52.
  const KeyMap reset = {{0x01, 13, 40027}, {0x01, 37, 40074},  {0x01, 39, 40075},  {0x01, '2', 122},
                        {0x01, '8', 124},  {0x01, '5', 40203}, {0x01, '4', 40037}, {0x01, '6', 40038}};
  EXPECT_EQ(resetKeyMap(), reset);
}

// There are eight slots, 0 to 7, and a bookmark stays in its own slot even when those before it
// are empty. An empty string and a value of the wrong type both give an empty slot, and BookMark8
// lies beyond the last one.
TEST_F(SettingsTest, BookmarkSlotsKeepTheirNumbersAndLeaveNoStaleValues) {
  // Grows past 400 bytes with multi-byte characters, to show that a long path is neither shortened
  // nor damaged.
  std::string longPath = "/music/";
  while (longPath.size() < 400) longPath += "很长的文件夹名字/";
  longPath += "song.mp3";
  RegistryStore store(path_);
  store.setString(kBookmark, "BookMark0", "/music/a.mp3");
  store.setString(kBookmark, "BookMark2", "");
  store.setString(kBookmark, "BookMark3", longPath);
  store.setDword(kBookmark, "BookMark4", 7);
  store.setString(kBookmark, "BookMark7", "/music/list.m3u");
  store.setString(kBookmark, "BookMark8", "/music/ninth.mp3");

  Settings s(engine_.get());
  s.bookmarks[5] = "left over from before the load";
  s.load(store);
  const BookmarkSlots expected = {"/music/a.mp3", "", "", longPath, "", "", "", "/music/list.m3u"};
  EXPECT_EQ(s.bookmarks, expected);

  s.bookmarks[3].clear();
  ASSERT_TRUE(s.save(store));
  auto saved = reread();
  // Empty slots are not written, and their old values are deleted. Only slots 0 and 7 remain;
  // BookMark3 was just cleared, and the stale BookMark2, BookMark4 and BookMark8 go too.
  EXPECT_EQ(saved->valueNames(kBookmark).size(), 2u);
  EXPECT_EQ(saved->string(kBookmark, "BookMark0"), "/music/a.mp3");
  EXPECT_EQ(saved->string(kBookmark, "BookMark7"), "/music/list.m3u");

  s.bookmarks[3] = longPath;
  ASSERT_TRUE(s.save(store));
  Settings again(engine_.get());
  again.load(*reread());
  EXPECT_EQ(again.bookmarks[3], longPath);
}

// Only dots after the last slash count, so "/dots.in/folder" keeps its whole last part. Without a
// slash there is no name at all, and a name that starts with a dot is empty as well.
TEST(BookmarkDisplayName, NameAfterTheLastSlashUpToItsFirstDot) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/music/song.mp3", "song"},
               {"/music/a.b.c.wav", "a"},
               {"/dots.in/folder", "folder"},
               {"/music/.hidden.mp3", ""},
               {"no-slash.mp3", ""},
               {"/music/", ""},
               {"/music/播放列表.m3u", "播放列表"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(bookmarkDisplayName(c.path), c.name) << c.path;
}

TEST_F(SettingsTest, EngineValuesPushAndReadBack) {
  Settings a;
  a.surroundEnable = 1;
  a.surroundRate = 40;
  a.chorus3DEnable = 1;
  a.chorus3DRate = 60;
  a.reverbEnable = 1;
  a.reverbRate = 24;
  a.reverbDelay = 180;
  a.echoEnable = 1;
  a.echoRate = 35;
  a.echoDelay = 250;
  a.eqEnable = 1;
  a.preamp = 20;
  // Gives 7, 10, 13 and so on up to 34, so each band differs and stays within the range 0 to 64.
  for (int band = 0; band < MAP_EQ_BANDS; ++band) a.eqBank[band] = 3 * band + 7;
  a.bassBoost = 17;
  a.outputPriority = 1;
  a.outputBufferLen = 1200;
  a.outputPrebuffer = 55;
  a.outputFade = 1;
  a.scanCompletely = 1;
  a.suppressZeroSamples = 1;
  a.alwaysOpenDev = 0;
  a.streamingBuffer = 48;
  a.streamingPreBuffer = 24;
  a.streamingUseProxy = 1;
  a.streamingProxy = "10.0.0.1:3128";
  a.streamingUserAgent = "Cadenzo/0.1";
  ASSERT_TRUE(a.applyToEngine(engine_.get()));

  // Looks at the engine directly once, because a field mixed up in the same way on the way in and
  // on the way out would pass the comparison of a and b.
  EffectParams chorus{};
  mapGetEffect(engine_.get(), MAP_EFFECT_CHORUS, &chorus);
  EXPECT_EQ(chorus.enable, 1);
  EXPECT_EQ(chorus.rate, 60);

  Settings b;
  b.readFromEngine(engine_.get());
  // Puts the numeric fields of one object into a vector, so both objects are compared in a single
  // check and in the same order.
  const auto fields = [](const Settings& s) {
    std::vector<int32_t> v = {s.surroundEnable,      s.surroundRate,     s.chorus3DEnable,
                              s.chorus3DRate,        s.reverbEnable,     s.reverbRate,
                              s.reverbDelay,         s.echoEnable,       s.echoRate,
                              s.echoDelay,           s.eqEnable,         s.preamp,
                              s.bassBoost,           s.outputPriority,   s.outputBufferLen,
                              s.outputPrebuffer,     s.outputFade,       s.scanCompletely,
                              s.suppressZeroSamples, s.alwaysOpenDev,    s.streamingBuffer,
                              s.streamingPreBuffer,  s.streamingUseProxy};
    v.insert(v.end(), std::begin(s.eqBank), std::end(s.eqBank));
    return v;
  };
  EXPECT_EQ(fields(b), fields(a));
  EXPECT_EQ(b.streamingProxy, a.streamingProxy);
  EXPECT_EQ(b.streamingUserAgent, a.streamingUserAgent);
}

TEST(SettingsRecords, LongProxyIsCutAtACharacterBoundaryForTheEngineRecord) {
  Settings s;
  // With its terminator this text is one byte longer than MAP_TEXT_BYTES. A cut at the last free
  // byte would keep half of the two-byte character, so the whole character has to go.
  s.streamingProxy = std::string(MAP_TEXT_BYTES - 2, 'x') + "é";  // the two-byte character does not fit
  const StreamingOptions o = s.streamingOptions();
  EXPECT_EQ(std::string(o.proxy), std::string(MAP_TEXT_BYTES - 2, 'x'));
}

// Counts the renames onto the store's file in its folder: an atomic save is
// exactly one.
class RenameCounter {
 public:
  // Only events after this point are seen, so the counter has to be created after the preparations
  // and before the save it measures.
  RenameCounter(const std::string& folder, std::string name) : name_(std::move(name)) {
    // Non-blocking, since the loop in renames() reads until the queue is empty and would otherwise
    // wait there for another event.
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~RenameCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Renames onto the file, and -1 when the file was written in place.
  int renames() {
    int count = 0;
    // The kernel writes inotify_event records straight into the buffer, so it needs their
    // alignment.
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
        if (ev->len > 0 && name_ == ev->name) {
          // A temporary file is closed under its own name and does not match. A close after
          // writing under the watched name means that the file itself was opened and changed.
          if (ev->mask & IN_CLOSE_WRITE) return -1;
          if (ev->mask & IN_MOVED_TO) ++count;
        }
        // Records vary in length: the name follows the fixed part, and len includes its padding.
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
    // Reading uses the events up, so another call would count only the renames that happened
    // since.
    return count;
  }

 private:
  std::string name_;
  int fd_ = -1;
};

TEST_F(SettingsTest, SaveWritesTheFileOnceAndKeepsOtherKeys) {
  RegistryStore store(path_);
  // A value under a key that Settings does not manage; the save has to carry it along instead of
  // rewriting the file from its own values alone.
  store.setDword(kMain + "\\Power", "OldBattery", 60);
  Settings s(engine_.get());
  s.load(store);
  s.bookmarks[1] = "/music/b.mp3";
  RenameCounter counter(folder_, "registry.reg");
  ASSERT_TRUE(counter.ok());
  ASSERT_TRUE(s.save(store));
  EXPECT_EQ(counter.renames(), 1);
  EXPECT_EQ(reread()->dword(kMain + "\\Power", "OldBattery"), 60u);
}

TEST_F(SettingsTest, SaveReportsAFileThatCannotBeWritten) {
  const std::string notAFolder = folder_ + "/plain-file";
  std::ofstream(notAFolder) << "x";
  // The path leads through a regular file as if it were a folder, so no file can be created there,
  // whatever rights the test runs with.
  RegistryStore store(notAFolder + "/registry.reg");
  Settings s(engine_.get());
  s.load(store);
  EXPECT_FALSE(s.save(store));
}

// The whole life of the deep-key file at a start: load, the settings' own
// load and save at quit, and the end of the store. Each once overflowed the
// stack; now the file is kept aside and the defaults are saved.
TEST_F(SettingsTest, DeepKeyFileGivesTheDefaultsThroughLoadSaveAndTheEnd) {
  std::ofstream(path_, std::ios::binary) << test::deepKeyFile(100000);
  {
    auto store = std::make_unique<RegistryStore>(path_);
    // The failed load is expected here, so whatever it prints to the error output is kept out of
    // the test log.
    testing::internal::CaptureStderr();
    // The load reports failure, but the store can still be used: the settings read their defaults
    // from it and save into it.
    EXPECT_FALSE(store->load());
    testing::internal::GetCapturedStderr();
    Settings s(engine_.get());
    s.load(*store);
    EXPECT_EQ(s.outputBufferLen, 500);
    EXPECT_TRUE(s.save(*store));
  }
  const auto saved = reread();
  EXPECT_EQ(saved->dword(kMain, "OutputBufferLen"), 500u);
  // Only the settings' own tree is in the new file, and no key of the deep file was carried over.
  EXPECT_EQ(saved->subkeys(""), std::vector<std::string>{"Software"});
}

}  // namespace
}  // namespace cadenzo::settings
