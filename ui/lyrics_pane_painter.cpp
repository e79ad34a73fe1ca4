/*
 * Composes a lyrics pane afresh on each paint, keeping no state of its own. paintLyricsPane gets
 * the lines from paneWindow and their rectangles from layoutPaneLines, then draws them in order; a
 * highlighted line with word times also gets coloured runs from reachedWordRuns. Text, measured
 * heights and word offsets must all come from the same PaneText choice, or the runs would colour
 * the wrong characters.
 */
#include "ui/lyrics_pane_painter.h"

#include <QPainter>
#include <algorithm>
#include <string>

#include "commands/player_modes.h"
#include "lyrics/lyrics_lookup.h"
#include "lyrics/word_times.h"
#include "ui/skin.h"
#include "ui/text_drawing.h"

namespace cadenzo::ui {

namespace {

using skinfile::SkinColorKey;

// Multi-sentence lines are measured and drawn 2 pixels in from the left and
// 4 from the right.
constexpr int kMultiLeft = 2;
constexpr int kMultiRightMargin = 4;

}  // namespace

QString paneText(const lyrics::LyricLine* line, PaneText which) {
  if (line == nullptr) return {};
  if (which == PaneText::Lyric) return QString::fromStdString(line->text);
  return line->comparison ? QString::fromStdString(*line->comparison) : QString();
}

const std::vector<lyrics::WordTiming>& paneWords(const lyrics::LyricLine& line, PaneText which) {
  return which == PaneText::Lyric ? line.words : line.comparisonWords;
}

std::vector<ColorRun> reachedWordRuns(const lyrics::LyricLine& line, PaneText which, double shownAtSeconds,
                                      int32_t positionMs, const QColor& color) {
  std::vector<ColorRun> runs;
  const auto& words = paneWords(line, which);
  if (words.empty()) return runs;
  // One branch yields a temporary, so the whole expression does too; binding it to this reference
  // keeps the string alive until the function returns.
  const std::string& text = which == PaneText::Lyric ? line.text : line.comparison.value_or(std::string());
  // Word times sit at byte offsets of the UTF-8 text; runs count UTF-16 units.
  auto unitsBefore = [&](size_t at) {
    // Decoding the prefix and counting its units gives the index: after a leading "é", byte 2
    // becomes unit 1. The clamp turns an offset past the end into the text's end.
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(at, text.size()))).size());
  };
  auto add = [&](size_t from, size_t to) {
    const int start = unitsBefore(from);
    const int end = unitsBefore(to);
    if (end <= start) return;
    // One run for neighbouring words, so a reached stretch is drawn in one piece.
    if (!runs.empty() && runs.back().start + runs.back().length == start) {
      // With ASCII words at 0, 5 and 9 and the first two reached, the stretches 0 to 5 and 5 to 9
      // become one run of length 9.
      runs.back().length = end - runs.back().start;
    } else {
      runs.push_back({start, end - start, color});
    }
  };
  // Added without a time check; when the first word starts at byte 0 the stretch is empty and
  // add() drops it.
  add(0, words.front().at);
  for (size_t i = 0; i < words.size(); ++i) {
    // Skips rather than stops, so each word is judged on its own time whatever the outcome for the
    // one before it.
    if (!lyrics::wordReached(line, words[i], shownAtSeconds, positionMs)) continue;
    add(words[i].at, i + 1 < words.size() ? words[i + 1].at : text.size());
  }
  return runs;
}

// The order of the checks matters: front() is read only once at least two timings are known to
// exist, and the lookup by position runs only when the store's own window is empty.
PaneWindow paneWindow(const lyrics::LyricsStore& store, int32_t positionMs) {
  const auto& timings = store.timings();
  // The end marker alone: no timed line.
  if (!store.loaded() || timings.size() < 2) return {store.window(), true};
  const double positionSeconds = positionMs * 0.001;
  if (positionSeconds < timings.front().time) return {lyrics::windowAt(store, 0), false};
  if (store.window().line[0] == nullptr)
    return {lyrics::windowAt(store, lyrics::findCurrentTiming(store, positionSeconds)), true};
  return {store.window(), true};
}

