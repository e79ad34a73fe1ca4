// The settings file parser: any text either is refused or survives a
// write/read round trip unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  cadenzo::platform::RegistryStore store("/nonexistent/registry.reg");
  if (!store.fromText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  const std::string written = store.toText();
  cadenzo::platform::RegistryStore again("/nonexistent/registry.reg");
  if (!again.fromText(written) || again.toText() != written) std::abort();
  return 0;
}
