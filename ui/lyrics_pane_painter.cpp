#include "ui/lyrics_pane_painter.h"

#include <QPainter>

#include "commands/player_modes.h"
#include "lyrics/lyrics_lookup.h"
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
    if (!paneText(window.line[0], params.text).isEmpty())
      lines.push_back({0, QRect(0, 0, paneWidth, paneHeight), false});
    return lines;
  }

  const int width = std::max(paneWidth - kMultiLeft - kMultiRightMargin, 0);
  int top = 0;
  for (int slot = 0; slot < lyrics::LyricWindow::kSlots; ++slot) {
    const lyrics::LyricLine* line = window.line[slot];
    if (line == nullptr) break;
    const int height = wrappedTextHeight(paneText(line, params.text), font, width);
    if (height == 0) continue;
    // Half a line cannot be read; only the first line drawn is kept when it
    // does not fit, so that something of it shows.
    if (top + height > paneHeight && !lines.empty()) break;
    lines.push_back({slot, QRect(kMultiLeft, top, width, height), slot == 0 && firstIsCurrent});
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
  painter.setClipRect(pane, Qt::IntersectClip);
  painter.fillRect(pane, skin.color(SkinColorKey::Disp));
  if (!store.loaded()) {
    const QString message = QString::fromLatin1(params.playing ? kNoLyricsMessage : kWelcomeMessage);
    drawWrappedText(painter, pane, message, font, skin.color(SkinColorKey::Lyrics), align);
  } else {
    const PaneWindow shown = paneWindow(store, params.positionMs);
    for (const PaneLine& line : layoutPaneLines(shown.window, params, font, shown.firstIsCurrent)) {
      const QColor color = skin.color(line.highlight ? SkinColorKey::LyricsHighLight : SkinColorKey::Lyrics);
      drawWrappedText(painter, line.rect, paneText(shown.window.line[line.slot], params.text), font, color, align);
    }
  }
  painter.restore();
}

}  // namespace cadenzo::ui