std::vector<PaneLine> layoutPaneLines(const lyrics::LyricWindow& window, const LyricsPaneParams& params,
                                      const QFont& font, bool firstIsCurrent) {
  std::vector<PaneLine> lines;
  const int paneWidth = params.size.width();
  const int paneHeight = params.size.height();
  if (window.line[0] == nullptr) return lines;

  if (params.sentenceMode == commands::kOneSentence) {
    // The highlight stays false here even for the current line, so it is painted in the plain
    // lyrics colour and without word runs.
    if (!paneText(window.line[0], params.text).isEmpty())
      lines.push_back({0, QRect(0, 0, paneWidth, paneHeight), false});
    return lines;
  }

  const int width = std::max(paneWidth - kMultiLeft - kMultiRightMargin, 0);
  int top = 0;
  for (int slot = 0; slot < lyrics::LyricWindow::kSlots; ++slot) {
    const lyrics::LyricLine* line = window.line[slot];
    if (line == nullptr) break;
    // Measured with the font and width that painting uses later, so that the wrapping agrees with
    // the rectangle.
    const int height = wrappedTextHeight(paneText(line, params.text), font, width);
    // top stays put, so the next line closes the gap. If slot 0 is the one skipped, slot 1 moves
    // to the top but is not highlighted.
    if (height == 0) continue;
    // Half a line cannot be read; only the first line drawn is kept when it
    // does not fit, so that something of it shows.
    if (top + height > paneHeight && !lines.empty()) break;
    lines.push_back({slot, QRect(kMultiLeft, top, width, height), slot == 0 && firstIsCurrent});
    // In a pane 100 high, three lines of 40 get tops 0 and 40; the third would end at 120 and
    // stops the loop, so no shorter line after it is tried.
    top += height;
  }
  return lines;
}

void paintLyricsPane(QPainter& painter, const lyrics::LyricsStore& store, const Skin& skin, const QFont& font,
                     const LyricsPaneParams& params) {
  const QRect pane(QPoint(0, 0), params.size);
  if (pane.isEmpty()) return;
  const TextAlign align = textAlignFromSetting(params.lyricsAlign);
  painter.save();
  // A first line taller than the pane is still laid out, and this clip cuts it at the edge.
  // Intersecting keeps any clip the caller has already set.
  painter.setClipRect(pane, Qt::IntersectClip);
  painter.fillRect(pane, skin.color(SkinColorKey::Disp));
  if (!store.loaded()) {
    const QString message = QString::fromLatin1(params.playing ? kNoLyricsMessage : kWelcomeMessage);
    drawWrappedText(painter, pane, message, font, skin.color(SkinColorKey::Lyrics), align);
  } else {
    const PaneWindow shown = paneWindow(store, params.positionMs);
    const QColor lyricsColor = skin.color(SkinColorKey::Lyrics);
    const QColor highlightColor = skin.color(SkinColorKey::LyricsHighLight);
    for (const PaneLine& line : layoutPaneLines(shown.window, params, font, shown.firstIsCurrent)) {
      // The dereference relies on layoutPaneLines returning only slots that hold a line.
      const lyrics::LyricLine& lyric = *shown.window.line[line.slot];
      const QString text = paneText(&lyric, params.text);
      if (line.highlight && !paneWords(lyric, params.text).empty()) {
        const auto runs =
            reachedWordRuns(lyric, params.text, shown.window.time[line.slot], params.positionMs, highlightColor);
        drawWrappedText(painter, line.rect, text, font, lyricsColor, align, runs);
      } else {
        // A current line without word times takes the highlight colour as a whole.
        drawWrappedText(painter, line.rect, text, font, line.highlight ? highlightColor : lyricsColor, align);
      }
    }
  }
  painter.restore();
}

}  // namespace cadenzo::ui
