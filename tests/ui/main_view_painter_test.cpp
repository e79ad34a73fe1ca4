/*
 * Fills in view states by hand, renders them with a test skin whose cells have known colours, and
 * reads pixels back to see what was drawn where. Bitmap parts are compared by exact colour at
 * single points, while text is judged by counting pixels or by comparing two renderings, because
 * glyph shapes depend on the font. Many tests start from quiet(), change a few fields and also
 * check the function that derives the cell, time or text, so a wrong value can be told from wrong
 * drawing. Two tests use the built-in skin, and the last one compares states through changedRegion
 * without painting.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "tests/ui/view_test_skin.h"
#include "ui/main_view_elements.h"
#include "ui/main_view_geometry.h"
#include "ui/main_view_painter.h"
#include "ui/view_fonts.h"

namespace cadenzo::ui {
namespace {

using namespace cadenzo::ui::test;

// A state that draws nothing of its own over the background but the digits.
MainViewState quiet() {
  // With the peak meter off, a test sees just what it switches on itself; the meter's own test
  // turns it back on.
  MainViewState state;
  state.drawPeek = false;
  return state;
}

// The centre pixel of a cell drawn at pos.
QColor cellAt(const QImage& image, QPoint pos, int width, int height) {
  // The centre stays clear of the cell's edges; tests that care about exact placement read the
  // edge pixels themselves.
  return at(image, pos.x() + width / 2, pos.y() + height / 2);
}

TEST(BackgroundLayer, SkinBitmapGreyWhereItEndsAndTheDisplayPanel) {
  struct Case {
    const char* name;
    TestSkinOptions options;
  };
  // The options are the background size, the number of status cells, the number of play option
  // cells and whether the skin has a display panel.
  const std::vector<Case> cases = {
      {"full background", {}},
      {"small background", {QSize(100, 50)}},
      {"display panel", {QSize(176, 181), 6, 3, true}},
  };
  const QColor grey(kNoBackgroundGrey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Skin skin = loadTestSkin(c.options);
    const QImage layer = buildBackgroundLayer(skin, kViewSize);
    ASSERT_EQ(layer.size(), kViewSize);
    const QSize back = c.options.background;
    if (c.options.displayPanel) {
      // (5, 5) to (W − 4, H − M − 8): the lower edge lies below the view.
      EXPECT_EQ(at(layer, 4, 4), kBackColor);
      // The panel's frame is dark on the left and light on the right. Its right edge is column
      // 171, so 172 = 176 - 4 shows the skin's background again.
      EXPECT_EQ(at(layer, 5, 5), QColor(64, 64, 64));
      EXPECT_EQ(at(layer, 5, 100), QColor(64, 64, 64));
      EXPECT_EQ(at(layer, 171, 100), QColor(223, 223, 223));
      EXPECT_EQ(at(layer, 172, 100), kBackColor);
      EXPECT_EQ(at(layer, 80, 100), kDispColor);
      EXPECT_EQ(at(layer, 80, kViewSize.height() - 1), kDispColor);
    } else {
      EXPECT_EQ(at(layer, 0, 0), kBackColor);
      EXPECT_EQ(at(layer, back.width() - 1, back.height() - 1), kBackColor);
      // A background as wide as the view has no column beyond it, so the probe is held at 175 and
      // expects the skin. With the 100-pixel background it reads column 100, the first one that is
      // grey.
      EXPECT_EQ(at(layer, std::min(back.width(), 175), 0), back.width() < 176 ? grey : kBackColor);
      if (back.height() < kViewSize.height()) {
        EXPECT_EQ(at(layer, 0, back.height()), grey);
      }
    }
  }
}

TEST(BackgroundLayer, BuiltInBackgroundIsOneRowShortOfTheView) {
  const Skin skin = builtinSkin();
  const QImage layer = buildBackgroundLayer(skin, kViewSize);
  ASSERT_EQ(kViewSize, QSize(176, 181));
  // QImage treats images of different formats as unequal, so the skin's bitmap is first converted
  // to the format of the layer.
  EXPECT_EQ(layer.copy(0, 0, 176, 180), skin.background().convertToFormat(QImage::Format_RGB32));
  // Row 180 is the one below the 180-row bitmap. Steps of 25 sample it from column 0 to 175, the
  // last of the view.
  for (int x = 0; x < 176; x += 25) EXPECT_EQ(at(layer, x, 180), QColor(kNoBackgroundGrey)) << x;
}

TEST(StatusSymbol, CellPerStateAndTheABCell) {
  struct Case {
    int32_t playState;
    bool pointASet;
    int cell;
  };
  // A set point A replaces the symbol while playing or starting; paused and stopped keep their
  // own. Starting without point A borrows the "next" cell.
  const Case cases[] = {
      {PLAY_STOPPED, false, kStatusStopped}, {PLAY_PLAYING, false, kStatusPlaying}, {PLAY_PAUSED, false, kStatusPaused},
      {PLAY_STARTING, false, kStatusNext},   {PLAY_PLAYING, true, kStatusAB},       {PLAY_STARTING, true, kStatusAB},
      {PLAY_PAUSED, true, kStatusPaused},    {PLAY_STOPPED, true, kStatusStopped},
  };
  const Skin skin = loadTestSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.playState << " A " << c.pointASet);
    MainViewState state = quiet();
    state.playState = c.playState;
    state.pointASet = c.pointASet;
    EXPECT_EQ(statusCell(state), c.cell);
    const QImage image = renderView(skin, state);
    EXPECT_EQ(cellAt(image, kStatusCellPos, 23, 23), statusColor(c.cell));
    // The cell is 23 x 23 from (5, 10), so (27, 32) is its last pixel and column 28 is already
    // background.
    EXPECT_EQ(at(image, 5, 10), statusColor(c.cell));
    EXPECT_EQ(at(image, 27, 32), statusColor(c.cell));
    EXPECT_EQ(at(image, 28, 20), kBackColor);
  }
}

TEST(StatusSymbol, StripWithoutTheABCellDrawsNothingForIt) {
  // Five status cells instead of six leave the strip without the A-B cell. The place must stay
  // background, with no other cell drawn in its stead.
  const Skin skin = loadTestSkin({QSize(176, 181), 5});
  MainViewState state = quiet();
  state.playState = PLAY_PLAYING;
  state.pointASet = true;
  EXPECT_EQ(cellAt(renderView(skin, state), kStatusCellPos, 23, 23), kBackColor);
}

TEST(TrackNumber, IndexPlusOneModuloThousandHundredsFirst) {
  struct Case {
    int32_t index;
    std::array<int, 3> digits;
  };
  // Index 1234 is track 1235, shown as 235; index 999 is track 1000 and shows 000. No current
  // track, index -1, gives 000 as well.
  const Case cases[] = {{1234, {2, 3, 5}}, {-1, {0, 0, 0}},  {0, {0, 0, 1}},
                        {41, {0, 4, 2}},   {998, {9, 9, 9}}, {999, {0, 0, 0}}};
  const Skin skin = loadTestSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    MainViewState state = quiet();
    state.currentIndex = c.index;
    EXPECT_EQ(trackNumberCells(state), c.digits);
    const QImage image = renderView(skin, state);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(cellAt(image, {kTrackDigitX[i], kDigitY}, 8, 12), numberColor(c.digits[i])) << i;
  }
}

TEST(TimeDisplay, SecondsAndDigitsForEachMode) {
  struct Case {
    const char* name;
    int32_t playState;
    int32_t positionMs, durationMs;
    bool isStream, timeReverse;
    int32_t seconds;
  };
  // Milliseconds are cut to whole seconds and the result is taken modulo 6000, so 6'001'000 ms
  // shows 1 and 7'384'000 ms shows 1384. Remaining time is duration less position, 200'000 -
  // 50'500 = 149'500 or 149 s, and never below 0. In the last case the difference is 4'294'967'294
  // ms, too large for 32 bits: 4'294'967 s modulo 6000 is 4967.
  const Case cases[] = {
      {"stopped shows the duration", PLAY_STOPPED, 30'000, 125'500, false, false, 125},
      {"playing shows the position", PLAY_PLAYING, 61'999, 125'500, false, false, 61},
      {"paused shows the position", PLAY_PAUSED, 3'000, 125'500, false, false, 3},
      {"reverse on a file: remaining", PLAY_PLAYING, 50'500, 200'000, false, true, 149},
      {"reverse on a stream: elapsed", PLAY_PLAYING, 70'000, 0, true, true, 70},
      {"under a second remaining", PLAY_PLAYING, 9'500, 10'000, false, true, 0},
      {"position past the end", PLAY_PLAYING, 12'000, 10'000, false, true, 0},
      {"99:59", PLAY_STOPPED, 0, 5'999'999, false, false, 5999},
      {"above 5999 wraps", PLAY_STOPPED, 0, 6'001'000, false, false, 1},
      {"far above wraps", PLAY_PLAYING, 7'384'000, 0, false, false, 1384},
      {"negative position", PLAY_PLAYING, -4'000, 10'000, false, false, 0},
      {"reverse, negative position", PLAY_PLAYING, -2'147'483'647, 2'147'483'647, false, true, 4967},
  };
  const Skin skin = loadTestSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainViewState state = quiet();
    state.playState = c.playState;
    state.positionMs = c.positionMs;
    state.durationMs = c.durationMs;
    state.isStream = c.isStream;
    state.timeReverse = c.timeReverse;
    // The digits below are worked out from the expected seconds, so a wrong value ends the test
    // here instead of failing again at each digit.
    ASSERT_EQ(displaySeconds(state), c.seconds);
    const int s = c.seconds;
    // Minutes and seconds with two digits each: 149 s gives 0, 2, 2, 9 for 02:29.
    const int digits[4] = {s / 600, s / 60 % 10, s % 60 / 10, s % 10};
    const QImage image = renderView(skin, state);
    EXPECT_EQ(cellAt(image, {kTimeCellX[0], kDigitY}, 8, 12), numberColor(digits[0]));
    EXPECT_EQ(cellAt(image, {kTimeCellX[1], kDigitY}, 8, 12), numberColor(digits[1]));
    // The colon's right half lies under the next digit, drawn after it.
    EXPECT_EQ(at(image, 77, 14), numberColor(kColonCell));
    EXPECT_EQ(at(image, 80, 14), numberColor(digits[2]));
    EXPECT_EQ(cellAt(image, {kTimeCellX[3], kDigitY}, 8, 12), numberColor(digits[2]));
    EXPECT_EQ(cellAt(image, {kTimeCellX[4], kDigitY}, 8, 12), numberColor(digits[3]));
  }
}

TEST(SeekBar, PlayedPartAndRepeatMarks) {
  struct Span {
    // Pixels counted from the bar's left edge; begin belongs to the span, end does not.
    int begin, end;
    QColor color;
  };
  struct Case {
    const char* name;
    int32_t positionMs, durationMs;
    bool pointASet, repeatActive;
    int32_t markerA, markerB;
    std::vector<Span> spans;  // the rest of the bar is background
  };
  // The played length is position / duration x 112, held at 112: half way is 56 and a tenth is 11.
  // Markers are already in pixels. Without point B the played part turns to kBMarkColor from A on.
  // With both set the stretch still to play up to B gets kBMarkBackColor, even from before A, and
  // a position past B (80'000 would be 89) is cut at B's 40.
  const std::vector<Case> cases = {
      {"no duration", 5'000, 0, false, false, 0, 0, {}},
      {"no position", 0, 10'000, false, false, 0, 0, {}},
      {"half way", 50'000, 100'000, false, false, 0, 0, {{0, 56, kSeekColor}}},
      {"at the end", 100'000, 100'000, false, false, 0, 0, {{0, 112, kSeekColor}}},
      {"past the end", 130'000, 100'000, false, false, 0, 0, {{0, 112, kSeekColor}}},
      {"point A set", 50'000, 100'000, true, false, 20, 0, {{0, 20, kSeekColor}, {20, 56, kBMarkColor}}},
      {"A and B set",
       50'000,
       100'000,
       true,
       true,
       20,
       90,
       {{0, 20, kSeekColor}, {20, 56, kBMarkColor}, {56, 90, kBMarkBackColor}}},
      {"before A", 10'000, 100'000, true, true, 20, 90, {{0, 11, kSeekColor}, {11, 90, kBMarkBackColor}}},
      {"past B: cut at B", 80'000, 100'000, true, true, 20, 40, {{0, 20, kSeekColor}, {20, 40, kBMarkColor}}},
  };
  const Skin skin = loadTestSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainViewState state = quiet();
    state.playState = PLAY_PLAYING;
    state.positionMs = c.positionMs;
    state.durationMs = c.durationMs;
    state.pointASet = c.pointASet;
    state.repeatActive = c.repeatActive;
    state.markerA = c.markerA;
    state.markerB = c.markerB;
    const QImage image = renderView(skin, state);
    for (int x = 0; x < kSeekBarWidthPx; ++x) {
      QColor expected = kBackColor;
      for (const Span& span : c.spans)
        if (x >= span.begin && x < span.end) expected = span.color;
      for (int y = kSeekBarRect.top(); y <= kSeekBarRect.bottom(); ++y)
        ASSERT_EQ(at(image, kSeekBarRect.x() + x, y), expected) << "x " << x << " y " << y;
    }
    // The rows directly above and below the bar must stay background.
    EXPECT_EQ(at(image, kSeekBarRect.x() + 10, kSeekBarRect.top() - 1), kBackColor);
    EXPECT_EQ(at(image, kSeekBarRect.x() + 10, kSeekBarRect.bottom() + 1), kBackColor);
  }
}

TEST(PeakMeter, BarLengthsAndTheSwitch) {
  struct Case {
    int32_t left, right;
    bool drawPeek;
    int leftPx, rightPx;
  };
  // A bar is half its peak value in pixels, rounded down and held between 0 and 50: 3 gives 1, 250
  // gives 50 and -5 gives 0. With drawPeek off the values do not matter.
  const Case cases[] = {{0, 0, true, 0, 0},     {50, 100, true, 25, 50}, {100, 50, true, 50, 25},
                        {250, -5, true, 50, 0}, {3, 1, true, 1, 0},      {80, 80, false, 0, 0}};
  const Skin skin = loadTestSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "/" << c.right << " draw " << c.drawPeek);
    MainViewState state = quiet();
    state.drawPeek = c.drawPeek;
    state.peakLeft = c.left;
    state.peakRight = c.right;
    const QImage image = renderView(skin, state);
    // One column more on either side than the longest bar, so a bar that starts too early or runs
    // too far is noticed.
    for (int x = kPeakX - 1; x <= kPeakX + kPeakMaxPx; ++x) {
      // Needed for the column left of the bar: it is also smaller than kPeakX plus the length and
      // would otherwise be expected in the bar's colour.
      const bool inRange = x >= kPeakX;
      EXPECT_EQ(at(image, x, 10), inRange && x < kPeakX + c.leftPx ? kPeekLColor : kBackColor) << x;
      EXPECT_EQ(at(image, x, 11), inRange && x < kPeakX + c.leftPx ? kPeekLColor : kBackColor) << x;
      // Rows 10 and 11 belong to the left channel, 13 and 14 to the right; 12 and 15 stay free.
      EXPECT_EQ(at(image, x, 12), kBackColor) << x;
      EXPECT_EQ(at(image, x, 13), inRange && x < kPeakX + c.rightPx ? kPeekRColor : kBackColor) << x;
      EXPECT_EQ(at(image, x, 14), inRange && x < kPeakX + c.rightPx ? kPeekRColor : kBackColor) << x;
      EXPECT_EQ(at(image, x, 15), kBackColor) << x;
    }
  }
}

TEST(PlayOptions, RepeatAndShuffleCells) {
  struct Case {
    int32_t repeat;
    bool shuffle;
    int optionCells;
    int repeatCell;  // -1: background
    bool shuffleCell;
  };
  // With a strip of two cells there is no repeat-one cell, and repeat 2 falls back to the
  // repeat-all cell. An unknown value such as 7 draws nothing, like 0.
  const Case cases[] = {{0, false, 3, -1, false},
                        {1, false, 3, kRepeatAllCell, false},
                        {2, true, 3, kRepeatOneCell, true},
                        {2, false, 2, kRepeatAllCell, false},
                        {0, true, 3, -1, true},
                        {7, false, 3, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << " shuffle " << c.shuffle << " cells " << c.optionCells);
    const Skin skin = loadTestSkin({QSize(176, 181), 6, c.optionCells});
    MainViewState state = quiet();
    state.repeat = c.repeat;
    state.shuffle = c.shuffle;
    const QImage image = renderView(skin, state);
    EXPECT_EQ(cellAt(image, kRepeatCellPos, 10, 7), c.repeatCell < 0 ? kBackColor : optionColor(c.repeatCell));
    EXPECT_EQ(cellAt(image, kShuffleCellPos, 10, 7), c.shuffleCell ? optionColor(kShuffleCell) : kBackColor);
  }
}

TEST(InfoText, DrawnOnlyWhenRateAndChannelsAreKnown) {
  struct Case {
    int32_t bitrate, channels, sampleRate;
    const char* text;  // empty: not drawn
  };
  // One channel reads MONO and more than one STEREO, so six channels are STEREO too. A zero sample
  // rate or channel count suppresses the text even when the bitrate is known.
  const Case cases[] = {{128, 2, 44100, "128kbps  STEREO"},
                        {64, 1, 22050, "64kbps  MONO"},
                        {320, 6, 48000, "320kbps  STEREO"},
                        {128, 2, 0, ""},
                        {128, 0, 44100, ""},
                        {0, 0, 0, ""}};
  const Skin skin = loadTestSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MainViewState state = quiet();
    state.bitrateKbps = c.bitrate;
    state.channels = c.channels;
    state.sampleRate = c.sampleRate;
    EXPECT_EQ(infoText(state), QString::fromLatin1(c.text));
    const QImage image = renderView(skin, state);
    const bool drawn = *c.text != '\0';
    // More than 20 pixels close to the text colour show that glyphs were drawn; the next check
    // catches ink of any other shade, such as smoothed edges, when nothing should be there.
    EXPECT_EQ(countNear(image, kInfoRect, kInfoColor) > 20, drawn);
    EXPECT_EQ(countInk(image, kInfoRect, kBackColor) > 0, drawn);
    // Clipped to its line, and starting at its left edge.
    EXPECT_EQ(countInk(image, QRect(19, 44, 120, 2), kBackColor), 0);
    EXPECT_EQ(countInk(image, QRect(19, 57, 120, 4), kBackColor), 0);
    if (drawn) {
      // Ink in the first 6 columns shows that the text is not centred or indented.
      EXPECT_GT(countInk(image, QRect(19, 48, 6, 9), kBackColor), 0);
    }
  }
}

// The info font's line is taller than the 9-pixel box: bottom-aligned, its
// glyphs keep their tops instead of losing them at the box's upper edge.
TEST(InfoText, EveryGlyphPixelShowsAtEachZoom) {
  const Skin skin = loadTestSkin();
  MainViewState state = quiet();
  state.bitrateKbps = 128;
  state.channels = 2;
  state.sampleRate = 44100;
  // Starts at y 38, well above the box, so that glyph tops reaching out of it are part of the
  // comparison. bottom() is the last row inside a QRect, hence the + 1 in the height.
  const QRect around(kInfoRect.x(), 38, kInfoRect.width(), kInfoRect.bottom() + 1 - 38);
  for (int zoom : {1, 3}) {
    SCOPED_TRACE(zoom);
    QImage whole(kViewSize * zoom, QImage::Format_RGB32);
    whole.fill(kBackColor);
    {
      QPainter painter(&whole);
      painter.scale(zoom, zoom);
      // The reference is clipped at the sides and below but open at the top, so a painter that
      // cuts the glyphs at the box's upper edge gives a different image.
      painter.setClipRect(QRect(kInfoRect.x(), 0, kInfoRect.width(), kInfoRect.bottom() + 1));
      painter.setFont(infoFont());
      painter.setPen(kInfoColor);
      // The lowest row of the font's line is to touch the box's lower edge, which puts the
      // baseline one descent above it.
      const int baseline = kInfoRect.bottom() + 1 - QFontMetrics(infoFont()).descent();
      painter.drawText(QPoint(kInfoRect.x(), baseline), infoText(state));
    }
    // Position and size are scaled separately: the right and bottom of a QRect are inclusive, so
    // multiplying those by the zoom would lose pixels.
    const QRect device(around.topLeft() * zoom, around.size() * zoom);
    EXPECT_EQ(renderView(skin, state, zoom).copy(device), whole.copy(device));
  }
}

TEST(TitleLine, TitleOrVolumeTextAndBar) {
  struct Case {
    const char* name;
    QString title;
    bool volumeShown;
    int32_t volumePercent;
    int barPx;  // from x 108; -1 for no volume display
  };
  // The bar is half the percentage in pixels, rounded down: 64 gives 32, 100 gives 50, and 1 gives
  // 0 and so no bar.
  const std::vector<Case> cases = {
      {"title", QStringLiteral("Song"), false, 0, -1},
      {"Chinese title", QStringLiteral("月亮代表我的心"), false, 0, -1},
      {"volume 64", QStringLiteral("Song"), true, 64, 32},
      {"volume 100", QStringLiteral("Song"), true, 100, 50},
      {"volume 0: no bar", QStringLiteral("Song"), true, 0, 0},
      {"volume 1: no bar", QStringLiteral("Song"), true, 1, 0},
  };
  const Skin skin = loadTestSkin();
  const QRect area = titleRect(kScreenWidth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainViewState state = quiet();
    state.title = c.title;
    state.volumeShown = c.volumeShown;
    state.volumePercent = c.volumePercent;
    const QImage image = renderView(skin, state);
    EXPECT_GT(countNear(image, QRect(area.x(), area.y(), 60, area.height()), kTitleColor), 10);
    // Nothing of it above or below the area (the digit cells end at y 19).
    EXPECT_EQ(countNear(image, QRect(area.x(), 20, area.width(), area.y() - 20), kTitleColor, 120), 0);
    EXPECT_EQ(countNear(image, QRect(area.x(), area.bottom() + 1, area.width(), 2), kTitleColor, 120), 0);
    if (c.barPx < 0) continue;
    const int bottom = area.bottom();
    // Left of the bar, only where the volume text does not reach.
    const int textEnd = area.x() + QFontMetrics(textFont()).horizontalAdvance(volumeText(c.volumePercent));
    // Runs two columns past the longest bar, whose last column is kVolumeBarX + 49.
    for (int x = std::max(kVolumeBarX - 1, textEnd + 1); x <= kVolumeBarX + 51; ++x) {
      const bool inBar = x >= kVolumeBarX && x < kVolumeBarX + c.barPx;
      EXPECT_EQ(at(image, x, bottom) == kTitleColor, inBar) << x;
      // Bottom row and eighth row above it both belong to the bar, while the top row of the area
      // must be free of it, so the bar is lower than the line.
      EXPECT_EQ(at(image, x, bottom - 8) == kTitleColor, inBar) << x;
    }
    EXPECT_NE(at(image, kVolumeBarX, area.top()), kTitleColor);
  }
}

TEST(TitleLine, FailureStandsInTheTitlesPlaceBehindTheVolume) {
  const Skin skin = loadTestSkin();
  const QRect area = titleRect(kScreenWidth);
  // Only the title area is compared, because the states may differ elsewhere without meaning
  // anything here.
  const auto titleLine = [&](const MainViewState& state) { return renderView(skin, state).copy(area); };
  MainViewState shown = quiet();
  shown.title = QStringLiteral("Song");
  shown.failureShown = true;
  shown.failureText = QStringLiteral("no such file");
  MainViewState asTitle = quiet();
  asTitle.title = shown.failureText;
  EXPECT_EQ(titleLine(shown), titleLine(asTitle)) << "drawn as a title would be";

  MainViewState over = shown;
  over.failureShown = false;
  MainViewState plain = quiet();
  plain.title = shown.title;
  EXPECT_EQ(titleLine(over), titleLine(plain)) << "the text is kept, but only shown with the flag";

  // Takes the state by value, so shown and plain keep their volume display off for the comparisons
  // that follow.
  const auto withVolume = [](MainViewState state) {
    state.volumeShown = true;
    state.volumePercent = 40;
    return state;
  };
  EXPECT_EQ(titleLine(withVolume(shown)), titleLine(withVolume(plain))) << "the volume display stands in front";
  // Without this difference the equality above would prove nothing: it would also hold if the
  // failure text were never drawn.
  EXPECT_NE(titleLine(shown), titleLine(plain));
}

TEST(TitleLine, SecondLineBelowTheTitle) {
  const Skin skin = loadTestSkin();
  MainViewState state = quiet();
  const QRect second = secondLineRect(kScreenWidth);
  // The second line is empty by default and must leave its area free of title-coloured pixels.
  EXPECT_EQ(countNear(renderView(skin, state), second, kTitleColor), 0);
  state.secondLine = QStringLiteral("Now playing: a stream title");
  const QImage image = renderView(skin, state);
  EXPECT_GT(countNear(image, second, kTitleColor), 10);
  EXPECT_EQ(countNear(image, titleRect(kScreenWidth), kTitleColor, 120), 0);
}

TEST(TitleLine, AStreamTitleShowsOnceWhenTheTitleLineHoldsIt) {
  struct Case {
    const char* name;
    QString title, secondLine;
    bool failureShown;
    bool secondDrawn;
  };
  const QString stream = QStringLiteral("Song of the Hour");
  // The second line is left out when it would repeat the title line. If a failure takes the
  // title's place, the stream title is no longer visible there, so the second line shows it
  // although both texts are equal.
  const std::vector<Case> cases = {
      {"display title is the stream title", stream, stream, false, false},
      {"other texts", QStringLiteral("Test Radio"), stream, false, true},
      {"failure in the title line", stream, stream, true, true},
  };
  const Skin skin = loadTestSkin();
  const QRect second = secondLineRect(kScreenWidth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainViewState state = quiet();
    state.title = c.title;
    state.secondLine = c.secondLine;
    state.failureShown = c.failureShown;
    state.failureText = QStringLiteral("connection refused");
    EXPECT_EQ(secondLineText(state).isEmpty(), !c.secondDrawn);
    const QImage image = renderView(skin, state);
    // Below the title line's descenders.
    EXPECT_EQ(countNear(image, QRect(second.x(), 40, second.width(), 13), kTitleColor) > 10, c.secondDrawn);
  }
}

TEST(MainViewPaint, TouchesOnlyTheInvalidRectangle) {
  const Skin skin = loadTestSkin();
  // A full state instead of quiet(): peaks, track number, seek bar and title all have something to
  // draw, so each would leave a mark outside the rectangle if it ignored the limit.
  MainViewState state;
  state.playState = PLAY_PLAYING;
  state.currentIndex = 4;
  state.positionMs = 61'000;
  state.durationMs = 100'000;
  state.peakLeft = state.peakRight = 100;
  state.title = QStringLiteral("A title");
  const QImage image = renderView(skin, state, 1, kTimeRect);
  // The colour expected where the painter did not draw. It is none of the view's own, so even
  // repainted background would be noticed.
  const QColor magenta(255, 0, 255);
  for (int y = 0; y < kViewSize.height(); ++y)
    for (int x = 0; x < kViewSize.width(); ++x)
      if (!kTimeRect.contains(x, y)) {
        ASSERT_EQ(at(image, x, y), magenta) << x << "," << y;
      }
  // 61'000 ms shows as 01:01, so the last digit is a 1; inside the rectangle both digits and
  // background are painted.
  EXPECT_EQ(cellAt(image, {kTimeCellX[4], kDigitY}, 8, 12), numberColor(1));
  EXPECT_EQ(at(image, 100, 20), kBackColor);
}

TEST(MainViewPaint, NothingWithoutDrawingObjects) {
  const Skin skin = loadTestSkin();
  MainViewPainter view;
  view.createDrawingObjects(skin, kViewSize);
  // After the release the painter has no layer left to copy from, and paint must leave the image
  // as it is instead of using it.
  view.releaseDrawingObjects();
  QImage image(kViewSize, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  view.paint(painter, image.rect(), MainViewState(), skin);
  // Ends painting before the pixels are read.
  painter.end();
  EXPECT_EQ(countInk(image, image.rect(), Qt::black), 0);
}

// The built-in skin's cells are composed over its background with their
// magenta pixels left out.
TEST(MainViewPaint, BuiltInSkinCellsOverItsBackground) {
  const Skin skin = builtinSkin();
  MainViewState state = quiet();
  state.playState = PLAY_PAUSED;
  state.currentIndex = 6;
  state.repeat = 1;
  // The expected picture is put together by hand: first the background layer, then the cells that
  // this state selects, in the places where the view draws them. Index 6 is track 007, so the last
  // digit is cell 7.
  QImage expected = buildBackgroundLayer(skin, kViewSize);
  {
    QPainter painter(&expected);
    skin.strip(kStatusStrip)->draw(painter, kStatusCellPos.x(), kStatusCellPos.y(), kStatusPaused);
    skin.strip(kNumberStrip)->draw(painter, kTrackDigitX[2], kDigitY, 7);
    skin.strip(kPlayOptionStrip)->draw(painter, kRepeatCellPos.x(), kRepeatCellPos.y(), kRepeatAllCell);
  }
  const QImage image = renderView(skin, state);
  for (const QRect& rect : {QRect(kStatusCellPos, QSize(23, 23)), QRect(kTrackDigitX[2], kDigitY, 8, 12),
                            QRect(kRepeatCellPos, QSize(10, 7))})
    EXPECT_EQ(image.copy(rect), expected.copy(rect)) << rect.x() << "," << rect.y();
  // The cell is not a plain rectangle: its transparent corner shows the background.
  EXPECT_EQ(at(image, kStatusCellPos.x(), kStatusCellPos.y()), at(expected, kStatusCellPos.x(), kStatusCellPos.y()));
  // Guards against a pass with nothing drawn: the status area must differ from the bare
  // background.
  EXPECT_NE(image.copy(QRect(kStatusCellPos, QSize(23, 23))),
            buildBackgroundLayer(skin, kViewSize).copy(QRect(kStatusCellPos, QSize(23, 23))));
}

// At zoom 3 a bitmap cell becomes blocks of 3 × 3 equal pixels (no
// smoothing), while text is rendered at the zoomed size and so is not made of
// such blocks.
TEST(MainViewPaint, ZoomScalesBitmapsWithoutSmoothingAndRendersTextSharp) {
  const Skin skin = loadTestSkin();
  MainViewState state = quiet();
  state.playState = PLAY_PLAYING;
  state.title = QStringLiteral("Sharp text at any zoom");
  const int zoom = 3;
  const QImage image = renderView(skin, state, zoom);
  const QImage base = renderView(skin, state, 1);
  EXPECT_EQ(at(image, zoom * 5, zoom * 10), statusColor(kStatusPlaying));
  EXPECT_EQ(at(image, zoom * 5 - 1, zoom * 10), kBackColor);
  // The cell covers columns 5 to 27 and rows 10 to 32, at zoom 3 the device pixels 15 to 83 and 30
  // to 98. The pixel just outside is pure background, with no blended shade between them.
  EXPECT_EQ(at(image, zoom * 28 - 1, zoom * 33 - 1), statusColor(kStatusPlaying));
  EXPECT_EQ(at(image, zoom * 28, zoom * 33 - 1), kBackColor);
  int unevenBlocks = 0;
  const QRect area = titleRect(kScreenWidth);
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      // The top left pixel of the block that one view pixel becomes. Enlarged bitmap text would
      // make the whole block equal to it.
      const QColor first = at(image, x * zoom, y * zoom);
      for (int dy = 0; dy < zoom; ++dy)
        for (int dx = 0; dx < zoom; ++dx)
          if (at(image, x * zoom + dx, y * zoom + dy) != first) {
            ++unevenBlocks;
            // Ends both inner loops, so a block counts once however many of its pixels differ.
            dy = dx = zoom;
          }
    }
  EXPECT_GT(unevenBlocks, 50);
  EXPECT_GT(countNear(base, area, kTitleColor), 10);
}

TEST(ChangedRegion, OnlyWhatDrawsDifferently) {
  MainViewState base;
  base.playState = PLAY_PLAYING;
  base.currentIndex = 2;
  base.positionMs = 11'100;
  base.durationMs = 200'000;
  base.title = QStringLiteral("Title");
  struct Case {
    const char* name;
    // Lambdas without captures convert to plain function pointers; each one changes a copy of
    // base, so the cases do not build on one another.
    void (*change)(MainViewState&);
    QRect expected;  // null: nothing
  };
  const QRect title = titleRect(kScreenWidth);
  // What counts is the visible result, not the changed field. 11'100 and 11'300 ms both show
  // second 11 and pixel 11'100 / 200'000 x 112 = 6, so nothing is redrawn; 12'000 ms is still
  // pixel 6 and changes the time alone. A failure text without its flag and a second line equal to
  // the title are not drawn, so they give an empty region.
  const Case cases[] = {
      {"same", [](MainViewState&) {}, QRect()},
      {"position within the second and pixel", [](MainViewState& s) { s.positionMs = 11'300; }, QRect()},
      {"next second, same pixel", [](MainViewState& s) { s.positionMs = 12'000; }, kTimeRect},
      {"track", [](MainViewState& s) { s.currentIndex = 3; }, kTrackNumberRect},
      {"peaks", [](MainViewState& s) { s.peakLeft = 40; }, kPeakRect},
      {"peaks while off", [](MainViewState& s) { s.drawPeek = false; }, kPeakRect},
      {"title", [](MainViewState& s) { s.title = QStringLiteral("Other"); }, title},
      {"volume", [](MainViewState& s) { s.volumeShown = true; }, title},
      {"failure shown",
       [](MainViewState& s) {
         s.failureShown = true;
         s.failureText = QStringLiteral("no such file");
       },
       title},
      {"failure text while not shown", [](MainViewState& s) { s.failureText = QStringLiteral("x"); }, QRect()},
      {"status", [](MainViewState& s) { s.playState = PLAY_PAUSED; }, kStatusRect},
      {"shuffle", [](MainViewState& s) { s.shuffle = true; }, kPlayOptionsRect},
      {"info",
       [](MainViewState& s) {
         s.sampleRate = 44100;
         s.channels = 2;
       },
       kInfoLineRect},
      {"second line", [](MainViewState& s) { s.secondLine = QStringLiteral("x"); }, secondLineRect(kScreenWidth)},
      {"second line as the title", [](MainViewState& s) { s.secondLine = s.title; }, QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // base stays as the earlier state; now is the later one, with a single change applied.
    MainViewState now = base;
    c.change(now);
    const QRegion region = changedRegion(base, now, kScreenWidth);
    if (c.expected.isNull())
      EXPECT_TRUE(region.isEmpty());
    else
      EXPECT_EQ(region, QRegion(c.expected));
  }
  // The seek bar: a new pixel also means a new second here.
  MainViewState now = base;
  // 30'000 / 200'000 x 112 is pixel 16 instead of 6, and the second changes from 11 to 30, so both
  // rectangles are expected and nothing else.
  now.positionMs = 30'000;
  EXPECT_EQ(changedRegion(base, now, kScreenWidth), QRegion(kTimeRect) + QRegion(kSeekBarRect));
}

}  // namespace
}  // namespace cadenzo::ui
