// skinforge: designs a player skin with a life-size preview and saves it as a
// skin file that the player loads.
//
//   skinforge [--screenshot PATH]
//
// --screenshot saves a PNG of the window as it opens, then quits (for the
// README's picture; works on Qt's offscreen platform).
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "skinforge/skin_builder_form.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Cadenzo Skin Builder"));

  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                      QStringLiteral("Save a PNG of the window and quit."), QStringLiteral("PATH"));
  parser.addOption(screenshot);
  parser.process(application);

  cadenzo::skinforge::TSkinBuilderForm form;
  form.show();
  if (parser.isSet(screenshot)) {
    const QString path = parser.value(screenshot);
    QTimer::singleShot(0, &form, [&form, path] {
      const bool saved = form.grab().save(path, "PNG");
      if (!saved) std::fprintf(stderr, "skinforge: cannot write %s\n", qPrintable(path));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return QApplication::exec();
}
