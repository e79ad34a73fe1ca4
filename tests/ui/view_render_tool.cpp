// Renders sample main views to PNG files at zoom 1 and 3, to look at the
// drawing by eye: ui-view-render OUTPUT_FOLDER [SKIN_FILE]. The playlist is a
// plain stand-in here; the real list view belongs to the window.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "lyrics/lyrics_lookup.h"
#include "lyrics/lyrics_store.h"
#include "ui/content_layout.h"
#include "ui/lyrics_pane_painter.h"
#include "ui/main_view_geometry.h"
#include "ui/main_view_painter.h"
#include "ui/skin.h"
#include "ui/text_drawing.h"

namespace {

using namespace cadenzo;
using namespace cadenzo::ui;

constexpr int kScreenWidth = 176, kScreenHeight = 220, kMenuHeight = 26;

// One picture to draw; name becomes part of the file name. positionSeconds drives only the lyrics
// lookup, apart from state.positionMs: "english-one-sentence" looks up 21.0 s while its view state
// stays at 9.4 s. showMode goes to contentLayout to choose the panes.
struct Scene {
  const char* name;
  MainViewState state;
  std::string lrc;  // empty: no lyrics loaded
  double positionSeconds;
  int32_t showMode;
  int32_t sentenceMode;
  std::vector<const char*> playlist;
};

// The line at 20 s is deliberately much longer than the others; a lookup at 21.0 s falls between
// 20 s and 26 s and so lands on it.
const char* const kEnglishLrc =
    "[00:01.00]Morning light comes through the window\n"
    "[00:05.00]I hear the city waking slow\n"
    "[00:09.00]Every street a line of music\n"
    "[00:13.00]Every step a place to go\n"
    "[00:17.00]Sing along\n"
    "[00:20.00]Sing it loud and let it carry all the way across the river to the other side\n"
    "[00:26.00]Home again\n";

// Each line carries the Chinese text and its English counterpart, joined by a backtick, for the
// scene drawn in showMode 3.
const char* const kChineseLrc =
    "[00:01.00]月亮代表我的心`The moon represents my heart\n"
    "[00:06.00]你问我爱你有多深`You ask me how deep my love is\n"
    "[00:11.00]我爱你有几分`How much I love you\n"
    "[00:16.00]我的情也真`My feelings are true\n"
    "[00:21.00]我的爱也真`My love is true\n"
    "[00:26.00]月亮代表我的心`The moon represents my heart\n";

// Most states start as a copy of english and override a few fields, so a value changed in english
// also reaches chinese, volume and radio wherever they don't set it themselves. Only stopped
// starts from the defaults.
std::vector<Scene> scenes() {
  MainViewState english;
  english.playState = 1;
  english.currentIndex = 1;
  english.positionMs = 9'400;
  english.durationMs = 212'000;
  english.bitrateKbps = 192;
  english.channels = 2;
  english.sampleRate = 44100;
  english.peakLeft = 72;
  english.peakRight = 55;
  english.repeat = 1;
  english.title = QStringLiteral("The Morning Song - A Very Long Band Name");

  MainViewState chinese = english;
  // Index 11 lies past the three entries of chineseList, so it matches no row there.
  chinese.currentIndex = 11;
  chinese.positionMs = 7'200;
  chinese.durationMs = 195'000;
  chinese.timeReverse = true;
  chinese.bitrateKbps = 128;
  chinese.channels = 1;
  chinese.shuffle = true;
  chinese.repeat = 2;
  chinese.pointASet = true;
  chinese.repeatActive = true;
  chinese.markerA = 3;
  chinese.markerB = 10;
  chinese.title = QStringLiteral("邓丽君 - 月亮代表我的心");

  MainViewState stopped;
  stopped.durationMs = 0;

  MainViewState volume = english;
  volume.volumeShown = true;
  volume.volumePercent = 64;

  MainViewState radio = english;
  radio.isStream = true;
  radio.durationMs = 0;
  radio.positionMs = 65'000;
  radio.title = QStringLiteral("http://radio.example.org:8000/live");
  radio.secondLine = QStringLiteral("Now playing: Night Drive");

  const std::vector<const char*> list = {"01 Opening", "02 The Morning Song", "03 City Lights", "04 Rain", "05 Home"};
  const std::vector<const char*> chineseList = {"月亮代表我的心", "甜蜜蜜", "小城故事"};
  return {
      {"english-playlist-lyrics", english, kEnglishLrc, 9.4, 1, 2, list},
      {"english-lyrics", english, kEnglishLrc, 9.4, 2, 2, list},
      {"english-one-sentence", english, kEnglishLrc, 21.0, 2, 0, list},
      {"chinese-comparison", chinese, kChineseLrc, 7.2, 3, 2, chineseList},
      {"welcome-playlist", stopped, "", 0, 0, 2, list},
      {"welcome-lyrics", stopped, "", 0, 2, 2, {}},
      {"volume", volume, kEnglishLrc, 9.4, 2, 2, list},
      {"radio", radio, "", 0, 1, 2, {"Night radio"}},
  };
}

void loadLyrics(lyrics::LyricsStore& store, const std::string& lrc, double position, int32_t sentenceMode) {
  // Without text the store stays as constructed, with no lookup made.
  if (lrc.empty()) return;
  store.loadFromBytes(lrc, 0);
  // The lookup must follow the load and match the mode the pane is painted with: 0 searches for a
  // single current line, other values for a window of lines. Its outcome reaches the painter
  // through the store.
  if (sentenceMode == 0)
    lyrics::findCurrentLine(store, position);
  else
    lyrics::findLineWindow(store, position);
}

void drawPlaylistStandIn(QPainter& painter, const QRect& rect, const Skin& skin, const QFont& font,
                         const std::vector<const char*>& entries, int current) {
  painter.fillRect(rect, skin.color(skinfile::SkinColorKey::PlaylistBack));
  const int lineHeight = 14;
  for (size_t i = 0; i < entries.size(); ++i) {
    const QRect row(rect.x() + 2, rect.y() + int(i) * lineHeight, rect.width() - 4, lineHeight);
    // QRect::bottom() is the last pixel row inside the rectangle, so a row starting there is
    // dropped too. Rows that start higher but run over the edge are still drawn, cut by the clip
    // below.
    if (row.top() >= rect.bottom()) break;
    // The text row is inset by 2 pixels on each side; the highlight widens it back to the full
    // width, and the intersection keeps a partly visible last row inside rect.
    if (int(i) == current) painter.fillRect(row.adjusted(-2, 0, 2, 0) & rect, QColor(200, 220, 240));
    painter.save();
    // IntersectClip narrows any clip already set instead of replacing it.
    painter.setClipRect(rect, Qt::IntersectClip);
    drawBottomLine(painter, row, QString::fromUtf8(entries[i]), font, skin.color(skinfile::SkinColorKey::PlaylistText));
    painter.restore();
  }
}

// Draws in unzoomed coordinates throughout; the painter's scale maps them to an image zoom times
// as large. The main view goes first, since the playlist and lyrics panes are painted over it.
QImage render(const Scene& scene, const Skin& skin, MainViewPainter& view, int zoom) {
  const QSize size = view.viewSize();
  QImage image(size * zoom, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.scale(zoom, zoom);
  view.paint(painter, QRect(QPoint(0, 0), size), scene.state, skin);

  // A new store for each picture keeps one scene's lyrics out of the next.
  lyrics::LyricsStore store;
  loadLyrics(store, scene.lrc, scene.positionSeconds, scene.sentenceMode);
  const ContentLayout layout = contentLayout(kScreenWidth, kScreenHeight, kMenuHeight, scene.showMode);
  // Both the layout and the skin must allow the playlist.
  if (layout.playlistShown && skin.showPlaylist())
    drawPlaylistStandIn(painter, layout.playlist, skin, view.fonts().text, scene.playlist, scene.state.currentIndex);
  // The origin moves to the pane's corner before the clip is set, so the clip and the pane painter
  // both count from (0, 0). The pane is laid out for layout.paneHeight but clipped to rect, so
  // where rect is shorter the lower part is cut off rather than squeezed.
  auto pane = [&](const QRect& rect, PaneText text) {
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), rect.size()));
    LyricsPaneParams params;
    params.size = QSize(rect.width(), layout.paneHeight);
    params.text = text;
    params.sentenceMode = scene.sentenceMode;
    params.playing = scene.state.playState == 1;
    paintLyricsPane(painter, store, skin, view.fonts().lyrics, params);
    painter.restore();
  };
  if (layout.lyricsShown) pane(layout.lyricsPane, PaneText::Lyric);
  if (layout.comparisonShown) pane(layout.comparisonPane, PaneText::Comparison);
  return image;
}

}  // namespace

