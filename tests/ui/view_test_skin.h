// A skin of flat colours for pixel tests of the main view: every strip cell
// has a colour of its own, so a drawn cell is told by one pixel; plus helpers
// to look at rendered images.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_home.h"
#include "ui/main_view_geometry.h"
#include "ui/main_view_painter.h"
#include "ui/skin.h"

namespace cadenzo::ui::test {

inline constexpr int kScreenWidth = 176, kScreenHeight = 220, kMenuHeight = 26;
inline const QSize kViewSize = mainViewSize(kScreenWidth, kScreenHeight, kMenuHeight);

inline QColor numberColor(int cell) { return QColor(250, 20 + cell * 20, 0); }
inline QColor statusColor(int cell) { return QColor(0, 250, 20 + cell * 30); }
inline QColor optionColor(int cell) { return QColor(100 + cell * 50, 0, 250); }
inline const QColor kBackColor(10, 20, 30);
inline const QColor kDispColor(230, 230, 230);
inline const QColor kInfoColor(0, 200, 0);
inline const QColor kTitleColor(255, 255, 0);
inline const QColor kSeekColor(0, 0, 255);
inline const QColor kPeekLColor(255, 0, 0);
inline const QColor kPeekRColor(0, 255, 255);
inline const QColor kHighLightColor(255, 128, 0);
inline const QColor kLyricsColor(0, 0, 160);
inline const QColor kBMarkColor(255, 0, 128);
inline const QColor kBMarkBackColor(128, 255, 0);

struct TestSkinOptions {
  QSize background = QSize(176, 181);
  int statusCells = 6;
  int optionCells = 3;
  bool displayPanel = false;
};

inline QImage cellsImage(int count, int cellWidth, int cellHeight, QColor (*color)(int)) {
  QImage image(count * cellWidth, cellHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int i = 0; i < count; ++i) painter.fillRect(i * cellWidth, 0, cellWidth, cellHeight, color(i));
  return image;
}

inline std::string rgb(const QColor& c) {
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// Writes the skin into a fresh folder and returns the skin file's path.
inline std::string writeTestSkin(const TestSkinOptions& options = {}) {
  const std::string folder = cadenzo::test::freshFolder("skin");
  auto save = [&](const char* name, const QImage& image) {
    EXPECT_TRUE(image.save(QString::fromStdString(folder + "/" + name), "BMP")) << name;
  };
  QImage background(options.background, QImage::Format_RGB32);
  background.fill(kBackColor);
  save("back.bmp", background);
  save("number.bmp", cellsImage(11, 8, 12, numberColor));
  save("status.bmp", cellsImage(options.statusCells, 23, 23, statusColor));
  save("option.bmp", cellsImage(options.optionCells, 10, 7, optionColor));
  const std::vector<std::pair<const char*, QColor>> colors = {
      {"DispColor", kDispColor},
      {"InfoColor", kInfoColor},
      {"TitleColor", kTitleColor},
      {"SeekColor", kSeekColor},
      {"PeekColorL", kPeekLColor},
      {"PeekColorR", kPeekRColor},
      {"LyricsHighLightColor", kHighLightColor},
      {"LyricsColor", kLyricsColor},
      {"BMarkColor", kBMarkColor},
      {"BMarkBackColor", kBMarkBackColor},
  };
  std::string text =
      "[Cadenzo Skin SmartPhone]\r\nBackground=back.bmp\r\nNumber=number.bmp\r\n"
      "Status=status.bmp\r\nPlayOption=option.bmp\r\n";
  text += std::string("Disp=") + (options.displayPanel ? "1" : "0") + "\r\n";
  for (const auto& [key, color] : colors) text += std::string(key) + "=" + rgb(color) + "\r\n";
  const std::string path = folder + "/test.osk";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline Skin loadTestSkin(const TestSkinOptions& options = {}) {
  Skin skin;
  skin.loadSkin(writeTestSkin(options), kScreenWidth, kScreenHeight);
  return skin;
}

inline Skin builtinSkin() {
  Skin skin;
  skin.loadSkin("", kScreenWidth, kScreenHeight);
  return skin;
}

// The view painted in full (or only invalid) at the given zoom over a
// magenta canvas, so that untouched pixels stay magenta.
inline QImage renderView(const Skin& skin, const MainViewState& state, int zoom = 1, QRect invalid = QRect()) {
  MainViewPainter view;
  view.createDrawingObjects(skin, kViewSize);
  QImage image(kViewSize * zoom, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter painter(&image);
  painter.scale(zoom, zoom);
  view.paint(painter, invalid.isNull() ? QRect(QPoint(0, 0), kViewSize) : invalid, state, skin);
  return image;
}

inline QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

inline bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels in rect within tolerance of color (antialiased text has its full
// colour only in the middle of its strokes).
inline int countNear(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 40) {
  int count = 0;
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) count += near(image.pixelColor(x, y), color, tolerance);
  return count;
}

// Pixels in rect that are not exactly background.
inline int countInk(const QImage& image, const QRect& rect, const QColor& background) {
  return rect.width() * rect.height() - countNear(image, rect, background, 0);
}

// Runs of rows in rect that hold ink, as [first, last] pairs.
inline std::vector<std::pair<int, int>> inkBands(const QImage& image, const QRect& rect, const QColor& background) {
  std::vector<std::pair<int, int>> bands;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    if (countInk(image, QRect(rect.left(), y, rect.width(), 1), background) == 0) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}

}  // namespace cadenzo::ui::test
