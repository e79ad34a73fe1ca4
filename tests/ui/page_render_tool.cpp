// Renders every page, hosted in the phone window as the player shows it, to
// PNG files at zoom 1 and 3, to look at by eye: ui-page-render OUTPUT_FOLDER.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/ui/page_gallery.h"
#include "ui/phone_window.h"
#include "ui/zoomed_canvas.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui-page-render OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::filesystem::path output(argv[1]);
  std::filesystem::create_directories(output);
  std::string music = (std::filesystem::temp_directory_path() / "cadenzo-pages-XXXXXX").string();
  if (mkdtemp(music.data()) == nullptr) return 1;
  int failures = 0;
  {
    const cadenzo::ui::test::PageGallery gallery(music + "/Music");
    for (const auto& entry : gallery.pages()) {
      for (int zoom : {1, 3}) {
        cadenzo::ui::PhoneWindow window(QSize(176, 220), zoom);
        // Whatever of this shows on a picture is a page that lets the view through.
        window.mainView()->setPaintFunction(
            [](QPainter& painter, const QRect& dirty) { painter.fillRect(dirty, Qt::magenta); });
        window.show();
        const auto page = entry.make();
        window.showPage(page.get());
        const std::string file = (output / (entry.name + "-zoom" + std::to_string(zoom) + ".png")).string();
        if (!window.grab().save(QString::fromStdString(file))) ++failures;
        window.hidePage(page.get());
        std::printf("%s\n", file.c_str());
      }
    }
  }
  std::filesystem::remove_all(music);
  return failures == 0 ? 0 : 1;
}
