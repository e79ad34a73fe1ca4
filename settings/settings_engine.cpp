// The settings values that live in the engine, moved through the facade.
#include <algorithm>
#include <cstring>

#include "settings/settings.h"

namespace cadenzo::settings {
namespace {

// Zero-terminated, cut at a UTF-8 character boundary to fit.
void copyText(char (&out)[MAP_TEXT_BYTES], const std::string& text) {
  // One byte stays free for the terminator. If the text fits, n equals its size and the loop below
  // does not run. Otherwise text[n] is the first dropped byte, and a continuation byte there means
  // the cut falls inside a character: when a two-byte "é" straddles the limit, n steps back by one
  // and the whole "é" is left out.
  size_t n = std::min(text.size(), sizeof out - 1);
  while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The bounded length means an array filled to its last byte without a terminator gives all its
// bytes and is not read past its end.
std::string fromText(const char (&text)[MAP_TEXT_BYTES]) { return std::string(text, strnlen(text, sizeof text)); }

}  // namespace

// Mirror of setOutputOptions: a field added to one must be added to the other, or its value is
// lost between settings and engine.
OutputOptions Settings::outputOptions() const {
  OutputOptions o{};
  o.priority = outputPriority;
  o.bufferLen = outputBufferLen;
  o.prebuffer = outputPrebuffer;
  o.scanCompletely = scanCompletely;
  o.fade = outputFade;
  o.suppressZeroSamples = suppressZeroSamples;
  o.alwaysOpenDev = alwaysOpenDev;
  return o;
}

void Settings::setOutputOptions(const OutputOptions& o) {
  outputPriority = o.priority;
  outputBufferLen = o.bufferLen;
  outputPrebuffer = o.prebuffer;
  scanCompletely = o.scanCompletely;
  outputFade = o.fade;
  suppressZeroSamples = o.suppressZeroSamples;
  alwaysOpenDev = o.alwaysOpenDev;
}

// The two strings go into fixed arrays, so a long one may come out shortened; the settings keep
// their full text.
StreamingOptions Settings::streamingOptions() const {
  StreamingOptions o{};
  o.bufferBlocks = streamingBuffer;
  o.prebufferBlocks = streamingPreBuffer;
  o.useProxy = streamingUseProxy;
  copyText(o.proxy, streamingProxy);
  copyText(o.userAgent, streamingUserAgent);
  return o;
}

void Settings::setStreamingOptions(const StreamingOptions& o) {
  streamingBuffer = o.bufferBlocks;
  streamingPreBuffer = o.prebufferBlocks;
  streamingUseProxy = o.useProxy;
  streamingProxy = fromText(o.proxy);
  streamingUserAgent = fromText(o.userAgent);
}

// The result covers the output and streaming options only: false for a null engine or when either
// block is refused. Effects, equalizer, bass boost and level meter do not influence it.
bool Settings::applyToEngine(PlayerEngine* engine) const {
  if (engine == nullptr) return false;
  // Surround and chorus have no delay; the engine ignores that field for them.
  const EffectParams surround{surroundEnable, 0, surroundRate};
  // The initialisers are positional: enable, delay, rate.
  const EffectParams chorus{chorus3DEnable, 0, chorus3DRate};
  const EffectParams reverb{reverbEnable, reverbDelay, reverbRate};
  const EffectParams echo{echoEnable, echoDelay, echoRate};
  mapSetEffect(engine, MAP_EFFECT_SURROUND, &surround);
  mapSetEffect(engine, MAP_EFFECT_CHORUS, &chorus);
  mapSetEffect(engine, MAP_EFFECT_REVERB, &reverb);
  mapSetEffect(engine, MAP_EFFECT_ECHO, &echo);

  EqualizerSettings eq{};
  eq.enable = eqEnable;
  eq.preamp = preamp;
  for (int band = 0; band < MAP_EQ_BANDS; ++band) eq.bands[band] = eqBank[band];
  mapSetEqualizer(engine, &eq);
  mapSetBassBoost(engine, bassBoost);
  mapSetLevelMeter(engine, drawPeek);

  const OutputOptions output = outputOptions();
  const StreamingOptions streaming = streamingOptions();
  // Both results are stored before they are combined; calling inside the && would skip the
  // streaming options whenever the output options were refused.
  const bool outputTaken = mapSetOutputOptions(engine, &output) != 0;
  const bool streamingTaken = mapSetStreamingOptions(engine, &streaming) != 0;
  return outputTaken && streamingTaken;
}

// A null engine leaves the settings as they were; the two helpers do not check the pointer
// themselves. drawPeek is sent by applyToEngine but not read back here, so it keeps its value.
void Settings::readFromEngine(PlayerEngine* engine) {
  if (engine == nullptr) return;
  readEffectsFromEngine(engine);
  readOptionsFromEngine(engine);
}

void Settings::readEffectsFromEngine(PlayerEngine* engine) {
  EffectParams p{};
  mapGetEffect(engine, MAP_EFFECT_SURROUND, &p);
  surroundEnable = p.enable;
  surroundRate = p.rate;
  // Cleared before each reuse, so that no value of the previous effect can carry over into the
  // next one.
  p = EffectParams{};
  mapGetEffect(engine, MAP_EFFECT_CHORUS, &p);
  chorus3DEnable = p.enable;
  chorus3DRate = p.rate;
  p = EffectParams{};
  mapGetEffect(engine, MAP_EFFECT_REVERB, &p);
  reverbEnable = p.enable;
  reverbRate = p.rate;
  reverbDelay = p.delay;
  p = EffectParams{};
  mapGetEffect(engine, MAP_EFFECT_ECHO, &p);
  echoEnable = p.enable;
  echoRate = p.rate;
  echoDelay = p.delay;

  EqualizerSettings eq{};
  mapGetEqualizer(engine, &eq);
  eqEnable = eq.enable;
  preamp = eq.preamp;
  for (int band = 0; band < MAP_EQ_BANDS; ++band) eqBank[band] = eq.bands[band];
  bassBoost = mapGetBassBoost(engine);
}

void Settings::readOptionsFromEngine(PlayerEngine* engine) {
  OutputOptions output{};
  mapGetOutputOptions(engine, &output);
  setOutputOptions(output);
  StreamingOptions streaming{};
  mapGetStreamingOptions(engine, &streaming);
  setStreamingOptions(streaming);
}

}  // namespace cadenzo::settings
