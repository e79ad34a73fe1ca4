/*
 * Loads small LRC texts into a lyrics store, paints the pane into an image and judges it by
 * counted ink: bands of rows, first and last columns, and pixels near a given colour. A painting
 * test usually loads the store, looks up a time so that the store's window starts at the wanted
 * line, then gives the painter size, pane text, sentence mode and position. The lookup takes
 * seconds and the painter milliseconds, so a test that depends on a time has to keep both in step.
 * Layout rectangles, the chosen window, the pane texts and the reached word runs are also checked
 * directly, without pixels.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "lyrics/lyrics_lookup.h"
#include "lyrics/lyrics_store.h"
#include "tests/ui/view_test_skin.h"
#include "ui/content_layout.h"
#include "ui/lyrics_pane_painter.h"
#include "ui/text_drawing.h"
#include "ui/view_fonts.h"

namespace cadenzo::ui {
namespace {

using namespace cadenzo::ui::test;
using lyrics::LyricLine;
using lyrics::LyricsStore;
using lyrics::LyricWindow;

// 165 on the 176-pixel screen, the pane width that contentLayout is expected to give there.
constexpr int kPaneWidth = kScreenWidth - 11;

// One short line as the pane lays it out.
int lineHeight() { return wrappedTextHeight(QStringLiteral("a"), lyricsFont(), 1000); }

// 180 characters with a space after each word, so the text has places to break and fills several
// lines of the pane.
std::string longText() {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "words ";
  return text;
}

// An LRC with one line per second: "[00:0i.00]text".
std::string lrc(const std::vector<std::string>& texts) {
  std::string bytes;
  // Seconds start at 10 and so have two digits without padding: texts[0] is at 10.00 and texts[3]
  // at 13.00. This holds for up to 50 texts; the next one would be written as second 60.
  for (size_t i = 0; i < texts.size(); ++i) bytes += "[00:" + std::to_string(10 + i) + ".00]" + texts[i] + "\n";
  return bytes;
}

QImage renderPane(const LyricsStore& store, const LyricsPaneParams& params) {
  const Skin skin = loadTestSkin();
  QImage image(params.size, QImage::Format_RGB32);
  // Magenta marks pixels the painter leaves alone, so a pane that does not fill its whole area
  // shows up when a corner is compared with kDispColor.
  image.fill(QColor(255, 0, 255));
  QPainter painter(&image);
  paintLyricsPane(painter, store, skin, lyricsFont(), params);
  return image;
}

// At the first line's time, where loadAt looks up.
LyricsPaneParams params(int height, PaneText text = PaneText::Lyric, int32_t sentenceMode = 2,
                        int32_t positionMs = 10'200) {
  // Alignment and the playing flag keep the struct's defaults; a test that depends on them sets
  // them on the returned copy.
  LyricsPaneParams p;
  p.size = QSize(kPaneWidth, height);
  p.text = text;
  p.sentenceMode = sentenceMode;
  p.positionMs = positionMs;
  return p;
}

// The store loaded from texts with the window looked up at the first line.
void loadAt(LyricsStore& store, const std::vector<std::string>& texts, int32_t sentenceMode, double position = 10.2) {
  store.loadFromBytes(lrc(texts), 0);
  ASSERT_TRUE(store.loaded());
  // The lookup has to match the mode the pane is painted in, since it fills the window the painter
  // reads. A failed ASSERT leaves only this helper, and the calling test runs on.
  ASSERT_TRUE(sentenceMode == 0 ? lyrics::findCurrentLine(store, position) : lyrics::findLineWindow(store, position));
}

TEST(ContentLayout, ChildrenForEachShowMode) {
  struct Case {
    int width, height;
    int32_t mode;
    QRect playlist, lyrics, comparison;
    bool playlistShown, lyricsShown, comparisonShown;
    // 0 in the modes that show no lyrics. In mode 3 it is one more than the height of the lyrics
    // rectangle, 48 against 47.
    int paneHeight;
  };
  // Rectangles are x, y, width, height. At 176 x 220 the content is 97 high from y 65; split for
  // mode 3 with a gap of 2, each half gets (97 - 2) / 2 = 47 and the second starts at 65 + 47 + 2
  // = 114. Mode 1 gives the playlist 40, so the lyrics start at 65 + 40 + 2 = 107. The unknown
  // mode 9 lays out like mode 0.
  const Case cases[] = {
      {176, 220, 0, {6, 65, 165, 97}, {6, 65, 165, 47}, {6, 114, 165, 47}, true, false, false, 0},
      {176, 220, 1, {6, 65, 165, 40}, {6, 107, 165, 57}, {6, 114, 165, 47}, true, true, false, 57},
      {176, 220, 2, {6, 65, 165, 97}, {6, 65, 165, 97}, {6, 114, 165, 47}, false, true, false, 97},
      {176, 220, 3, {6, 65, 165, 97}, {6, 65, 165, 47}, {6, 114, 165, 47}, false, true, true, 48},
      {176, 220, 9, {6, 65, 165, 97}, {6, 65, 165, 47}, {6, 114, 165, 47}, true, false, false, 0},
      {240, 320, 3, {6, 65, 229, 197}, {6, 65, 229, 97}, {6, 164, 229, 97}, false, true, true, 98},
      {240, 320, 1, {6, 65, 229, 40}, {6, 107, 229, 157}, {6, 164, 229, 97}, true, true, false, 157},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
    const ContentLayout layout = contentLayout(c.width, c.height, kMenuHeight, c.mode);
    // Rectangles are compared for hidden children too, so their values are fixed in each mode and
    // not just where they are shown.
    EXPECT_EQ(layout.playlist, c.playlist);
    EXPECT_EQ(layout.lyricsPane, c.lyrics);
    EXPECT_EQ(layout.comparisonPane, c.comparison);
    EXPECT_EQ(layout.playlistShown, c.playlistShown);
    EXPECT_EQ(layout.lyricsShown, c.lyricsShown);
    EXPECT_EQ(layout.comparisonShown, c.comparisonShown);
    EXPECT_EQ(layout.paneHeight, c.paneHeight);
  }
}

TEST(ContentLayout, TinyScreenGivesNoNegativeSizes) {
  for (int32_t mode = 0; mode < 4; ++mode) {
    // Plain subtraction would go below zero here: the width would be 8 - 11 = -3, and the
    // content's top at 65 already lies below a screen 60 high.
    const ContentLayout layout = contentLayout(8, 60, kMenuHeight, mode);
    for (const QRect& r : {layout.playlist, layout.lyricsPane, layout.comparisonPane}) {
      EXPECT_GE(r.width(), 0) << mode;
      EXPECT_GE(r.height(), 0) << mode;
    }
    EXPECT_GE(layout.paneHeight, 0) << mode;
  }
}

// The message depends on whether something plays and not on which text the pane takes, so both
// panes expect the same number of bands.
TEST(LyricsPane, MessageWhileNothingIsLoaded) {
  struct Case {
    bool playing;
    PaneText text;
    size_t bands;  // the long message wraps into two lines
  };
  const Case cases[] = {{true, PaneText::Lyric, 2},
                        {true, PaneText::Comparison, 2},
                        {false, PaneText::Lyric, 1},
                        {false, PaneText::Comparison, 1}};
  LyricsStore store;
  ASSERT_FALSE(store.loaded());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "playing " << c.playing << " comparison " << (c.text == PaneText::Comparison));
    LyricsPaneParams p = params(97, c.text);
    p.playing = c.playing;
    const QImage image = renderPane(store, p);
    EXPECT_EQ(at(image, 0, 0), kDispColor);
    // The opposite corner of a pane 97 high; together with the first pixel it shows that the
    // background reaches both ends of the area.
    EXPECT_EQ(at(image, kPaneWidth - 1, 96), kDispColor);
    EXPECT_EQ(inkBands(image, image.rect(), kDispColor).size(), c.bands);
    EXPECT_GT(countNear(image, image.rect(), kLyricsColor), 20);
    EXPECT_EQ(countNear(image, image.rect(), kHighLightColor, 60), 0);
  }
}

TEST(LyricsPane, OneSentenceShowsTheCurrentLine) {
  LyricsStore store;
  // The lines are at 10, 11 and 12 s, so a lookup at 11.5 s makes the second one current and the
  // neighbours on both sides must stay out of the pane.
  loadAt(store, {"First line", "Second line", "Third line"}, 0, 11.5);
  const QImage image = renderPane(store, params(97, PaneText::Lyric, 0));
  const auto bands = inkBands(image, image.rect(), kDispColor);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_LT(bands[0].first, lineHeight());
  EXPECT_GT(countNear(image, image.rect(), kLyricsColor), 20);
  // In this mode even the current line keeps the ordinary colour; the highlight belongs to the
  // multi-sentence display.
  EXPECT_EQ(countNear(image, image.rect(), kHighLightColor, 60), 0);
  const std::vector<PaneLine> lines = layoutPaneLines(store.window(), params(97, PaneText::Lyric, 0), lyricsFont());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].slot, 0);
  // The single line gets the whole pane, without the side margins that multi-sentence lines have.
  EXPECT_EQ(lines[0].rect, QRect(0, 0, kPaneWidth, 97));
}

TEST(LyricsPane, MultiSentenceDrawsAtMostSixShortLines) {
  LyricsStore store;
  // Each line one band of ink: capitals run from the top to the baseline.
  loadAt(store, {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"}, 2);
  // Room for twelve lines while eight are loaded, so it is the limit of six that ends the drawing
  // and not the height.
  const int tall = 12 * lineHeight();
  const QImage image = renderPane(store, params(tall));
  const auto bands = inkBands(image, image.rect(), kDispColor);
  ASSERT_EQ(bands.size(), 6u);
  // The rows of a band are inclusive at both ends, hence the + 1: rows 3 to 12 are 10 rows.
  const QRect first(0, bands[0].first, kPaneWidth, bands[0].second - bands[0].first + 1);
  const QRect rest(0, bands[1].first, kPaneWidth, tall - bands[1].first);
  EXPECT_GT(countNear(image, first, kHighLightColor), 5);
  EXPECT_EQ(countNear(image, first, kLyricsColor, 60), 0);
  EXPECT_GT(countNear(image, rest, kLyricsColor), 30);
  EXPECT_EQ(countNear(image, rest, kHighLightColor, 60), 0);
}

TEST(LyricsPane, MultiSentenceDrawsOnlyLinesThatFitWhole) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // slot 0 first
    // The pane height is paneLines times the line height plus extraPixels, so a case can sit
    // exactly on a line's lower edge or one pixel short of it.
    int paneLines;                   // P in line heights
    int extraPixels;
    std::vector<int> drawn;
  };
  const std::string text = longText();
  // Lines are stacked until one would cross the lower edge, and that line ends the list: in "long
  // second line" the short "c" would fit into the free space but is not moved up. Slot 0 is exempt
  // and stays even when it is taller than the pane. With two line heights less a pixel the second
  // line is dropped, with exactly two it is kept.
  const std::vector<Case> cases = {
      {"room for all", {"a", "b", "c", "d", "e", "f"}, 10, 0, {0, 1, 2, 3, 4, 5}},
      {"second line crosses by a pixel", {"a", "b", "c", "d", "e", "f"}, 2, -1, {0}},
      {"bottom exactly at P", {"a", "b", "c", "d", "e", "f"}, 2, 0, {0, 1}},
      {"long second line", {"a", text, "c", "d"}, 3, 0, {0}},
      {"long current line is kept", {text, "b", "c"}, 1, 0, {0}},
      {"end of the song", {"a", "b", "c"}, 10, 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sized before the loop because the window stores pointers to the elements; growing the vector
    // later could move them and leave the pointers dangling.
    std::vector<LyricLine> lines(c.texts.size());
    LyricWindow window;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      lines[i].text = c.texts[i];
      window.line[i] = &lines[i];
    }
    const int height = c.paneLines * lineHeight() + c.extraPixels;
    const std::vector<PaneLine> laid = layoutPaneLines(window, params(height), lyricsFont());
    std::vector<int> drawn;
    for (const PaneLine& line : laid) drawn.push_back(line.slot);
    EXPECT_EQ(drawn, c.drawn);
    // Tops are summed from the heights of the lines before, so a gap or an overlap between two
    // lines fails here.
    int top = 0;
    for (const PaneLine& line : laid) {
      EXPECT_EQ(line.rect.top(), top);
      EXPECT_EQ(line.rect.left(), 2);
      // A left margin of 2 and a width of 165 - 6 = 159 put the last column at 160.
      EXPECT_EQ(line.rect.width(), kPaneWidth - 6);
      EXPECT_EQ(line.highlight, line.slot == 0);
      top += line.rect.height();
    }
  }
}

// Before the first line's time (playing, or stopped at the start after a
// Stop or a fresh load) the song's first lines show, none highlighted.
TEST(LyricsPane, BeforeTheFirstLineTheComingLinesShow) {
  struct Case {
    const char* name;
    double lookedUpAt;  // the last lookup; < 0 none since the load
    int32_t positionMs;
    int32_t sentenceMode;
    size_t bands;
    bool highlight;
  };
  // The lines are at 10, 11, 12 and 13 s. With the position at 0 all four show, even after a
  // lookup at 12.5 s that had moved the store's window to "Charlie". At 11.5 s without any lookup
  // "Bravo" is current, which leaves three bands. So the position given to the painter decides,
  // not the last lookup.
  const Case cases[] = {
      {"stopped after the load", -1, 0, 2, 4, false},
      {"playing before the first line", 3.0, 3'000, 2, 4, false},
      {"stopped at the start after a later lookup", 12.5, 0, 2, 4, false},
      {"at the first line", 10.0, 10'000, 2, 4, true},
      {"stopped mid-song after the load", -1, 11'500, 2, 3, true},
      {"one sentence, stopped after the load", -1, 0, 0, 1, false},
  };
  // Ten line heights are more than the four lines need, so the band count depends on the chosen
  // window alone.
  const LyricsPaneParams tall = params(10 * lineHeight());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LyricsStore store;
    store.loadFromBytes(lrc({"Alpha", "Bravo", "Charlie", "Delta"}), 0);
    if (c.lookedUpAt >= 0) lyrics::findLineWindow(store, c.lookedUpAt);
    LyricsPaneParams p = tall;
    p.positionMs = c.positionMs;
    p.sentenceMode = c.sentenceMode;
    const QImage image = renderPane(store, p);
    EXPECT_EQ(inkBands(image, image.rect(), kDispColor).size(), c.bands);
    EXPECT_EQ(countNear(image, image.rect(), kHighLightColor, 60) > 5, c.highlight);
    // The bound is inclusive: at exactly 10'000 ms the first line is current, before that it is
    // merely the next to come.
    EXPECT_EQ(paneWindow(store, c.positionMs).firstIsCurrent, c.positionMs >= 10'000) << "the first line is at 10 s";
  }
}

TEST(LyricsPane, ComparisonPaneTakesTheComparisonTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    int32_t sentenceMode;
    PaneText pane;
    bool ink;
    bool highlight;
  };
  // A backquote separates the lyric from its comparison text. In the first case only the next line
  // has a comparison, and it must not stand in for the missing one. In "current has none" the pane
  // shows "Beta" without highlight, because the current line has nothing to draw there.
  const std::vector<Case> cases = {
      {"one sentence, no comparison", {"Lyric only", "Next`Suivant"}, 0, PaneText::Comparison, false, false},
      {"one sentence, comparison", {"Lyric`Parole", "Next"}, 0, PaneText::Comparison, true, false},
      {"multi, none at all", {"Alpha", "Bravo", "Charlie"}, 2, PaneText::Comparison, false, false},
      {"multi, current has none", {"Alpha", "Bravo`Beta", "Charlie"}, 2, PaneText::Comparison, true, false},
      {"multi, current has one", {"Alpha`Alef", "Bravo", "Charlie"}, 2, PaneText::Comparison, true, true},
      {"lyric pane takes the lyrics", {"Alpha`Alef", "Bravo`Beta"}, 2, PaneText::Lyric, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LyricsStore store;
    loadAt(store, c.texts, c.sentenceMode);
    const QImage image = renderPane(store, params(97, c.pane, c.sentenceMode));
    EXPECT_EQ(countInk(image, image.rect(), kDispColor) > 0, c.ink);
    EXPECT_EQ(countNear(image, image.rect(), kHighLightColor) > 5, c.highlight);
    // inkBands is empty for a pane without ink, so its first element may be read only when ink is
    // expected. A line without comparison takes no row: "Beta" begins in the first line's place.
    if (c.ink) {
      EXPECT_LT(inkBands(image, image.rect(), kDispColor)[0].first, lineHeight()) << "starts at the top";
    }
  }
  // Which text each pane takes.
  LyricLine line;
  line.text = "lyric";
  line.comparison = "comparison";
  EXPECT_EQ(paneText(&line, PaneText::Lyric), QStringLiteral("lyric"));
  EXPECT_EQ(paneText(&line, PaneText::Comparison), QStringLiteral("comparison"));
  // A null line stands for an empty slot of the window and gives an empty text.
  EXPECT_EQ(paneText(nullptr, PaneText::Lyric), QString());
}

// The first and last columns with ink of "Hi" in a pane of this alignment.
std::pair<int, int> inkColumnsOfHi(int32_t align, int32_t sentenceMode) {
  LyricsStore store;
  store.loadFromBytes(lrc({"Hi"}), 0);
  if (sentenceMode == 0)
    lyrics::findCurrentLine(store, 10.2);
  else
    lyrics::findLineWindow(store, 10.2);
  LyricsPaneParams p = params(40, PaneText::Lyric, sentenceMode);
  p.lyricsAlign = align;
  const QImage image = renderPane(store, p);
  // -1 means no column with ink was found yet; the first hit sets both ends and later ones move
  // only the last. A blank pane returns -1 twice, which fails the minLeft bounds of the alignment
  // test.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    if (countInk(image, QRect(x, 0, 1, image.height()), kDispColor) > 0) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

TEST(LyricsPane, LyricsAlign) {
  struct Case {
    int32_t align;
    int32_t sentenceMode;
    // Ranges instead of exact columns, since the side bearings and widths of the glyphs depend on
    // the font.
    int minLeft, maxLeft;    // the ink's first column
    int minRight, maxRight;  // the ink's last column
  };
  // "Hi" is far narrower than the pane; the multi-sentence rectangle runs
  // from x 2 to W - 15 (exclusive), that is 2 to 160 in the pane.
  const Case cases[] = {
      {0, 0, 0, 3, 0, 40}, {2, 0, 120, kPaneWidth, kPaneWidth - 4, kPaneWidth - 1},
      {0, 2, 2, 5, 0, 40}, {2, 2, 120, kPaneWidth, 155, 160},
      {7, 0, 0, 3, 0, 40},  // an unknown value aligns left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << c.align << " mode " << c.sentenceMode);
    const auto [first, last] = inkColumnsOfHi(c.align, c.sentenceMode);
    EXPECT_GE(first, c.minLeft);
    EXPECT_LE(first, c.maxLeft);
    EXPECT_GE(last, c.minRight);
    EXPECT_LE(last, c.maxRight);
  }
  // Centred: the ink's middle is the pane's middle, or the multi-sentence
  // rectangle's.
  const auto [first, last] = inkColumnsOfHi(1, 0);
  // 165 / 2 = 82.5 for the full pane; the multi-sentence rectangle from 2 to 161 has its middle at
  // 163 / 2 = 81.5. The tolerance of 3 covers uneven side bearings.
  EXPECT_NEAR((first + last) / 2.0, kPaneWidth / 2.0, 3);
  const auto [multiFirst, multiLast] = inkColumnsOfHi(1, 2);
  EXPECT_NEAR((multiFirst + multiLast) / 2.0, (2 + kPaneWidth - 4) / 2.0, 3);
}

// ---------------------------------------------------------------------------
// Karaoke lines: the current line's words take the highlight colour at their
// times, the rest of the line stays in the lyrics colour.

// The columns of pixels near a colour in a band of rows: first and last, or
// {-1, -1} when there are none.
std::pair<int, int> columnsNear(const QImage& image, const QRect& band, const QColor& color) {
  int first = -1, last = -1;
  for (int x = band.left(); x <= band.right(); ++x)
    if (countNear(image, QRect(x, band.top(), 1, band.height()), color, 60) > 0) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

TEST(LyricsPane, KaraokeWordsChangeColourAtTheirTimes) {
  struct Case {
    const char* name;
    std::string lrc;
    int32_t positionMs;
    PaneText pane;
    int32_t sentenceMode;
    QString reached;  // the pane text's reached part (left-aligned, so drawn first); all when it is the whole
    bool rest;        // the rest of the line shows in the lyrics colour
  };
  // A time in angle brackets starts a word. "WWW " belongs to 10.00 and "MMM" to 11.00, so at
  // 10'999 only the first is reached and at 11'000 both are.
  const std::string song = "[00:10.00]<00:10.00>WWW <00:11.00>MMM\n[00:12.00]<00:12.00>Next <00:12.50>line\n";
  const std::string translated = "[00:10.00]Plain`<00:10.00>WWW <00:11.00>MMM\n[00:12.00]x\n";
  // "Oh " has no time of its own and takes that of its line, so it is already highlighted at
  // 10'100, while "MMM" waits for 11.00.
  const std::string intro = "[00:10.00]Oh <00:11.00>MMM\n[00:12.00]x\n";
  const std::string cjk = "[00:10.00]<00:10.00>你好<00:11.00>世界\n[00:12.00]x\n";
  const std::vector<Case> cases = {
      {"first word at its time", song, 10'000, PaneText::Lyric, 2, "WWW ", true},
      {"a millisecond before the second", song, 10'999, PaneText::Lyric, 2, "WWW ", true},
      {"second word at its time", song, 11'000, PaneText::Lyric, 2, "WWW MMM", false},
      {"later, still the whole line", song, 11'900, PaneText::Lyric, 2, "WWW MMM", false},
      {"next line's first word", song, 12'200, PaneText::Lyric, 2, "Next ", true},
      {"text before the first word is sung with the line", intro, 10'100, PaneText::Lyric, 2, "Oh ", true},
      {"comparison words in the comparison pane", translated, 10'500, PaneText::Comparison, 2, "WWW ", true},
      {"a lyric without words is highlighted whole", translated, 10'500, PaneText::Lyric, 2, "Plain", false},
      {"multibyte words", cjk, 10'500, PaneText::Lyric, 2, "你好", true},
      {"one sentence is drawn as before", song, 10'500, PaneText::Lyric, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LyricsStore store;
    store.loadFromBytes(c.lrc, 65001);
    // The lookup takes seconds: 10'500 ms becomes 10.5. The same position goes to the painter in
    // milliseconds below, so window and word colours refer to one moment.
    ASSERT_TRUE(lyrics::findLineWindow(store, c.positionMs * 0.001));
    LyricsPaneParams p = params(97, c.pane, c.sentenceMode, c.positionMs);
    p.lyricsAlign = 0;
    const QImage image = renderPane(store, p);
    const auto bands = inkBands(image, image.rect(), kDispColor);
    ASSERT_FALSE(bands.empty());
    // The current line fits into one line height in these cases, so this band holds it alone and
    // the following lines lie below.
    const QRect current(0, 0, kPaneWidth, lineHeight());
    const auto [firstReached, lastReached] = columnsNear(image, current, kHighLightColor);
    const auto [firstRest, lastRest] = columnsNear(image, current, kLyricsColor);
    EXPECT_EQ(firstRest >= 0, c.rest);
    if (c.reached.isEmpty()) {
      EXPECT_EQ(firstReached, -1);
      continue;
    }
    ASSERT_GE(firstReached, 0);
    // The reached words end where their text ends, the rest starts after it.
    const int left = c.sentenceMode == 0 ? 0 : 2;
    // The advance includes the space that ends the reached part, which has no ink. That is why the
    // last highlighted column may lie up to 6 pixels before this end but never after it.
    const int end = left + QFontMetrics(lyricsFont()).horizontalAdvance(c.reached);
    EXPECT_LE(firstReached, left + 2);
    EXPECT_LE(lastReached, end);
    EXPECT_GE(lastReached, end - 6);
    if (c.rest) {
      EXPECT_GT(firstRest, lastReached) << "the rest lies right of the reached words";
    }
    // The following lines stay in the lyrics colour whatever their words.
    const QRect following(0, lineHeight(), kPaneWidth, image.height() - lineHeight());
    EXPECT_EQ(countNear(image, following, kHighLightColor, 60), 0);
  }
}

TEST(LyricsPane, KaraokeWordWrittenOutOfOrderIsReachedAtItsOwnTime) {
  LyricsStore store;
  // The third word is written last but is due at 10.50, before the second. At 10.6 s the first and
  // third are reached and the middle one is not, so the highlight has a hole.
  store.loadFromBytes("[00:10.00]<00:10.00>WWW <00:11.00>MMM <00:10.50>WWW\n[00:12.00]x\n", 65001);
  ASSERT_TRUE(lyrics::findLineWindow(store, 10.6));
  LyricsPaneParams p = params(97, PaneText::Lyric, 2, 10'600);
  p.lyricsAlign = 0;
  const QImage image = renderPane(store, p);
  const QFontMetrics metrics(lyricsFont());
  const int middleStart = 2 + metrics.horizontalAdvance(QStringLiteral("WWW "));
  const int middleEnd = 2 + metrics.horizontalAdvance(QStringLiteral("WWW MMM "));
  const QRect current(0, 0, kPaneWidth, lineHeight());
  const auto [firstRest, lastRest] = columnsNear(image, current, kLyricsColor);
  // The columns in the lyrics colour stay within the middle word, and the highlighted ones lie on
  // both sides of it.
  EXPECT_GE(firstRest, middleStart);
  EXPECT_LE(lastRest, middleEnd);
  const auto [firstReached, lastReached] = columnsNear(image, current, kHighLightColor);
  EXPECT_LT(firstReached, middleStart);
  EXPECT_GT(lastReached, middleEnd);
}

// Which characters count as reached, as UTF-16 runs of the pane's text.
TEST(LyricsPane, ReachedWordRuns) {
  LyricLine line;
  line.text = "é <a> ok";  // "é" is two bytes, one UTF-16 unit
  // Each word is a byte offset into the text and a time in seconds. Bytes 0, 3 and 7 are the
  // UTF-16 positions 0, 2 and 6, one less after the two-byte "é".
  line.words = {{0, 1.0}, {3, 2.0}, {7, 3.0}};
  // Word times are relative to this moment: a line shown at 1.5 instead of 1.0 has its words at
  // 1.5, 2.5 and 3.5, so at 3'400 ms the third is still to come and the run ends at 6.
  line.wordsWrittenAt = 1.0;
  line.comparison = "x";
  const QColor red(255, 0, 0);
  struct Case {
    int32_t positionMs;
    double shownAt;
    std::vector<std::pair<int, int>> runs;  // start, length
  };
  const Case cases[] = {
      {999, 1.0, {}},         {1'000, 1.0, {{0, 2}}}, {2'000, 1.0, {{0, 6}}},  // neighbouring words make one run
      {3'000, 1.0, {{0, 8}}}, {3'400, 1.5, {{0, 6}}},                          // shown half a second later
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.positionMs);
    std::vector<std::pair<int, int>> runs;
    for (const ColorRun& run : reachedWordRuns(line, PaneText::Lyric, c.shownAt, c.positionMs, red)) {
      EXPECT_EQ(run.color, red);
      runs.push_back({run.start, run.length});
    }
    EXPECT_EQ(runs, c.runs);
  }
  EXPECT_TRUE(reachedWordRuns(line, PaneText::Comparison, 1.0, 5'000, red).empty()) << "no comparison words";
  // A word written out of order is reached at its own time.
  line.words = {{0, 1.0}, {3, 3.0}, {7, 2.0}};
  // At 2'000 ms words one and three are reached. The gap between them keeps them apart as two
  // runs, "é " at 0 and "ok" at 6, each 2 long.
  const auto runs = reachedWordRuns(line, PaneText::Lyric, 1.0, 2'000, red);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(std::make_pair(runs[0].start, runs[0].length), std::make_pair(0, 2));
  EXPECT_EQ(std::make_pair(runs[1].start, runs[1].length), std::make_pair(6, 2));
}

}  // namespace
}  // namespace cadenzo::ui
