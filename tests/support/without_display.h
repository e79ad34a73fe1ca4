// A process environment in which Qt finds no display: no X or Wayland
// display named and the X platform asked for, as on a server over ssh.
#pragma once

#include <QProcessEnvironment>

namespace cadenzo::test {

inline QProcessEnvironment withoutDisplay(QProcessEnvironment env) {
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "xcb");
  return env;
}

}  // namespace cadenzo::test
