// Draws the built-in skin's four bitmaps: make-builtin-skin OUTPUT_FOLDER.
// Shapes come only from QPainter primitives and the pixel glyphs below, never
// from a font, so the files are the same on every machine.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

constexpr int kWidth = 176, kHeight = 180;
constexpr QRgb kMagenta = 0xffff00ff;

// The top panel's gradient; the status cells are blended onto it.
constexpr int kPanelTop = 2, kPanelBottom = 36;
const QColor kPanelTopColor(26, 50, 86), kPanelBottomColor(10, 22, 44);

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor panelColorAt(int y) {
  const double t = std::clamp((y - kPanelTop) / double(kPanelBottom - kPanelTop), 0.0, 1.0);
  return mix(kPanelTopColor, kPanelBottomColor, t);
}

QLinearGradient vertical(double top, double bottom, const QColor& from, const QColor& to) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  return g;
}

// Pixel glyphs: one string per row, '#' set.
template <size_t Rows>
using Glyph = std::array<std::string_view, Rows>;

// Digits 0-9 and the colon, 6 × 10.
constexpr std::array<Glyph<10>, 11> kDigits = {{
    {".####.", "##..##", "##..##", "##.###", "##.###", "###.##", "###.##", "##..##", "##..##", ".####."},
    {"..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "######"},
    {".####.", "##..##", "....##", "....##", "...##.", "..##..", ".##...", "##....", "##....", "######"},
    {".####.", "##..##", "....##", "....##", "..###.", "....##", "....##", "....##", "##..##", ".####."},
    {"....##", "...###", "..####", ".##.##", "##..##", "######", "....##", "....##", "....##", "....##"},
    {"######", "##....", "##....", "#####.", "....##", "....##", "....##", "....##", "##..##", ".####."},
    {"..###.", ".##...", "##....", "#####.", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."},
    {"######", "....##", "....##", "...##.", "...##.", "..##..", "..##..", ".##...", ".##...", ".##..."},
    {".####.", "##..##", "##..##", "##..##", ".####.", "##..##", "##..##", "##..##", "##..##", ".####."},
    {".####.", "##..##", "##..##", "##..##", "##..##", ".#####", "....##", "....##", "...##.", ".###.."},
    // The colon sits at the cell's left edge: the next digit cell starts
    // four pixels into it.
    {"......", "......", "##....", "##....", "......", "......", "##....", "##....", "......", "......"},
}};

// Letters for the "A-B" status cell, 5 × 7.
constexpr Glyph<7> kLetterA = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
constexpr Glyph<7> kLetterB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
constexpr Glyph<7> kDash = {"...", "...", "...", "###", "...", "...", "..."};

// Play options, 10 × 7: repeat all, shuffle, repeat one.
constexpr std::array<Glyph<7>, 3> kPlayOptions = {{
    {".......#..", ".########.", "#......#.#", "#........#", "#.#......#", ".########.", "..#......."},
    {"........#.", "###...####", "...#.#..#.", "....#.....", "...#.#..#.", "###...####", "........#."},
    {".......#..", ".########.", "#...#..#.#", "#..##....#", "#.#.#....#", ".########.", "..#......."},
}};

template <size_t Rows>
void plotGlyph(QImage& image, int x0, int y0, const Glyph<Rows>& glyph, const QColor& top, const QColor& bottom,
               const QColor* shadow = nullptr) {
  for (size_t row = 0; row < Rows; ++row) {
    const QColor color = mix(top, bottom, Rows > 1 ? double(row) / (Rows - 1) : 0.0);
    for (size_t col = 0; col < glyph[row].size(); ++col) {
      if (glyph[row][col] != '#') continue;
      const int x = x0 + int(col), y = y0 + int(row);
      // A shadow only fills magenta, so it never covers a glyph pixel.
      if (shadow && image.pixel(x + 1, y + 1) == kMagenta) image.setPixel(x + 1, y + 1, shadow->rgb());
      image.setPixel(x, y, color.rgb());
    }
  }
}

QImage magentaImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kMagenta);
  return image;
}

