// Why an open or a run failed: a MapError code and the short text the
// facade hands out with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "cadenzo/records.h"

namespace cadenzo::engine {

struct ErrorReason {
  int32_t code = MAP_ERROR_NONE;
  std::string text;

  ErrorReason() = default;
  ErrorReason(int32_t reasonCode, std::string reasonText) : code(reasonCode), text(std::move(reasonText)) {}
  bool isSet() const { return code != MAP_ERROR_NONE; }
};

}  // namespace cadenzo::engine
