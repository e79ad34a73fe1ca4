// Pictures of the player window as a user meets it, for docs/screenshots/:
// the pages (About, Save, Mapping, the file browser, the effect pages), the
// open "Menu" with a submenu, and the main view playing a radio stream from a
// local server.
//
//   ui-window-shots OUTPUT_FOLDER DEMO_FOLDER
//
// Runs on any platform plugin ("offscreen" included) and the null audio
// backend; CADENZO_HOME must name a folder of its own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cadenzo/map.h"
#include "commands/command_table.h"
#include "dialogs/page.h"
#include "platform/registry.h"
#include "playlist/playlist_model.h"
#include "settings/registry_keys.h"
#include "tests/support/icy_body.h"
#include "tests/support/scripted_http_server.h"
#include "ui/main_window.h"
#include "ui/screenshots.h"

namespace {

using namespace cadenzo;

constexpr int kLimitMs = 20000;

struct Shots {
  QString folder;
  int failed = 0;

  void save(QWidget& window, const QString& name) {
    const QString path = QDir(folder).filePath(name + ".png");
    if (ui::saveWindowPicture(window, path)) {
      std::printf("window-shots: %s\n", path.toLocal8Bit().constData());
    } else {
      std::fprintf(stderr, "window-shots: could not write %s\n", path.toLocal8Bit().constData());
      ++failed;
    }
  }
};

void keys(const std::vector<Qt::Key>& sequence) {
  for (Qt::Key key : sequence) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    if (target != nullptr) QTest::keyClick(target, key);
    QTest::qWait(50);
  }
}

// prepare: settings to store before the window reads them.
std::unique_ptr<ui::MainWindow> openWindow(int zoom, const std::vector<std::string>& paths,
                                           const std::function<void()>& prepare = {}) {
  platform::RegistryStore::user().deleteTree("Software");
  std::remove(playlist::PlaylistModel::getDefaultPlaylistPath().c_str());
  if (prepare) prepare();
  auto window = std::make_unique<ui::MainWindow>(QSize(176, 220), zoom);
  if (!window->create()) return nullptr;
  window->show();
  window->activateWindow();
  window->start(paths);
  QTest::qWait(300);
  return window;
}

// A page runs its own event loop inside runCommand: the picture and the Back
// that closes it are taken from a timer inside that loop.
void pageShot(Shots& shots, int zoom, const std::vector<std::string>& songs, int command, const QString& name,
              const std::function<void()>& prepare = {}) {
  std::unique_ptr<ui::MainWindow> window = openWindow(zoom, songs, prepare);
  if (!window) {
    ++shots.failed;
    return;
  }
  ui::MainWindow* raw = window.get();
  bool taken = false;
  QTimer::singleShot(600, raw, [&shots, &taken, raw, name] {
    taken = true;
    shots.save(*raw, name);
    if (dialogs::Page* page = raw->topPage()) page->finish(0);
  });
  raw->runCommand(command);
  if (!taken) {
    std::fprintf(stderr, "window-shots: command %d opened no page for %s\n", command, name.toLocal8Bit().constData());
    ++shots.failed;
  }
  raw->close();
}

void menuShot(Shots& shots, int zoom, const std::vector<std::string>& songs, const std::vector<Qt::Key>& path,
              const QString& name) {
  std::unique_ptr<ui::MainWindow> window = openWindow(zoom, songs);
  if (!window) {
    ++shots.failed;
    return;
  }
  keys(path);
  QTest::qWait(300);
  shots.save(*window, name);
  keys({Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape});
  window->close();
}