void insetBox(QPainter& p, const QRect& r, const QColor& fill, const QColor& shade, const QColor& light) {
  p.fillRect(r, fill);
  p.fillRect(r.x(), r.y(), r.width(), 1, shade);
  p.fillRect(r.x(), r.y(), 1, r.height(), shade);
  p.fillRect(r.x(), r.bottom(), r.width(), 1, light);
  p.fillRect(r.right(), r.y() + 1, 1, r.height() - 1, light);
}

QImage makeBackground() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(image.rect(), vertical(0, kHeight, QColor(62, 70, 86), QColor(30, 34, 44)));

  // Top panel: status, track number, time, play options, peak meter, title.
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath panel;
  panel.addRoundedRect(QRectF(1.5, 1.5, kWidth - 3, kPanelBottom - 0.5), 4, 4);
  p.fillPath(panel, vertical(kPanelTop, kPanelBottom, kPanelTopColor, kPanelBottomColor));
  p.setPen(QPen(QColor(6, 12, 24), 1));
  p.drawPath(panel);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(4, 2, kWidth - 8, 1, QColor(64, 98, 140));

  // Digit windows behind the track number (x 30..54) and the time (60..96).
  const QColor well(6, 14, 30), wellShade(2, 6, 14), wellLight(52, 80, 118);
  insetBox(p, QRect(28, 6, 28, 16), well, wellShade, wellLight);
  insetBox(p, QRect(58, 6, 40, 16), well, wellShade, wellLight);
  // Play option slots (10 × 7 at x 106, y 8 and 16).
  insetBox(p, QRect(104, 6, 13, 18), well, wellShade, wellLight);
  // Peak meter trough: bars at x 118..168, rows 10-11 and 13-14; unlit
  // segments show where the bars will reach.
  insetBox(p, QRect(117, 8, 53, 9), well, wellShade, wellLight);
  for (int x = 118; x < 168; x += 5) {
    p.fillRect(x, 10, 4, 2, QColor(24, 44, 40));
    p.fillRect(x, 13, 4, 2, QColor(24, 44, 40));
  }

  // Shelf for the seek bar (x 31..143, rows 39-41) and the info text (rows
  // 48..56); the info colour is a dark blue, so the shelf is light.
  QPainterPath shelf;
  p.setRenderHint(QPainter::Antialiasing);
  shelf.addRoundedRect(QRectF(1.5, 37.5, kWidth - 3, 24), 4, 4);
  p.fillPath(shelf, vertical(38, 62, QColor(230, 236, 244), QColor(190, 202, 218)));
  p.setPen(QPen(QColor(20, 26, 36), 1));
  p.drawPath(shelf);
  p.setRenderHint(QPainter::Antialiasing, false);
  insetBox(p, QRect(30, 38, 114, 5), QColor(238, 243, 250), QColor(92, 108, 132), QColor(255, 255, 255));
  // Grille at the shelf's right end.
  for (int y = 46; y <= 56; y += 3)
    for (int x = 148 + (y / 3) % 2; x <= 170; x += 3) p.fillRect(x, y, 2, 2, QColor(150, 162, 180));

  // Well around the playlist and lyrics panes (x 6..170, y 65..163).
  insetBox(p, QRect(5, 64, 167, 102), QColor(216, 222, 230), QColor(10, 12, 18), QColor(96, 104, 120));

  // Grip below the panes.
  p.fillRect(70, 172, 36, 2, QColor(22, 26, 34));
  p.fillRect(70, 174, 36, 1, QColor(70, 78, 94));
  return image;
}

QImage makeNumberStrip() {
  QImage image = magentaImage(88, 12);
  const QColor top(186, 238, 255), bottom(72, 170, 236), shadow(0, 4, 12);
  for (size_t i = 0; i < kDigits.size(); ++i) plotGlyph(image, int(i) * 8 + 1, 1, kDigits[i], top, bottom, &shadow);
  return image;
}

