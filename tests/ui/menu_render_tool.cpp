// Pictures of the player window with its soft-key menus open, at zoom 1 and
// 3, to look at by eye and for the docs: ui-menu-render OUTPUT_FOLDER [FILE...]
// (build it with `ninja -C build ui-menu-render`; run it with CADENZO_HOME
// set to a fresh folder, CADENZO_AUDIO=null and QT_QPA_PLATFORM=offscreen).
// The files play as the window starts, so the main view behind the menus is
// a real one.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/main_window.h"
#include "ui/screenshots.h"

namespace {

using namespace cadenzo::ui;

void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui-menu-render OUTPUT_FOLDER [FILE...]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "ui-menu-render: cannot create %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::string> paths(argv + 2, argv + argc);
  bool saved = true;
  for (int zoom : {1, 3}) {
    MainWindow window(QSize(176, 220), zoom);
    if (!window.create()) return 1;
    window.show();
    window.start(paths);
    settle(1500);
    const QString suffix = QStringLiteral("-zoom%1.png").arg(zoom);
    const auto picture = [&](const char* name) {
      settle(50);
      saved = saveWindowPicture(window, folder + "/" + name + suffix) && saved;
    };
    window.pressSoftKey(false);
    picture("menu-playlist");
    window.pressSoftKey(true);
    picture("menu-main");
    window.menuView()->handleKey(Qt::Key_7);
    picture("menu-repeat");
    window.menuView()->handleKey(Qt::Key_Left);
    window.menuView()->handleKey(Qt::Key_9);
    picture("menu-display");
    window.pressSoftKey(true);  // closes the menu, and again opens it afresh
    window.pressSoftKey(true);
    for (int i = 0; i < 12; ++i) window.menuView()->handleKey(Qt::Key_Down);
    picture("menu-main-scrolled");
    window.menuView()->close();
    window.close();
  }
  if (!saved) std::fprintf(stderr, "ui-menu-render: a picture could not be written\n");
  return saved ? 0 : 1;
}
