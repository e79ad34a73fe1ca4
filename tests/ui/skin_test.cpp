/*
 * Writes skin texts and bitmaps into a folder, loads them through Skin::loadSkin for a given
 * screen size, and compares background, strips, colours and flags with the written data or with
 * the built-in resources. The helpers at the top make the input and the expected images; the
 * SkinFolder fixture adds a stock of usable and unusable bitmaps and a load() that goes from text
 * lines to a loaded Skin. A loaded image is recognised by its size, its cell count or its colours,
 * so these must stay different from those of the built-in bitmaps. The last test reuses one Skin
 * object to show what releasing and reloading leave behind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <fstream>
#include <string>
#include <vector>

#include "skinfile/skin_format.h"
#include "tests/support/test_home.h"
#include "ui/skin.h"

namespace cadenzo::ui {
namespace {

using skinfile::SkinColorKey;

// Keys are looked up in this section, so writeSkin puts the line before all others. It carries its
// own CR LF because the later lines are joined on directly.
constexpr std::string_view kHeader = "[Cadenzo Skin SmartPhone]\r\n";

// Binary mode keeps CR LF pairs and zero bytes as given. A failed ASSERT returns from this helper
// alone: the calling test goes on, with the failure recorded.
void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Lines joined with CR LF under the skin section, in folder/test.osk.
std::string writeSkin(const std::string& folder, const std::vector<std::string>& lines) {
  std::string text(kHeader);
  for (const auto& line : lines) text += line + "\r\n";
  const std::string path = folder + "/test.osk";
  writeFile(path, text);
  return path;
}

// RGB32 is the format the loaded background has too. QImage equality is false for images of
// different formats even if their colours agree, so another format here would break the
// comparisons.
QImage solid(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// Cells of cellWidth × cellHeight, cell i filled with a colour of its own.
QImage numberedCells(int count, int cellWidth, int cellHeight) {
  // The red part tells the cells apart: cell 0 is (0, 100, 200), cell 4 is (80, 100, 200). With
  // steps of 20 it stays within 255 up to cell 12, so longer strips need another formula.
  QImage image(count * cellWidth, cellHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int i = 0; i < count; ++i) painter.fillRect(i * cellWidth, 0, cellWidth, cellHeight, QColor(20 * i, 100, 200));
  return image;
}

void saveBmp(const std::string& path, const QImage& image) {
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP")) << path;
}

// A 24-bit BMP header of 14 + 40 = 54 bytes with no pixels after it, so the file can claim any
// size while staying tiny. All numbers in a BMP are little-endian, whatever the host uses, and
// fields not set here stay zero.
QByteArray bmpHeader(int32_t width, int32_t height) {
  QByteArray bytes(54, '\0');
  auto put32 = [&](int offset, uint32_t value) { qToLittleEndian(value, bytes.data() + offset); };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  qToLittleEndian<uint16_t>(1, bytes.data() + 26);
  qToLittleEndian<uint16_t>(24, bytes.data() + 28);
  return bytes;
}

// The conversion gives the resource the same format as a loaded background; without it the
// equality checks could fail on the format alone.
QImage builtin(const char* resource) {
  return QImage(QString::fromLatin1(resource)).convertToFormat(QImage::Format_RGB32);
}

// A null strip counts as different, not as an error. The cell counts are compared before the
// cells, so the loop asks both strips for the same valid indexes.
bool sameStrip(const ImageStrip* strip, const ImageStrip& expected) {
  if (strip == nullptr || strip->cellCount() != expected.cellCount()) return false;
  for (int i = 0; i < expected.cellCount(); ++i)
    if (strip->cell(i) != expected.cell(i)) return false;
  return true;
}

// The strip is cut from the resource at the first call and kept for later ones. The cell size of 8
// × 12 has to agree with the one BitmapsHaveTheirSizesAndDistinctDrawnCells expects.
const ImageStrip& builtinNumber() {
  static const ImageStrip strip(builtin(kBuiltinNumber), 8, 12);
  return strip;
}
const ImageStrip& builtinStatus() {
  static const ImageStrip strip(builtin(kBuiltinStatus), 23, 23);
  return strip;
}
const ImageStrip& builtinPlayOption() {
  static const ImageStrip strip(builtin(kBuiltinPlayOption), 10, 7);
  return strip;
}

// A SkinColor holds red in its lowest byte, then green, then blue: 185, 188, 21 is 0x15BCB9. The
// shifts bind tighter than the masks, so each part is moved down first and then cut to 8 bits.
void expectDefaultColorsAndFlags(const Skin& skin) {
  for (size_t i = 0; i < skinfile::kSkinColorCount; ++i) {
    const auto key = static_cast<SkinColorKey>(i);
    const skinfile::SkinColor expected = skinfile::defaultSkinColor(key);
    EXPECT_EQ(skin.color(key), QColor(expected & 0xff, expected >> 8 & 0xff, expected >> 16 & 0xff))
        << skinfile::skinColorKeyName(key);
  }
  EXPECT_FALSE(skin.displayPanel());
  EXPECT_TRUE(skin.showPlaylist());
}

// The full state after a load that found nothing usable. The background is 180 high although the
// tests pass a screen height of 220, so the bitmap is not stretched to the screen.
void expectBuiltinSkin(const Skin& skin) {
  EXPECT_EQ(skin.background().size(), QSize(176, 180));
  EXPECT_EQ(skin.background(), builtin(kBuiltinBackground));
  EXPECT_TRUE(sameStrip(skin.strip(kNumberStrip), builtinNumber()));
  EXPECT_TRUE(sameStrip(skin.strip(kStatusStrip), builtinStatus()));
  EXPECT_TRUE(sameStrip(skin.strip(kPlayOptionStrip), builtinPlayOption()));
  expectDefaultColorsAndFlags(skin);
}

TEST(BuiltinSkin, EmptyOrUnreadablePathGivesTheWholeBuiltInSkin) {
  const std::string folder = test::freshFolder();
  writeFile(folder + "/empty.osk", "");
  // Four ways to have no skin: no path, a path with no file, a file of no bytes, and a directory,
  // which exists but cannot be read as a file.
  for (const std::string& path : {std::string(), folder + "/none.osk", folder + "/empty.osk", folder}) {
    SCOPED_TRACE(path);
    Skin skin;
    skin.loadSkin(path, 176, 220);
    expectBuiltinSkin(skin);
  }
}

TEST(BuiltinSkin, BitmapsHaveTheirSizesAndDistinctDrawnCells) {
  Skin skin;
  skin.loadSkin("", 176, 220);
  EXPECT_EQ(skin.background().format(), QImage::Format_RGB32);
  const struct {
    int index;
    int cells;
    QSize cellSize;
  } strips[] = {{kNumberStrip, 11, {8, 12}}, {kStatusStrip, 6, {23, 23}}, {kPlayOptionStrip, 3, {10, 7}}};
  for (const auto& expected : strips) {
    const ImageStrip* strip = skin.strip(expected.index);
    ASSERT_NE(strip, nullptr) << expected.index;
    ASSERT_EQ(strip->cellCount(), expected.cells) << expected.index;
    for (int i = 0; i < strip->cellCount(); ++i) {
      const QImage cell = strip->cell(i);
      EXPECT_EQ(cell.size(), expected.cellSize);
      // Counting fully opaque pixels gives both bounds: more than none means the cell draws
      // something, fewer than width × height means that part of it lets the background through.
      int opaque = 0;
      for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) opaque += qAlpha(cell.pixel(x, y)) == 255;
      EXPECT_GT(opaque, 0) << "strip " << expected.index << " cell " << i << " draws something";
      EXPECT_LT(opaque, cell.width() * cell.height())
          << "strip " << expected.index << " cell " << i << " has a transparent part";
      // Comparing with the earlier cells alone covers each pair once. Two equal cells would make
      // two states look the same on screen.
      for (int j = 0; j < i; ++j)
        EXPECT_NE(cell, strip->cell(j)) << "strip " << expected.index << " cells " << j << ", " << i;
    }
  }
  // Slots without a bitmap and indexes outside the table both answer null, so callers have to test
  // the pointer before drawing.
  for (const int absent : {-1, 1, 2, 3, 6, 7, 8, 100}) EXPECT_EQ(skin.strip(absent), nullptr) << absent;
}

// A new fixture object is built for each test, and folder_ is set during its construction, before
// SetUp writes into it.
class SkinFolder : public ::testing::Test {
 protected:
  // The usable strips have two cells each, unlike the built-in ones with 11, 6 and 3, so a
  // fallback shows in the cell count already. The two backgrounds differ in both size and colour.
  void SetUp() override {
    saveBmp(folder_ + "/sized.bmp", solid(10, 10, Qt::red));
    saveBmp(folder_ + "/plain.bmp", solid(12, 12, Qt::green));
    saveBmp(folder_ + "/number.bmp", numberedCells(2, 8, 12));
    saveBmp(folder_ + "/status.bmp", numberedCells(2, 23, 23));
    saveBmp(folder_ + "/playoption.bmp", numberedCells(2, 10, 7));
    writeFile(folder_ + "/corrupt.bmp", "BM\x10\x00\x00\x00garbage that is no bitmap header");
    writeFile(folder_ + "/header-only.bmp", "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00");
    writeFile(folder_ + "/zero.bmp", "");
    // toStdString() keeps the length of the byte array, so all 54 bytes reach the file, zeros
    // included.
    writeFile(folder_ + "/huge.bmp", bmpHeader(40000, 40000).toStdString());
    // A valid picture in the wrong format: it can be decoded, yet the tests expect it to be
    // refused as a skin bitmap.
    ASSERT_TRUE(solid(8, 8, Qt::blue).save(QString::fromStdString(folder_ + "/picture.png"), "PNG"));
  }

  // Each call overwrites the same test.osk, so a test can load many variants in a loop. The
  // default size is the one that matches the key Background176x220.
  Skin load(const std::vector<std::string>& lines, int width = 176, int height = 220) {
    Skin skin;
    skin.loadSkin(writeSkin(folder_, lines), width, height);
    return skin;
  }

  const std::string folder_ = test::freshFolder();
};

TEST_F(SkinFolder, BackgroundLookup) {
  const QImage sized = solid(10, 10, Qt::red), plain = solid(12, 12, Qt::green);
  const QImage builtIn = builtin(kBuiltinBackground);
  // The key with the exact screen size wins wherever it stands in the file, then plain Background,
  // then the built-in bitmap. A sized key whose file is missing, corrupt or unnamed passes on to
  // the next step. Spaces around "=" make the line unknown, so "Background = plain.bmp" ends at
  // the built-in one.
  const struct {
    std::vector<std::string> lines;
    QSize screen;
    const QImage& expected;
  } cases[] = {
      {{"Background=plain.bmp"}, {176, 220}, plain},
      {{"Background=plain.bmp"}, {240, 320}, plain},
      {{"Background=plain.bmp"}, {128, 160}, plain},
      {{"Background176x220=sized.bmp", "Background=plain.bmp"}, {176, 220}, sized},
      {{"Background=plain.bmp", "Background176x220=sized.bmp"}, {176, 220}, sized},
      {{"Background176x220=sized.bmp", "Background=plain.bmp"}, {240, 320}, plain},
      {{"Background240x320=sized.bmp"}, {240, 320}, sized},
      {{"Background176x220=sized.bmp"}, {240, 320}, builtIn},
      {{"Background176x220=missing.bmp", "Background=plain.bmp"}, {176, 220}, plain},
      {{"Background176x220=corrupt.bmp", "Background=plain.bmp"}, {176, 220}, plain},
      {{"Background176x220=", "Background=plain.bmp"}, {176, 220}, plain},
      {{"Background=missing.bmp"}, {176, 220}, builtIn},
      {{"Background = plain.bmp"}, {176, 220}, builtIn},
      {{}, {176, 220}, builtIn},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& line : c.lines) trace += line + "; ";
    SCOPED_TRACE(trace + std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()));
    const Skin skin = load(c.lines, c.screen.width(), c.screen.height());
    EXPECT_EQ(skin.background(), c.expected);
  }
}

// One item names a bitmap that cannot be used; it alone falls back.
TEST_F(SkinFolder, AnUnusableBitmapFallsBackForThatItemAlone) {
  const char* unusable[] = {"missing.bmp", "corrupt.bmp", "header-only.bmp", "zero.bmp", "huge.bmp", "picture.png", ""};
  const struct {
    std::string key;
    std::string file;
  } items[] = {{"Background", "plain.bmp"},
               {"Number", "number.bmp"},
               {"Status", "status.bmp"},
               {"PlayOption", "playoption.bmp"}};
  const ImageStrip number(numberedCells(2, 8, 12), 8, 12), status(numberedCells(2, 23, 23), 23, 23),
      playOption(numberedCells(2, 10, 7), 10, 7);
  for (const auto& broken : items) {
    for (const char* file : unusable) {
      SCOPED_TRACE(broken.key + "=" + file);
      std::vector<std::string> lines;
      // The address comparison picks out the one entry under test; the other three keep their good
      // files. Four items with seven bad values make 28 loads.
      for (const auto& item : items)
        lines.push_back(item.key + "=" + (&item == &broken ? std::string(file) : item.file));
      const Skin skin = load(lines);
      EXPECT_EQ(skin.background(), broken.key == "Background" ? builtin(kBuiltinBackground) : solid(12, 12, Qt::green));
      EXPECT_TRUE(sameStrip(skin.strip(kNumberStrip), broken.key == "Number" ? builtinNumber() : number));
      EXPECT_TRUE(sameStrip(skin.strip(kStatusStrip), broken.key == "Status" ? builtinStatus() : status));
      EXPECT_TRUE(
          sameStrip(skin.strip(kPlayOptionStrip), broken.key == "PlayOption" ? builtinPlayOption() : playOption));
    }
  }
}

TEST_F(SkinFolder, HugeHeaderIsRefusedBeforeAnyPixelMemoryIsTaken) {
  // Qt's own guard is lifted so that the skin's size check is what is tested.
  const int savedLimit = QImageReader::allocationLimit();
  // Zero switches Qt's limit off. The setting holds for the whole process, hence the saved value.
  QImageReader::setAllocationLimit(0);
  // The smallest case is one pixel over the limit on each side. Its pixels at 4 bytes each would
  // take about 65,568 KB, twice the growth of 32,768 KB allowed below, so the bound can tell a
  // refusal from a full allocation.
  for (const auto& size : {QSize(40000, 40000), QSize(16000, 16000), QSize(4097, 4097)}) {
    writeFile(folder_ + "/claims.bmp", bmpHeader(size.width(), size.height()).toStdString());
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const Skin skin =
        load({"Background=claims.bmp", "Number=claims.bmp", "Status=claims.bmp", "PlayOption=claims.bmp"});
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(skin.background(), builtin(kBuiltinBackground)) << size.width();
    EXPECT_TRUE(sameStrip(skin.strip(kNumberStrip), builtinNumber()));
    EXPECT_TRUE(sameStrip(skin.strip(kStatusStrip), builtinStatus()));
    EXPECT_TRUE(sameStrip(skin.strip(kPlayOptionStrip), builtinPlayOption()));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes of peak growth for " << size.width();
  }
  // The loop checks with EXPECT, which carries on after a failure, so this line is reached and
  // later tests get Qt's limit back.
  QImageReader::setAllocationLimit(savedLimit);
}

TEST_F(SkinFolder, BitmapsLargerThanTheLimitAreRefused) {
  // The limit is inclusive: 4096 pixels are taken, 4097 are not. Strips have a tighter bound on
  // height: 23 × 1025 is refused although the width is small and 4096 would be accepted as a
  // width.
  const struct {
    const char* key;
    QSize size;
    bool taken;
  } cases[] = {
      {"Background", {4096, 1}, true}, {"Background", {4097, 1}, false}, {"Background", {1, 4097}, false},
      {"Number", {4096, 12}, true},    {"Number", {4097, 12}, false},    {"Status", {23, 1025}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
    saveBmp(folder_ + "/big.bmp", solid(c.size.width(), c.size.height(), Qt::cyan));
    const Skin skin = load({std::string(c.key) + "=big.bmp"});
    if (std::string_view(c.key) == "Background") {
      // Comparing two truth values covers both outcomes in one check. The built-in 176 × 180
      // equals none of the sizes in the table, so a refused bitmap cannot pass as taken.
      EXPECT_EQ(skin.background().size() == c.size, c.taken);
    } else {
      // A refused strip is replaced by the built-in one, so the pointer is valid either way and
      // the colour of the first pixel has to tell which bitmap is in use.
      const ImageStrip* strip = skin.strip(std::string_view(c.key) == "Number" ? kNumberStrip : kStatusStrip);
      ASSERT_NE(strip, nullptr);
      EXPECT_EQ(strip->cell(0).pixelColor(0, 0) == QColor(Qt::cyan), c.taken);
    }
  }
}

TEST_F(SkinFolder, TruncatedBitmapKeepsWhatItHoldsAndTheRestIsBlack) {
  saveBmp(folder_ + "/full.bmp", solid(8, 8, Qt::red));
  std::ifstream in(folder_ + "/full.bmp", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A row is 8 × 3 = 24 bytes, already a multiple of four, so BMP adds no padding and the cut
  // below falls exactly between two rows. The three rows kept are the image's rows 5, 6 and 7.
  ASSERT_EQ(bytes.size(), 54u + 8 * 8 * 3);
  // Rows are stored bottom-up: the file keeps only the lowest three.
  writeFile(folder_ + "/cut.bmp", bytes.substr(0, 54 + 3 * 8 * 3));
  const Skin skin = load({"Background=cut.bmp"});
  ASSERT_EQ(skin.background().size(), QSize(8, 8));
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(skin.background().pixelColor(3, y), y >= 5 ? QColor(Qt::red) : QColor(Qt::black)) << y;
}

TEST_F(SkinFolder, AFifoIsNotReadAsABitmap) {
  // A plain blocking open of a FIFO for reading waits for a writer, and none comes here. If the
  // loader opened it that way, the test would hang instead of failing.
  ASSERT_EQ(mkfifo((folder_ + "/fifo.bmp").c_str(), 0600), 0);
  const Skin skin = load({"Background=fifo.bmp", "Number=fifo.bmp"});
  EXPECT_EQ(skin.background(), builtin(kBuiltinBackground));
  EXPECT_TRUE(sameStrip(skin.strip(kNumberStrip), builtinNumber()));
}

TEST_F(SkinFolder, StatusStripOfFiveCellsDrawsNothingForAB) {
  // Five cells have the indexes 0 to 4. Drawing past the end must leave the canvas alone, while
  // the last cell still works: its red part is 20 × 4 = 80.
  saveBmp(folder_ + "/five.bmp", numberedCells(5, 23, 23));
  const Skin skin = load({"Status=five.bmp"});
  const ImageStrip* status = skin.strip(kStatusStrip);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->cellCount(), 5);
  QImage canvas = solid(30, 30, Qt::white);
  const QImage untouched = canvas;
  {
    // The block ends the painter before the canvas is compared and before the next painter starts,
    // since a QImage takes one active painter at a time.
    QPainter painter(&canvas);
    status->draw(painter, 5, 5, kStatusAB);
  }
  EXPECT_EQ(canvas, untouched);
  {
    QPainter painter(&canvas);
    status->draw(painter, 5, 5, kStatusPrevious);
  }
  EXPECT_EQ(canvas.pixelColor(5, 5), QColor(80, 100, 200));
}

TEST_F(SkinFolder, RepeatOneUsesCellZeroOnAStripOfFewerThanThreeCells) {
  const struct {
    int cells;
    int expected;
  } cases[] = {{1, kRepeatAllCell}, {2, kRepeatAllCell}, {3, kRepeatOneCell}, {4, kRepeatOneCell}};
  for (const auto& c : cases) {
    saveBmp(folder_ + "/options.bmp", numberedCells(c.cells, 10, 7));
    const Skin skin = load({"PlayOption=options.bmp"});
    const ImageStrip* options = skin.strip(kPlayOptionStrip);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->cellCount(), c.cells);
    EXPECT_EQ(repeatOneCell(*options), c.expected) << c.cells << " cells";
  }
  // An empty strip has fewer than three cells too, so it gives the same answer and needs no
  // special case in the caller.
  EXPECT_EQ(repeatOneCell(ImageStrip()), kRepeatAllCell);
}

TEST_F(SkinFolder, ColorValues) {
  const QColor peekL = QColor(185, 188, 21);
  // Fewer than three numbers leave the default in place, as does a key in the wrong case or with a
  // space before "=". A number above 255 is not refused but keeps its low 8 bits: 300 - 256 = 44.
  const struct {
    std::string line;
    bool panel;
    int index;
    QColor expected;
  } cases[] = {
      {"PeekColorL=255,0", true, 4, peekL},
      {"PeekColorL=255", true, 4, peekL},
      {"PeekColorL=", true, 4, peekL},
      {"PeekColorL=300,0,0", true, 4, QColor(44, 0, 0)},
      {"PeekColorL = 1,2,3", true, 4, peekL},
      {"PeekColorL =1,2,3", true, 4, peekL},
      {"PeekColorL=1,2,3", true, 4, QColor(1, 2, 3)},
      {"peekcolorl=1,2,3", true, 4, peekL},
  };
  for (const auto& c : cases) {
    const Skin skin = load({c.line});
    EXPECT_EQ(c.panel ? skin.panelColor(c.index) : skin.listColor(c.index), c.expected) << c.line;
  }
}

TEST_F(SkinFolder, PanelAndListColorsMapToTheirKeys) {
  // Each key gets a colour made from its own number, such as 4,30,7 for key 3, so two swapped keys
  // cannot go unnoticed.
  std::vector<std::string> lines;
  for (size_t i = 0; i < skinfile::kSkinColorCount; ++i)
    lines.push_back(std::string(skinfile::skinColorKeyName(static_cast<SkinColorKey>(i))) + "=" +
                    std::to_string(i + 1) + "," + std::to_string(10 * i) + ",7");
  const Skin skin = load(lines);
  const char* panel[] = {"DispColor", "InfoColor", "TitleColor", "SeekColor", "PeekColorL", "PeekColorR"};
  const char* list[] = {"PlaylistBackColor", "PlaylistTextColor", "LyricsHighLightColor",
                        "LyricsColor",       "BMarkColor",        "BMarkBackColor"};
  auto expectedFor = [](const char* name) {
    for (size_t i = 0; i < skinfile::kSkinColorCount; ++i)
      if (skinfile::skinColorKeyName(static_cast<SkinColorKey>(i)) == name)
        return QColor(static_cast<int>(i) + 1, 10 * static_cast<int>(i), 7);
    // An unknown name yields an invalid QColor, which equals no valid colour, so a misspelt entry
    // in the tables above fails the test.
    return QColor();
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(skin.panelColor(i), expectedFor(panel[i])) << panel[i];
    EXPECT_EQ(skin.listColor(i), expectedFor(list[i])) << list[i];
  }
  // Black stands in for an index outside 0 to 5; the calls must neither wrap round nor read past
  // the table.
  for (const int outside : {-1, 6, 12, 1000}) {
    EXPECT_EQ(skin.panelColor(outside), QColor(Qt::black)) << outside;
    EXPECT_EQ(skin.listColor(outside), QColor(Qt::black)) << outside;
  }
}

TEST_F(SkinFolder, ReleaseAndReloadResetColorsAndFlags) {
  const std::vector<std::string> custom = {"Background=plain.bmp", "Number=number.bmp", "Disp=1",
                                           "Playlist=0",           "InfoColor=1,2,3",   "BMarkColor=4,5,6"};
  Skin skin;
  skin.loadSkin(writeSkin(folder_, custom), 176, 220);
  // These checks show that the custom values took effect; without them the reset below could pass
  // on a skin that had never changed.
  ASSERT_TRUE(skin.displayPanel());
  ASSERT_FALSE(skin.showPlaylist());
  ASSERT_EQ(skin.panelColor(1), QColor(1, 2, 3));
  ASSERT_EQ(skin.listColor(4), QColor(4, 5, 6));

  // Releasing does not bring the built-in bitmaps back: background and strips are empty until the
  // next load, while colours and flags return to their defaults at once.
  skin.releaseSkin();
  expectDefaultColorsAndFlags(skin);
  EXPECT_TRUE(skin.background().isNull());
  // The range runs one past each end, so the invalid indexes are covered together with the slots.
  for (int i = -1; i <= kStripSlots; ++i) EXPECT_EQ(skin.strip(i), nullptr) << i;

  // A reload starts from the defaults, not from the previous skin.
  skin.loadSkin(writeSkin(folder_, custom), 176, 220);
  // Loaded straight over the custom skin, with no release between. The second file names just one
  // colour, so anything else left from the first would show in the checks below.
  skin.loadSkin(writeSkin(folder_, {"TitleColor=9,9,9"}), 176, 220);
  EXPECT_EQ(skin.panelColor(2), QColor(9, 9, 9));
  EXPECT_EQ(skin.background(), builtin(kBuiltinBackground));
  EXPECT_TRUE(sameStrip(skin.strip(kNumberStrip), builtinNumber()));
  skin.loadSkin("", 176, 220);
  expectBuiltinSkin(skin);
}

}  // namespace
}  // namespace cadenzo::ui
