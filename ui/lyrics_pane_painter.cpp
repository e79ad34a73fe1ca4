#include "ui/lyrics_pane_painter.h"

#include <QPainter>

#include "commands/player_modes.h"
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

std::vector<PaneLine> layoutPaneLines(const lyrics::LyricWindow& window, const LyricsPaneParams& params,
                                      const QFont& font) {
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
    lines.push_back({slot, QRect(kMultiLeft, top, width, height), slot == 0});
    top += height;
    if (top > paneHeight) break;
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
    for (const PaneLine& line : layoutPaneLines(store.window(), params, font)) {
      const QColor color = skin.color(line.highlight ? SkinColorKey::LyricsHighLight : SkinColorKey::Lyrics);
      drawWrappedText(painter, line.rect, paneText(store.window().line[line.slot], params.text), font, color, align);
    }
  }
  painter.restore();
}

}  // namespace cadenzo::ui
