// The skin builder and the player together: a skin saved by the form reads
// the same in the player's skin object.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <string>

#include "tests/skinforge/skin_builder_form_fixture.h"
#include "tests/support/test_home.h"
#include "ui/skin.h"

namespace cadenzo::skinforge {
namespace {

TEST_F(SkinBuilderFormTest, ThePlayerReadsTheSkinTheFormSaved) {
  const QString out = saveColouredSkin();
  ASSERT_TRUE(dialogs_->errors.isEmpty());
  const std::string skinPath = (out + "/mine.osk").toStdString();
  ASSERT_TRUE(QFile::exists(out + "/mine.osk"));

  // The player's skin object reads the same colours and bitmaps.
  ui::Skin skin;
  skin.loadSkin(skinPath, 176, 220);
  for (const auto& c : kColorControls) EXPECT_EQ(skin.color(c.key), c.color) << c.control;
  EXPECT_EQ(skin.background().pixelColor(100, 150), kPlainBackground);
  const ui::ImageStrip* status = skin.strip(ui::kStatusStrip);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->cellCount(), 6);
  ASSERT_NE(skin.strip(ui::kNumberStrip), nullptr);
  EXPECT_EQ(skin.strip(ui::kNumberStrip)->cellCount(), 11);
  ASSERT_NE(skin.strip(ui::kPlayOptionStrip), nullptr);
  EXPECT_EQ(skin.strip(ui::kPlayOptionStrip)->cellCount(), 3);
}

}  // namespace
}  // namespace cadenzo::skinforge