// Draws one 23 × 23 status cell with antialiasing onto transparency, then
// flattens it onto the panel colour behind the status place (y 10); faint
// edge pixels become magenta so that no halo shows on other backgrounds.
template <typename DrawGlyph>
void statusCell(QImage& strip, int index, DrawGlyph drawGlyph) {
  QImage cell(23, 23, QImage::Format_ARGB32);
  cell.fill(Qt::transparent);
  {
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1, 1, 21, 21);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(1, 22, QColor(40, 78, 128), QColor(14, 30, 60)));
    p.drawEllipse(ring);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(vertical(1, 22, QColor(130, 186, 240), QColor(34, 70, 120)), 1.2));
    p.drawEllipse(ring.adjusted(0.4, 0.4, -0.4, -0.4));
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(6, 17, QColor(200, 242, 255), QColor(80, 176, 238)));
    drawGlyph(p);
  }
  for (int y = 0; y < 23; ++y) {
    const QColor back = panelColorAt(10 + y);
    for (int x = 0; x < 23; ++x) {
      const QColor c = cell.pixelColor(x, y);
      QRgb out = kMagenta;
      if (c.alpha() >= 64) out = mix(back, QColor(c.red(), c.green(), c.blue()), c.alphaF()).rgb();
      strip.setPixel(index * 23 + x, y, out);
    }
  }
}

QImage makeStatusStrip() {
  QImage image = magentaImage(138, 23);
  auto polygon = [](QPainter& p, std::initializer_list<QPointF> points) { p.drawPolygon(QPolygonF(points)); };
  statusCell(image, 0, [](QPainter& p) { p.drawRect(QRectF(8, 8, 7, 7)); });
  statusCell(image, 1, [&](QPainter& p) { polygon(p, {{9, 6}, {9, 17}, {17, 11.5}}); });
  statusCell(image, 2, [](QPainter& p) {
    p.drawRect(QRectF(7, 7, 3, 9));
    p.drawRect(QRectF(13, 7, 3, 9));
  });
  statusCell(image, 3, [&](QPainter& p) {
    polygon(p, {{5, 7}, {5, 16}, {10, 11.5}});
    polygon(p, {{10, 7}, {10, 16}, {15, 11.5}});
    p.drawRect(QRectF(15, 7, 2, 9));
  });
  statusCell(image, 4, [&](QPainter& p) {
    p.drawRect(QRectF(6, 7, 2, 9));
    polygon(p, {{13, 7}, {13, 16}, {8, 11.5}});
    polygon(p, {{18, 7}, {18, 16}, {13, 11.5}});
  });
  statusCell(image, 5, [](QPainter& p) {
    const QColor amber(255, 178, 60);
    auto plot = [&](int x0, const auto& glyph) {
      for (size_t row = 0; row < glyph.size(); ++row)
        for (size_t col = 0; col < glyph[row].size(); ++col)
          if (glyph[row][col] == '#') p.fillRect(QRect(x0 + int(col), 8 + int(row), 1, 1), amber);
    };
    plot(4, kLetterA);
    plot(10, kDash);
    plot(14, kLetterB);
  });
  return image;
}

QImage makePlayOptionStrip() {
  QImage image = magentaImage(30, 7);
  const QColor top(186, 238, 255), bottom(96, 186, 240);
  for (size_t i = 0; i < kPlayOptions.size(); ++i) plotGlyph(image, int(i) * 10, 0, kPlayOptions[i], top, bottom);
  return image;
}

bool save(const QImage& image, const QString& folder, const char* name) {
  const QString path = folder + "/" + name;
  if (image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) return true;
  std::fprintf(stderr, "make-builtin-skin: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-builtin-skin OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const bool ok = save(makeBackground(), folder, "background.bmp") & save(makeNumberStrip(), folder, "number.bmp") &
                  save(makeStatusStrip(), folder, "status.bmp") & save(makePlayOptionStrip(), folder, "playoption.bmp");
  return ok ? 0 : 1;
}
