// The C facade: thin forwarding to PlayerEngine.
#include "cadenzo/map.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/facade_text.h"
#include "engine/player_engine.h"

using cadenzo::engine::copyFacadeText;

extern "C" {

// Null when memory for the object runs out. The forwarding functions below use engine without
// testing it, so the caller has to check the result before passing it on.
PlayerEngine* mapCreate(void) { return new (std::nothrow) PlayerEngine(); }

// Null is allowed, as delete ignores it; the pointer must not be used afterwards.
void mapDestroy(PlayerEngine* engine) { delete engine; }

// A null target is passed on like any other, not filtered out here.
void mapSetNotifyWindow(PlayerEngine* engine, const NotifyTarget* target) { engine->setNotifyTarget(target); }

int32_t mapOpenFile(PlayerEngine* engine, const char* path) {
  // && binds tighter than ?:, so a null path gives 0 and the engine is not called.
  return path != nullptr && engine->openFile(path) ? 1 : 0;
}

int32_t mapOpenStream(PlayerEngine* engine, const char* url) {
  return url != nullptr && engine->openStream(url) ? 1 : 0;
}

void mapClose(PlayerEngine* engine) { engine->close(); }
int32_t mapPlay(PlayerEngine* engine) { return engine->play() ? 1 : 0; }
void mapPause(PlayerEngine* engine) { engine->pause(); }
void mapStop(PlayerEngine* engine) { engine->stop(); }
int32_t mapSeek(PlayerEngine* engine, int32_t ms) { return engine->seek(ms) ? 1 : 0; }
int32_t mapForward(PlayerEngine* engine, int32_t ms) { return engine->forward(ms) ? 1 : 0; }
int32_t mapRewind(PlayerEngine* engine, int32_t ms) { return engine->rewind(ms) ? 1 : 0; }
int32_t mapGetPosition(PlayerEngine* engine) { return engine->position(); }
int32_t mapGetDuration(PlayerEngine* engine) { return engine->duration(); }
int32_t mapGetState(PlayerEngine* engine) { return engine->state(); }
int32_t mapGetSourceKind(PlayerEngine* engine) { return engine->sourceKind(); }

void mapGetStreamInfo(PlayerEngine* engine, StreamInfo* info) {
  if (info == nullptr) return;
  StreamInfo filled{};
  // Copied only on success: after a failure the caller's struct keeps what it held. The local
  // starts zeroed, so a field the engine leaves alone reads as zero.
  if (engine->streamInfo(filled)) *info = filled;
}

int32_t mapGetTag(PlayerEngine* engine, TagInfo* tag) {
  if (tag == nullptr) return 0;
  // The engine writes straight into the caller's struct, with no local between as in
  // mapGetStreamInfo.
  return engine->tag(*tag) ? 1 : 0;
}

int32_t mapReadFileTag(PlayerEngine* engine, const char* path, TagInfo* tag) {
  if (path == nullptr || tag == nullptr) return 0;
  return engine->readFileTag(path, *tag) ? 1 : 0;
}

int32_t mapIsPlayable(PlayerEngine* engine, const char* path) {
  return path != nullptr && engine->isPlayable(path) ? 1 : 0;
}

void mapSetEqualizer(PlayerEngine* engine, const EqualizerSettings* settings) {
  // Null leaves the engine's settings as they are; it does not reset them.
  if (settings != nullptr) engine->setEqualizer(*settings);
}

void mapGetEqualizer(PlayerEngine* engine, EqualizerSettings* settings) {
  if (settings != nullptr) *settings = engine->equalizer();
}

void mapSetEffect(PlayerEngine* engine, int32_t effect, const EffectParams* params) {
  if (params != nullptr) engine->setEffect(effect, *params);
}

void mapGetEffect(PlayerEngine* engine, int32_t effect, EffectParams* params) {
  if (params != nullptr) engine->effect(effect, *params);
}

void mapSetBassBoost(PlayerEngine* engine, int32_t level) { engine->setBassBoost(level); }
int32_t mapGetBassBoost(PlayerEngine* engine) { return engine->bassBoost(); }

int32_t mapSetOutputOptions(PlayerEngine* engine, const OutputOptions* options) {
  return options != nullptr && engine->setOutputOptions(*options) ? 1 : 0;
}

void mapGetOutputOptions(PlayerEngine* engine, OutputOptions* options) {
  if (options != nullptr) *options = engine->outputOptions();
}

int32_t mapSetStreamingOptions(PlayerEngine* engine, const StreamingOptions* options) {
  return options != nullptr && engine->setStreamingOptions(*options) ? 1 : 0;
}

void mapGetStreamingOptions(PlayerEngine* engine, StreamingOptions* options) {
  if (options != nullptr) engine->streamingOptions(*options);
}

void mapSetLevelMeter(PlayerEngine* engine, int32_t enabled) { engine->setLevelMeter(enabled != 0); }

void mapCloseDevice(PlayerEngine* engine) { engine->closeDevice(); }

void mapGetBufferStatus(PlayerEngine* engine, uint32_t* outputCapacityBytes, uint32_t* outputQueuedBytes,
                        uint32_t* networkCapacityBytes, uint32_t* networkFilledBytes) {
  // Locals take all four figures, so the engine needs no null tests and a caller may ask for one
  // figure alone by passing null for the others.
  uint32_t a = 0, b = 0, c = 0, d = 0;
  engine->bufferStatus(a, b, c, d);
  if (outputCapacityBytes != nullptr) *outputCapacityBytes = a;
  if (outputQueuedBytes != nullptr) *outputQueuedBytes = b;
  if (networkCapacityBytes != nullptr) *networkCapacityBytes = c;
  if (networkFilledBytes != nullptr) *networkFilledBytes = d;
}

int32_t mapGetStationInfo(PlayerEngine* engine, char* name, char* genre, char* url, uint32_t bufferBytes) {
  std::string n, g, u;
  // On 0 none of the buffers is touched, not even terminated.
  if (!engine->stationInfo(n, g, u)) return 0;
  // One size serves all three buffers, so each must hold at least bufferBytes; a null one is
  // skipped.
  copyFacadeText(name, bufferBytes, n);
  copyFacadeText(genre, bufferBytes, g);
  copyFacadeText(url, bufferBytes, u);
  return 1;
}

int32_t mapGetStreamTitle(PlayerEngine* engine, char* title, uint32_t bufferBytes) {
  std::string t;
  if (!engine->streamTitle(t)) return 0;
  // With 8 bytes, a title of six ASCII letters, a two-byte character and one more letter is cut to
  // the six letters: byte 7 is the second half of the character, so the cut moves back before it.
  copyFacadeText(title, bufferBytes, t);
  return 1;
}

int32_t mapGetStreamPhase(PlayerEngine* engine) { return engine->streamPhase(); }
int32_t mapGetStreamBufferFill(PlayerEngine* engine) { return engine->streamBufferFill(); }

int32_t mapGetLastError(PlayerEngine* engine, char* text, uint32_t bufferBytes) {
  // Held in a local so that text and code come from the same error. The code is returned even when
  // text is null or bufferBytes is 0.
  const cadenzo::engine::ErrorReason reason = engine->lastError();
  copyFacadeText(text, bufferBytes, reason.text);
  return reason.code;
}

int32_t mapGetPluginCount(PlayerEngine* engine) {
  (void)engine;
  // Agrees with mapGetPlugin, which gives null for every index: a loop up to this count never asks
  // for one.
  return 0;
}

const struct MapDecoder* mapGetPlugin(PlayerEngine* engine, int32_t index) {
  (void)engine;
  (void)index;
  return nullptr;
}

}  // extern "C"
