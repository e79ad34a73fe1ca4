// The skin builder and the player together: a skin saved by the form reads
// the same in the player's skin object.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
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

TEST_F(SkinBuilderFormTest, ItStartsWithThePlayersBuiltInSkin) {
  ui::Skin builtin;
  builtin.loadSkin("", 176, 220);

  // The preview: the built-in background below the overlay, and the built-in
  // status and digit cells over it.
  const QImage& preview = form_->previewPicture();
  ASSERT_EQ(preview.size(), builtin.background().size());
  for (int y = 42; y < preview.height(); ++y) {
    for (int x = 0; x < preview.width(); ++x) {
      ASSERT_EQ(preview.pixel(x, y), builtin.background().pixel(x, y)) << x << "," << y;
    }
  }
  QImage expected = builtin.background().copy();
  QPainter painter(&expected);
  builtin.strip(ui::kStatusStrip)->draw(painter, 5, 6, 0);
  builtin.strip(ui::kNumberStrip)->draw(painter, 30, 8, 5);
  painter.end();
  const QRect cells[] = {{5, 6, 23, 23}, {30, 8, 8, 12}};
  for (const QRect& cell : cells) EXPECT_EQ(preview.copy(cell), expected.copy(cell)) << cell.x();

  // Saved as it starts, the skin gives the player its built-in colours.
  const QString out = QString::fromStdString(test::freshFolder("unchanged"));
  dialogs_->saveFiles.push_back(out + "/unchanged.osk");
  form_->saveAction()->trigger();
  ASSERT_TRUE(dialogs_->errors.isEmpty());
  ui::Skin saved;
  saved.loadSkin((out + "/unchanged.osk").toStdString(), 176, 220);
  for (size_t i = 0; i < skinfile::kSkinColorCount; ++i) {
    const auto key = static_cast<SkinColorKey>(i);
    EXPECT_EQ(saved.color(key), builtin.color(key)) << skinfile::skinColorKeyName(key);
  }
  EXPECT_EQ(saved.background(), builtin.background());
}

}  // namespace
}  // namespace cadenzo::skinforge
