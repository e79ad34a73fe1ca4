/*
 * Checks how presets are listed and found by name, and that the shipped ones are usable. The
 * shipped presets are listed from the default folders, parsed, and applied to a real engine to see
 * their effect. The list rules are tested apart from them on folders the test fills itself, and
 * the name search on a list built in memory.
 */
#include "settings/preset_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "platform/atomic_file.h"
#include "settings/effect_preset.h"
#include "tests/support/engine_handle.h"
#include "tests/support/test_home.h"

namespace cadenzo::settings {
namespace {

// Keeps the order of the list, so comparing the names also checks how listPresets() sorts.
std::vector<std::string> namesOf(const std::vector<PresetFile>& presets) {
  std::vector<std::string> names;
  for (const PresetFile& preset : presets) names.push_back(preset.name);
  return names;
}

// A failed ASSERT returns from this helper only; the calling test is marked as failed but runs on.
void writeFile(const std::string& path, const std::string& text) {
  ASSERT_TRUE(platform::writeFileAtomically(path, text)) << path;
}

const std::vector<std::string> kShipped = {"Bass", "Classical", "Flat", "Jazz", "Pop", "Rock", "Vocal"};

// The build copies the shipped presets beside this test binary, as it does
// beside the player.
TEST(ShippedPresets, AreFoundBesideTheProgramAndAllRead) {
  const auto presets = listPresets();
  ASSERT_EQ(namesOf(presets), kShipped);
  for (const PresetFile& file : presets) {
    SCOPED_TRACE(file.name);
    const auto preset = readPreset(file.path);
    ASSERT_TRUE(preset.has_value());
    ASSERT_EQ(preset->equalizerEnable, 1);
    ASSERT_TRUE(preset->preamp.has_value());
    // Larger codes are quieter and 31 is the neutral one used by Flat, so "never raises" means 31
    // or more.
    EXPECT_GE(*preset->preamp, 31) << "a preset never raises the preamp, so boosted bands do not clip";
    for (const auto& band : preset->bands) {
      // Must stop here when a band is missing, because the next lines read the optional.
      ASSERT_TRUE(band.has_value());
      EXPECT_GE(*band, 0);
      EXPECT_LE(*band, 64);
    }
    // Every preset states each effect, so picking one gives the same sound
    // whatever was set before.
    for (const auto* effect : {&preset->surround, &preset->chorus, &preset->reverb, &preset->echo})
      EXPECT_EQ(effect->enable, 0);
    ASSERT_TRUE(preset->bassBoost.has_value());
    EXPECT_GE(*preset->bassBoost, 0);
    EXPECT_LE(*preset->bassBoost, 20);
  }
}

TEST(ShippedPresets, ShapeTheBandsTheirNamesPromise) {
  setenv("CADENZO_AUDIO", "null", 1);
  const test::EngineHandle engine = test::createEngine();
  ASSERT_NE(engine, nullptr);
  const auto presets = listPresets();
  // Applies one preset by name to the shared engine and returns the equalizer that results. An
  // unknown name falls back to index 0, so the test reports it and goes on instead of reading an
  // empty optional.
  auto apply = [&](const std::string& name) {
    const auto found = findPreset(presets, name);
    EXPECT_TRUE(found.has_value()) << name;
    EXPECT_TRUE(applyPreset(presets.at(found.value_or(0)).path, engine.get()));
    EqualizerSettings equalizer{};
    mapGetEqualizer(engine.get(), &equalizer);
    return equalizer;
  };

  const EqualizerSettings bass = apply("Bass");
  EXPECT_LT(bass.bands[0], 31);  // smaller codes boost
  EXPECT_EQ(bass.bands[9], 31);
  EXPECT_GT(mapGetBassBoost(engine.get()), 0);

  // Relies on Bass having been applied just before on the same engine; otherwise there would be no
  // boost to undo.
  const EqualizerSettings flat = apply("Flat");
  EXPECT_EQ(flat.enable, 1);
  EXPECT_EQ(flat.preamp, 31);
  for (int32_t band : flat.bands) EXPECT_EQ(band, 31);
  EXPECT_EQ(mapGetBassBoost(engine.get()), 0) << "Flat undoes the Bass preset's boost";

  const EqualizerSettings classical = apply("Classical");
  EXPECT_EQ(classical.bands[0], 31);
  EXPECT_GT(classical.bands[9], 31);  // treble cut
}

// The user's folder comes first and wins: rock.eqf hides the shipped Rock.EQF although the case
// differs, and the list shows the user's spelling. The text file, the file with nothing before its
// extension and the folder named like a preset are left out, and a folder that does not exist is
// skipped without an error.
TEST(PresetList, MergesFoldersAndAUserCopyHidesTheShippedOne) {
  const std::string user = test::freshFolder("user");
  const std::string shipped = test::freshFolder("shipped");
  writeFile(user + "/rock.eqf", "[Cadenzo]\r\nVersion=100\r\n");
  writeFile(user + "/Mine.EQF", "[Cadenzo]\r\nVersion=100\r\n");
  writeFile(user + "/notes.txt", "not a preset");
  writeFile(user + "/.EQF", "no name");
  std::filesystem::create_directory(user + "/Folder.EQF");
  writeFile(shipped + "/Rock.EQF", "[Cadenzo]\r\nVersion=100\r\n");
  writeFile(shipped + "/Jazz.EQF", "[Cadenzo]\r\nVersion=100\r\n");

  const auto presets = listPresets({user, shipped, user + "/missing"});
  EXPECT_EQ(namesOf(presets), (std::vector<std::string>{"Jazz", "Mine", "rock"}));
  for (const PresetFile& preset : presets) {
    if (preset.name == "rock") {
      EXPECT_EQ(preset.path, user + "/rock.eqf");
    } else if (preset.name == "Jazz") {
      EXPECT_EQ(preset.path, shipped + "/Jazz.EQF");
    }
  }
}

// Of several matches the first in the list wins: "CL" fits both Classical and Club and gives 1,
// while "Clu" fits only Club and gives 2. An empty prefix finds nothing rather than everything,
// and "Bassy" fails because it is longer than the name it resembles.
TEST(PresetList, FindsAStoredNameByCaseInsensitivePrefix) {
  const std::vector<PresetFile> presets = {{"Bass", "a"}, {"Classical", "b"}, {"Club", "c"}};
  struct Case {
    std::string prefix;
    std::optional<size_t> found;
  };
  for (const Case& c : std::vector<Case>{{"Bass", 0},
                                         {"classical", 1},
                                         {"CL", 1},
                                         {"Clu", 2},
                                         {"", std::nullopt},
                                         {"Rock", std::nullopt},
                                         {"Bassy", std::nullopt}}) {
    EXPECT_EQ(findPreset(presets, c.prefix), c.found) << c.prefix;
  }
}

}  // namespace
}  // namespace cadenzo::settings
