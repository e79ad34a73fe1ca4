// Command line of cadenzo-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cadenzo/map.h"

namespace cadenzo::tools {

struct RenderOptions {
  std::string input;
  std::string output;
  std::optional<EqualizerSettings> equalizer;
  std::optional<int32_t> bassBoost;
  // Effect number and its parameters, in the order given.
  std::vector<std::pair<int32_t, EffectParams>> effects;
  std::optional<int32_t> seekMs;
  bool scanCompletely = false;
  bool suppressZero = false;
  bool fade = false;
  bool alwaysOpen = false;
  std::optional<double> seconds;
  bool info = false;
};

// Parses argv; on failure returns nullopt and sets `error` to a one-line reason.
std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace cadenzo::tools
