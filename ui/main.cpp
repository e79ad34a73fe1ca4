// The player program: options, the single-instance hand-over, the window and
// its event loop.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "ui/command_line.h"
#include "ui/main_window.h"
#include "ui/program_options.h"
#include "ui/screenshots.h"
#include "ui/single_instance.h"

namespace {

using cadenzo::ui::ProgramOptions;

// The working folder as the file system spells it; empty when unknown.
std::string currentFolder() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Temporary files of saves that a crash interrupted. Only the player that
// holds the single-instance name may remove them: no other player then saves
// into these folders, and the age spares a save another program still runs.
void removeInterruptedSaves() {
  constexpr std::chrono::minutes kStaleAfter{10};
  const std::string settingsFolder = cadenzo::platform::configFolder();
  const std::string dataFolder = cadenzo::platform::userFolder();
  cadenzo::platform::removeStaleTempFiles(settingsFolder, kStaleAfter);
  if (dataFolder != settingsFolder) cadenzo::platform::removeStaleTempFiles(dataFolder, kStaleAfter);
}

std::vector<std::string> argumentsOf(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

// --help and --version; false when neither was asked for.
bool answerTextRequest(const ProgramOptions& options) {
  if (options.help) {
    std::fputs(cadenzo::ui::programUsage(), stdout);
  } else if (options.version) {
    std::fputs(cadenzo::ui::programVersionText().c_str(), stdout);
  } else {
    return false;
  }
  return true;
}

int desktopHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().height() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  // The application object needs a display; the texts must not. Qt's own
  // options are still in argv here, so a parse they upset waits for the one
  // below.
  if (cadenzo::ui::parseProgramOptions(argumentsOf(argc, argv), options, error) && answerTextRequest(options)) {
    return 0;
  }

  // Takes Qt's own options (-platform, -style ...) out of argv.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Cadenzo"));

  if (!cadenzo::ui::parseProgramOptions(argumentsOf(argc, argv), options, error)) {
    std::fprintf(stderr, "cadenzo: %s\n%s", error.c_str(), cadenzo::ui::programUsage());
    return 2;
  }
  if (answerTextRequest(options)) return 0;
  const QString screenshotDir = QString::fromLocal8Bit(options.screenshotDir.c_str());
  if (!screenshotDir.isEmpty() && !QDir().mkpath(screenshotDir)) {
    std::fprintf(stderr, "cadenzo: cannot create screenshot folder %s\n", options.screenshotDir.c_str());
    return 2;
  }
  const std::vector<std::string> paths = cadenzo::ui::pathsFromArguments(options.paths, currentFolder());

  cadenzo::ui::SingleInstance instance;
  switch (instance.claim(paths)) {
    case cadenzo::ui::SingleInstance::Role::kHandedOver: return 0;
    case cadenzo::ui::SingleInstance::Role::kAlone:
      std::fprintf(stderr, "cadenzo: cannot listen for later starts; each will open a window of its own\n");
      break;
    case cadenzo::ui::SingleInstance::Role::kFirst: removeInterruptedSaves(); break;
  }

  const int zoom =
      options.zoom != 0 ? options.zoom : cadenzo::ui::defaultZoom(options.screen.height(), desktopHeight());
  cadenzo::ui::MainWindow window(options.screen, zoom);
  instance.onCommand = [&window](uint32_t command) { window.runCommand(static_cast<int>(command)); };
  instance.onPaths = [&window](const std::vector<std::string>& forwarded) { window.openForwardedPaths(forwarded); };
  if (!window.create()) return -1;
  // The window's shutdown ends the program; hiding it first must not.
  QApplication::setQuitOnLastWindowClosed(false);
  window.onShutDown = [] { QCoreApplication::quit(); };
  window.show();
  window.start(paths);

  std::unique_ptr<cadenzo::ui::ScreenshotSeries> series;
  if (options.screenshotEverySeconds > 0) {
    series = std::make_unique<cadenzo::ui::ScreenshotSeries>(window, screenshotDir, options.screenshotEverySeconds);
  }
  std::unique_ptr<cadenzo::ui::TimedQuit> timedQuit;
  if (options.quitAfterSeconds > 0) {
    timedQuit = std::make_unique<cadenzo::ui::TimedQuit>(window, options.quitAfterSeconds,
                                                         QString::fromLocal8Bit(options.screenshotPath.c_str()),
                                                         [&window] { window.close(); });
  }
  const int result = QApplication::exec();
  // A README picture that was asked for and not written fails the run.
  if (timedQuit && !options.screenshotPath.empty() && !timedQuit->pictureSaved()) return 1;
  return result;
}
