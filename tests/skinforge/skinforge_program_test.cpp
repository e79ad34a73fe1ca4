// The `skinforge` program itself, run as a process: the texts it answers
// without a display.
#include <gtest/gtest.h>

#include <QProcess>

#include "skinforge/version.h"
#include "tests/support/test_home.h"
#include "tests/support/without_display.h"

namespace cadenzo::skinforge {
namespace {

// Runs the built program once per argument list and checks that it exits normally with code 0 and
// that its standard output begins with the expected text. All runs share one environment, with the
// display settings taken out and a fresh home folder. Only the start is compared, since the usage
// text goes on after its first words.
TEST(SkinforgeProgram, HelpAndVersionNeedNoDisplay) {
  QProcessEnvironment env = test::withoutDisplay(QProcessEnvironment::systemEnvironment());
  env.insert("CADENZO_HOME", QString::fromStdString(test::freshFolder("home")));
  struct Case {
    QStringList arguments;
    std::string outputStart;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: skinforge "},
      {{"-h"}, "Usage: skinforge "},
      {{"--version"}, std::string("skinforge ") + kVersion + "\n"},
      {{"--screenshot", "/nowhere/x.png", "--version"}, std::string("skinforge ") + kVersion + "\n"},
  };
  for (const Case& c : cases) {
    const std::string name = c.arguments.join(' ').toStdString();
    QProcess process;
    process.setProcessEnvironment(env);
    // Errors go to the test's own stderr, so the output read below holds standard output alone.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(SKINFORGE_PROGRAM), c.arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << name;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
    EXPECT_EQ(process.exitCode(), 0) << name;
    const std::string output = process.readAllStandardOutput().toStdString();
    EXPECT_EQ(output.substr(0, c.outputStart.size()), c.outputStart) << name;
  }
}

}  // namespace
}  // namespace cadenzo::skinforge
