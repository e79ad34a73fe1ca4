/*
 * Turns the argument list into one RenderOptions in a single left-to-right pass, giving up at the
 * first bad argument with the reason in error. Options with a value fetch it through a shared
 * lambda that moves the loop index on; whole numbers then go through parseInt, lists through
 * parseList on top of it. Whether an input and an output were given is judged after the pass, so
 * flags and the input may come in any order.
 */
#include "tools/render_options.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace cadenzo::tools {
namespace {

// Accepts a decimal number that fills the text to its end, so "12x" fails; out is written only on
// success.
bool parseInt(const std::string& text, int32_t& out) {
  if (text.empty()) return false;
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// "a,b,c" with exactly `count` integers.
bool parseList(const std::string& text, size_t count, std::vector<int32_t>& out) {
  out.clear();
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    int32_t value = 0;
    if (!parseInt(item, value)) return false;
    out.push_back(value);
  }
  // getline yields no empty item after a final comma, so "1,2," would pass as two numbers without
  // the check on the last character. An inner gap as in "1,,2" already fails in parseInt.
  return out.size() == count && (text.empty() || text.back() != ',');
}

}  // namespace

std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args, std::string& error) {
  RenderOptions options;
  auto value = [&](size_t& i, const std::string& flag) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return nullptr;
    }
    // Advancing the caller's i keeps the loop from reading the value as an argument of its own, so
    // "--bass -3" gives -3 rather than an unknown option.
    return &args[++i];
  };
  struct EffectFlag {
    const char* flag;
    int32_t number;
    bool hasDelay;
  };
  static const EffectFlag kEffects[] = {{"--reverb", MAP_EFFECT_REVERB, true},
                                        {"--echo", MAP_EFFECT_ECHO, true},
                                        {"--surround", MAP_EFFECT_SURROUND, false},
                                        {"--chorus", MAP_EFFECT_CHORUS, false}};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const EffectFlag* effect = nullptr;
    for (const EffectFlag& e : kEffects) {
      if (arg == e.flag) effect = &e;
    }
    if (effect != nullptr) {
      const std::string* text = value(i, arg);
      if (text == nullptr) return std::nullopt;
      std::vector<int32_t> v;
      if (!parseList(*text, effect->hasDelay ? 3 : 2, v)) {
        error = arg + (effect->hasDelay ? " takes ENABLE,DELAY_MS,RATE" : " takes ENABLE,RATE");
        return std::nullopt;
      }
      EffectParams params{};
      // "--reverb 1,50,30" gives enable 1, delay 50, rate 30; "--chorus 1,30" has no delay field,
      // so its rate comes from v[1] and delay stays 0.
      params.enable = v[0];
      params.delay = effect->hasDelay ? v[1] : 0;
      params.rate = effect->hasDelay ? v[2] : v[1];
      // Repeated effect flags add up in order, while a repeated single-value option keeps its last
      // value.
      options.effects.emplace_back(effect->number, params);
    } else if (arg == "-o") {
      const std::string* text = value(i, arg);
      if (text == nullptr) return std::nullopt;
      options.output = *text;
    } else if (arg == "--eq") {
      const std::string* text = value(i, arg);
      if (text == nullptr) return std::nullopt;
      std::vector<int32_t> v;
      if (!parseList(*text, 2 + MAP_EQ_BANDS, v)) {
        error = "--eq takes ENABLE,PREAMP and ten band codes";
        return std::nullopt;
      }
      EqualizerSettings eq{};
      eq.enable = v[0];
      eq.preamp = v[1];
      for (int b = 0; b < MAP_EQ_BANDS; ++b) eq.bands[b] = v[2 + b];
      options.equalizer = eq;
    } else if (arg == "--bass" || arg == "--seek") {
      const std::string* text = value(i, arg);
      if (text == nullptr) return std::nullopt;
      int32_t n = 0;
      if (!parseInt(*text, n)) {
        error = arg + " takes a whole number";
        return std::nullopt;
      }
      (arg == "--bass" ? options.bassBoost : options.seekMs) = n;
    } else if (arg == "--seconds") {
      const std::string* text = value(i, arg);
      if (text == nullptr) return std::nullopt;
      char* end = nullptr;
      const double s = std::strtod(text->c_str(), &end);
      // Written as !(s > 0) so that NaN, which fails every comparison, is refused along with zero
      // and negatives.
      if (text->empty() || *end != '\0' || !(s > 0)) {
        error = "--seconds takes a positive number";
        return std::nullopt;
      }
      options.seconds = s;
    } else if (arg == "--scan-completely") {
      options.scanCompletely = true;
    } else if (arg == "--suppress-zero") {
      options.suppressZero = true;
    } else if (arg == "--fade") {
      options.fade = true;
    } else if (arg == "--always-open") {
      options.alwaysOpen = true;
    } else if (arg == "--info") {
      // An --info run needs no -o, as the output check below skips it.
      options.info = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      // A lone "-" is not an option and falls through to be taken as the input.
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      error = "more than one input: " + arg;
      return std::nullopt;
    }
  }
  if (options.input.empty()) {
    error = "no input given";
    return std::nullopt;
  }
  if (!options.info && options.output.empty()) {
    error = "no output given (-o OUT.wav)";
    return std::nullopt;
  }
  return options;
}

}  // namespace cadenzo::tools
