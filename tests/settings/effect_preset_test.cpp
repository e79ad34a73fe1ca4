/*
 * Checks how an effect preset file is read and applied to an engine. The fixture gives each test
 * an engine with known settings; a test writes a preset as text, applies it and compares snapshots
 * of the engine taken before and after. A file is either refused as a whole, leaving the engine
 * untouched, or accepted, in which case the keys it holds are applied and the rest of the engine's
 * values stay. The last test looks at the folder for the user's presets instead and needs no
 * engine.
 */
#include "settings/effect_preset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "tests/support/engine_handle.h"
#include "tests/support/test_home.h"

namespace cadenzo::settings {
namespace {

// A snapshot of everything a preset can change, read through the engine's public calls. Since it
// is a copy, it stays valid as "before" while the engine changes.
struct EngineState {
  EqualizerSettings equalizer{};
  EffectParams effects[4]{};
  int32_t bassBoost = 0;

  explicit EngineState(PlayerEngine* engine) {
    mapGetEqualizer(engine, &equalizer);
    // The effects are stored under their engine index, so the tests can look them up with the
    // MAP_EFFECT constants.
    for (int32_t i = 0; i < 4; ++i) mapGetEffect(engine, i, &effects[i]);
    bassBoost = mapGetBassBoost(engine);
  }
  // Compares bytes, which covers each field without naming it. The value-initialised members
  // matter here, as a byte the engine does not fill is then zero on both sides.
  bool operator==(const EngineState& other) const {
    return std::memcmp(&equalizer, &other.equalizer, sizeof equalizer) == 0 &&
           std::memcmp(effects, other.effects, sizeof effects) == 0 && bassBoost == other.bassBoost;
  }
};

class EffectPresetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the engine is created, so that the variable is already in place when the engine
    // comes up.
    setenv("CADENZO_AUDIO", "null", 1);
    engine_ = test::createEngine();
    ASSERT_NE(engine_, nullptr);
    // A known, non-default starting point so "kept" is visible.
    EqualizerSettings equalizer{0, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    mapSetEqualizer(engine(), &equalizer);
    // The order of the fields is enable, delay, rate.
    const EffectParams echo{0, 300, 40};
    mapSetEffect(engine(), MAP_EFFECT_ECHO, &echo);
    mapSetBassBoost(engine(), 5);
  }

  PlayerEngine* engine() { return engine_.get(); }

  std::string writePreset(const std::string& text) {
    // Every call asks for a fresh folder, so no preset of an earlier call is left to be read by
    // mistake.
    const std::string path = test::freshFolder() + "/test.EQF";
    EXPECT_TRUE(platform::writeFileAtomically(path, text));
    return path;
  }

