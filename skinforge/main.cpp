// skinforge: designs a player skin with a life-size preview and saves it as a
// skin file that the player loads.
//
//   skinforge [--screenshot PATH]
//   skinforge --help | --version
//
// --screenshot saves a PNG of the window as it opens, then quits (for the
// README's picture; works on Qt's offscreen platform).
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "skinforge/skin_builder_form.h"
#include "skinforge/version.h"

namespace {

constexpr char kUsage[] =
    "Usage: skinforge [OPTION]...\n"
    "Designs a skin for the Cadenzo player with a life-size preview of its main view.\n"
    "\n"
    "  --screenshot PATH  save a PNG of the window as it opens, then quit\n"
    "  -h, --help         show this text\n"
    "  --version          show the version\n";

// --help and --version; false when neither was asked for.
bool answerTextRequest(const QCommandLineParser& parser, const QCommandLineOption& help,
                       const QCommandLineOption& version) {
  if (parser.isSet(help)) {
    std::fputs(kUsage, stdout);
  } else if (parser.isSet(version)) {
    std::printf("skinforge %s\n", cadenzo::kVersion);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
  const QCommandLineOption version(QStringLiteral("version"), QString());
  const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("PATH"));
  parser.addOptions({help, version, screenshot});

  // The application object needs a display; the texts must not. Qt's own
  // options are still in argv here, so a parse they upset waits for the one
  // below.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  if (parser.parse(arguments) && answerTextRequest(parser, help, version)) return 0;

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Cadenzo Skin Builder"));
  if (!parser.parse(QApplication::arguments())) {
    std::fprintf(stderr, "skinforge: %s\n%s", qPrintable(parser.errorText()), kUsage);
    return 2;
  }
  if (answerTextRequest(parser, help, version)) return 0;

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
