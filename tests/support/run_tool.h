// Runs a command line the way a user's shell would and keeps what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace cadenzo::test {

struct ToolRun {
  int status = -1;  // exit status; -1 when the command did not exit normally
  std::string out;  // its standard output
};

inline ToolRun runTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace cadenzo::test