// Returns 2 for a missing folder argument, 1 if some picture could not be written and 0 otherwise.
int main(int argc, char** argv) {
  // Files only: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application picks its platform plugin while it is constructed, so the variable has to be
  // set before this.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui-view-render OUTPUT_FOLDER [SKIN_FILE]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  Skin skin;
  skin.loadSkin(argc > 2 ? argv[2] : "", kScreenWidth, kScreenHeight);
  MainViewPainter view;
  // Needs the loaded skin; the objects made here serve every scene at both zooms.
  view.createDrawingObjects(skin, mainViewSize(kScreenWidth, kScreenHeight, kMenuHeight));
  std::printf("fonts: info %s, text %s, lyrics %s\n", qPrintable(QFontInfo(view.fonts().info).family()),
              qPrintable(QFontInfo(view.fonts().text).family()), qPrintable(QFontInfo(view.fonts().lyrics).family()));
  int failures = 0;
  for (const Scene& scene : scenes()) {
    for (int zoom : {1, 3}) {
      // The two-string arg fills %1 and %2 in one pass and leaves %3 for the zoom, as in
      // "out/radio-x3.png".
      const QString path = QStringLiteral("%1/%2-x%3.png").arg(folder, QString::fromLatin1(scene.name)).arg(zoom);
      // A failed write is counted and the loop goes on, so the remaining pictures are still made.
      if (!render(scene, skin, view, zoom).save(path)) {
        std::fprintf(stderr, "ui-view-render: cannot write %s\n", qPrintable(path));
        ++failures;
      } else {
        std::printf("%s\n", qPrintable(path));
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