  test::EngineHandle engine_;
};

// The refusals are, in order: another version, no [Cadenzo] section, its name in the wrong case,
// the Version key in the wrong case, and an empty version. Each text also carries Enable=1, which
// differs from the fixture's 0, so a file applied in part would show.
TEST_F(EffectPresetTest, RefusedFilesChangeNothing) {
  const char* const refused[] = {
      "[Cadenzo]\r\nVersion=101\r\n[Cadenzo Equalizer]\r\nEnable=1\r\n[Cadenzo BassBoost]\r\nRate=9\r\n",
      "[Cadenzo Equalizer]\r\nEnable=1\r\n[Cadenzo BassBoost]\r\nRate=9\r\n",
      "[cadenzo]\r\nVersion=100\r\n[Cadenzo Equalizer]\r\nEnable=1\r\n",
      "[Cadenzo]\r\nversion=100\r\n[Cadenzo Equalizer]\r\nEnable=1\r\n",
      "[Cadenzo]\r\nVersion=\r\n[Cadenzo Equalizer]\r\nEnable=1\r\n",
  };
  for (const char* text : refused) {
    const EngineState before(engine());
    EXPECT_FALSE(applyPreset(writePreset(text), engine())) << text;
    EXPECT_TRUE(EngineState(engine()) == before) << text;
  }
  EXPECT_FALSE(applyPreset(test::freshFolder() + "/missing.EQF", engine()));
}

TEST_F(EffectPresetTest, OnlyPresentKeysChange) {
  const EngineState before(engine());
  ASSERT_TRUE(applyPreset(writePreset("[Cadenzo]\r\nVersion=100\r\n[Cadenzo Equalizer]\r\nEnable=1\r\n"), engine()));
  // Starts from the old state and changes the one expected field, so that any other difference
  // fails the comparison.
  EngineState expected = before;
  expected.equalizer.enable = 1;
  EXPECT_TRUE(EngineState(engine()) == expected);
}

TEST_F(EffectPresetTest, KeysAreCaseSensitive) {
  const EngineState before(engine());
  // Keys in the wrong case do not make the file invalid. It is accepted and the unknown keys are
  // passed over.
  ASSERT_TRUE(applyPreset(
      writePreset(
          "[Cadenzo]\r\nVersion=100\r\n[Cadenzo Equalizer]\r\nenable=1\r\npreamp=3\r\n[Cadenzo Echo]\r\nrate=9\r\n"),
      engine()));
  EXPECT_TRUE(EngineState(engine()) == before);
}

TEST_F(EffectPresetTest, BassBoostIsClampedByTheEngine) {
  ASSERT_TRUE(applyPreset(writePreset("[Cadenzo]\r\nVersion=100\r\n[Cadenzo BassBoost]\r\nRate=30\r\n"), engine()));
  EXPECT_EQ(mapGetBassBoost(engine()), 20);
}

// Numbers beyond a limit move to the nearest end of the range instead of being dropped: band 65
// becomes 64 and -1 becomes 0. Values too large for 32 bits, such as 99999999999, must also end at
// 64 and not wrap around. The text uses bare line feeds, so both kinds of line end are covered by
// the tests.
TEST_F(EffectPresetTest, ValuesOutsideTheirRangesAreLimited) {
  std::string text = "[Cadenzo]\nVersion=100\n[Cadenzo Equalizer]\nEnable=1\nPreamp=-100\n";
  const char* const bands[MAP_EQ_BANDS] = {"65", "-1", "99999999999", "-99999999999", "31",
                                           "0",  "64", "1000",        "-2147483648",  "2147483647"};
  for (int band = 0; band < MAP_EQ_BANDS; ++band) text += std::to_string(band) + "=" + bands[band] + "\n";
  text +=
      "[Cadenzo Surround]\nRate=250\n[Cadenzo 3D Chorus]\nEnable=1\nRate=500\n"
      "[Cadenzo Reverb]\nEnable=1\nDelay=-50\nRate=1000\n[Cadenzo Echo]\nEnable=1\nDelay=99999\nRate=-7\n"
      "[Cadenzo BassBoost]\nRate=-4\n";
  ASSERT_TRUE(applyPreset(writePreset(text), engine()));
  const EngineState after(engine());
  EXPECT_EQ(after.equalizer.preamp, 0);
  const int32_t limited[MAP_EQ_BANDS] = {64, 0, 64, 0, 31, 0, 64, 64, 0, 64};
  for (int band = 0; band < MAP_EQ_BANDS; ++band) EXPECT_EQ(after.equalizer.bands[band], limited[band]) << band;
  EXPECT_EQ(after.effects[MAP_EFFECT_SURROUND].rate, 100);
  EXPECT_EQ(after.effects[MAP_EFFECT_CHORUS].rate, 100);
  EXPECT_EQ(after.effects[MAP_EFFECT_REVERB].delay, 0);
  EXPECT_EQ(after.effects[MAP_EFFECT_REVERB].rate, 100);
  EXPECT_EQ(after.effects[MAP_EFFECT_ECHO].delay, MAP_EFFECT_DELAY_MAX_MS);
  EXPECT_EQ(after.effects[MAP_EFFECT_ECHO].rate, 0);
  EXPECT_EQ(after.bassBoost, 0);
}

TEST_F(EffectPresetTest, EverySectionReachesItsTarget) {
  std::string text = "[Cadenzo]\nVersion=100\n[Cadenzo Equalizer]\nEnable=1\nPreamp=25\n";
  // Gives the bands 40 to 49, all different, so a value that reaches the wrong band is noticed.
  for (int band = 0; band < MAP_EQ_BANDS; ++band) text += std::to_string(band) + "=" + std::to_string(40 + band) + "\n";
  text +=
      "[Cadenzo Surround]\nEnable=1\nRate=30\n[Cadenzo 3D Chorus]\nEnable=1\nRate=20\n"
      "[Cadenzo Reverb]\nEnable=1\nDelay=120\nRate=35\n[Cadenzo Echo]\nEnable=1\nDelay=250\nRate=45\n"
      "[Cadenzo BassBoost]\nRate=12\n";
  const auto preset = readPreset(writePreset(text));
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->preamp, 25);
  EXPECT_EQ(preset->bands[0], 40);
  EXPECT_EQ(preset->bands[9], 49);
  EXPECT_EQ(preset->surround.rate, 30);
  // The text has no Delay for this effect. An empty optional keeps "not stated" apart from a
  // stated 0, and that is what lets applying leave such values alone.
  EXPECT_EQ(preset->surround.delay, std::nullopt);
  EXPECT_EQ(preset->chorus.rate, 20);
  EXPECT_EQ(preset->reverb.delay, 120);
  EXPECT_EQ(preset->echo.delay, 250);
  EXPECT_EQ(preset->echo.rate, 45);

  applyPreset(*preset, engine());
  const EngineState after(engine());
  EXPECT_EQ(after.equalizer.enable, 1);
  EXPECT_EQ(after.equalizer.preamp, 25);
  for (int band = 0; band < MAP_EQ_BANDS; ++band) EXPECT_EQ(after.equalizer.bands[band], 40 + band);
  EXPECT_EQ(after.effects[MAP_EFFECT_SURROUND].enable, 1);
  EXPECT_EQ(after.effects[MAP_EFFECT_SURROUND].rate, 30);
  EXPECT_EQ(after.effects[MAP_EFFECT_CHORUS].rate, 20);
  EXPECT_EQ(after.effects[MAP_EFFECT_REVERB].delay, 120);
  EXPECT_EQ(after.effects[MAP_EFFECT_REVERB].rate, 35);
  EXPECT_EQ(after.effects[MAP_EFFECT_ECHO].delay, 250);
  EXPECT_EQ(after.effects[MAP_EFFECT_ECHO].rate, 45);
  EXPECT_EQ(after.bassBoost, 12);
}

TEST(PresetFolder, IsCreatedInTheUserFolder) {
  const auto folder = presetFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, test::testHome() + "/Presets");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));
  // The folder exists by now, and asking again must return the same path instead of failing.
  EXPECT_EQ(presetFolder(), folder);
}

}  // namespace
}  // namespace cadenzo::settings