void radioShot(Shots& shots, int zoom, const std::string& mp3, const QString& name) {
  QFile file(QString::fromStdString(mp3));
  if (!file.open(QIODevice::ReadOnly)) {
    ++shots.failed;
    return;
  }
  const std::string audio = file.readAll().toStdString();
  constexpr size_t kInterval = 8192;
  test::ScriptedHttpServer server;
  server.setScript(test::ServerScript()
                       .send(test::ScriptedHttpServer::head("ICY 200 OK", {{"Content-Type", "audio/mpeg"},
                                                                           {"icy-name", "Harbour Lights Radio"},
                                                                           {"icy-br", "128"},
                                                                           {"icy-metaint", std::to_string(kInterval)}}))
                       .send(test::withIcyMetadata(audio, kInterval, "The Tide Singers - Evening Harbour"))
                       .stall());
  std::unique_ptr<ui::MainWindow> window = openWindow(zoom, {server.url("/live")});
  if (!window) {
    ++shots.failed;
    return;
  }
  if (!QTest::qWaitFor([&] { return mapGetState(window->engine()) == 1; }, kLimitMs)) {
    std::fprintf(stderr, "window-shots: the stream did not start\n");
    ++shots.failed;
  }
  QTest::qWait(2500);
  shots.save(*window, name);
  window->close();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3 || std::getenv("CADENZO_HOME") == nullptr) {
    std::fprintf(stderr, "usage: CADENZO_HOME=FOLDER ui-window-shots OUTPUT_FOLDER DEMO_FOLDER\n");
    return 2;
  }
  Shots shots{QString::fromLocal8Bit(argv[1])};
  QDir().mkpath(shots.folder);
  const std::string demo = QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString();
  const std::vector<std::string> songs = {demo + "/follow-the-lines.mp3", demo + "/moon-song.ogg"};
  // The browsers open in the demo folder rather than the home folder of whoever makes the pictures.
  const auto inDemoFolder = [&demo] {
    platform::RegistryStore::user().setString(settings::kMainKey, "LastDir", demo + "/");
  };
  for (int zoom : {1, 3}) {
    const QString z = QStringLiteral("-zoom%1").arg(zoom);
    pageShot(shots, zoom, songs, commands::kCmdAbout, "page-about" + z);
    pageShot(shots, zoom, songs, commands::kCmdSavePlaylist, "page-save" + z, inDemoFolder);
    pageShot(shots, zoom, songs, commands::kCmdMapping, "page-mapping" + z);
    pageShot(shots, zoom, songs, commands::kCmdOpenFile, "page-file-browser" + z,
             [&demo] { platform::RegistryStore::user().setString(settings::kMainKey, "LastDir", demo + "/"); });
    // "Menu", then down to "Display" and into it.
    menuShot(shots, zoom, songs,
             {Qt::Key_F2, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
              Qt::Key_Down, Qt::Key_Down, Qt::Key_Right},
             "menu-display" + z);
    menuShot(shots, zoom, songs, {Qt::Key_F1}, "menu-playlist" + z);
    radioShot(shots, zoom, songs.front(), "radio" + z);
  }
  // The effect pages, with some of the effects switched on as a user would have them.
  const auto withEffects = [] {
    platform::RegistryStore& store = platform::RegistryStore::user();
    for (const auto& [name, value] : {std::pair{"SurroundEnable", 1},
                                      {"SurroundRate", 60},
                                      {"ReverbEnable", 1},
                                      {"ReverbDelay", 150},
                                      {"ReverbRate", 28},
                                      {"BassBoost", 8}}) {
      store.setDword(settings::kMainKey, name, static_cast<uint32_t>(value));
    }
  };
  for (const auto& [command, name] : {std::pair{commands::kCmdVolume, "volume"},
                                      {commands::kCmdEqualizer, "equalizer"},
                                      {commands::kCmdBass, "bass-boost"},
                                      {commands::kCmdReverb, "reverb"},
                                      {commands::kCmdSurround, "surround"}}) {
    pageShot(shots, 3, songs, command, QStringLiteral("page-%1-zoom3").arg(name), withEffects);
  }
  const auto lyricsInFolder = [] {
    platform::RegistryStore& store = platform::RegistryStore::user();
    store.setDword(settings::kMainKey, "UseFolder", 1);
    store.setString(settings::kMainKey, "LyricsFolder", "/home/user/Music/Lyrics/");
  };
  pageShot(shots, 3, songs, commands::kCmdPreferences, "page-preferences-zoom3");
  pageShot(shots, 3, songs, commands::kCmdLyricsSetting, "page-lyrics-setting-zoom3", lyricsInFolder);
  // The setting pages with what a user would have set in them.
  // A path that is the same wherever the pictures are made.
  pageShot(shots, 3, songs, commands::kCmdSkin, "page-skin-zoom3", [] {
    platform::RegistryStore::user().setString(settings::kMainKey, "SkinFile", "/home/me/Skins/Harbour.osk");
  });
  pageShot(shots, 3, songs, commands::kCmdManageBookmarks, "page-bookmark-zoom3", [&songs] {
    platform::RegistryStore& store = platform::RegistryStore::user();
    store.setString(settings::kBookmarkKey, "BookMark0", songs[0]);
    store.setString(settings::kBookmarkKey, "BookMark2", songs[1]);
  });
  pageShot(shots, 3, songs, commands::kCmdModifyPlaylist, "page-playlist-zoom3");
  return shots.failed == 0 ? 0 : 1;
}
