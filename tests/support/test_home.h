// Every test binary runs with CADENZO_HOME set to a fresh temporary folder,
// so no test reads or writes the user's own settings.
#pragma once

#include <string>

namespace cadenzo::test {

// The binary's CADENZO_HOME, removed when the binary exits.
const std::string& testHome();
// A new empty folder below testHome().
std::string freshFolder(const std::string& prefix = "t");

}  // namespace cadenzo::test
