// Shared pieces of the stream playback tests: ICY bodies, engine options,
// local reference decodes and thread counts.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cadenzo/map.h"
#include "engine/player_engine.h"
#include "tests/engine/notifications.h"
#include "tests/support/engine_handle.h"
#include "tests/support/icy_body.h"
#include "tests/support/network_timeouts.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/test_home.h"
#include "tests/support/thread_count.h"
#include "tests/support/wav_file.h"

namespace cadenzo::test {

// An engine whose stream reader gives up on a stalled server within a second.
inline EngineHandle createQuickStreamEngine() { return EngineHandle(new PlayerEngine(quickTimeouts())); }

inline std::string fixturePath(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/" + name; }

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string writeBytes(const std::string& bytes) {
  const std::string path = freshFolder("bytes") + "/input";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Sends the output of the next run to a fresh WAVE file.
inline std::string renderTarget() {
  const std::string path = freshFolder("out") + "/out.wav";
  setenv("CADENZO_AUDIO", ("wav-fast:" + path).c_str(), 1);
  return path;
}

inline std::string icyHead(size_t metaInterval = 0) {
  ScriptedHttpServer::Headers headers = {
      {"icy-name", "Test Radio"}, {"icy-genre", "Chamber"}, {"icy-url", "http://radio.example/"}};
  if (metaInterval != 0) headers.emplace_back("icy-metaint", std::to_string(metaInterval));
  return ScriptedHttpServer::head("ICY 200 OK", headers);
}

inline std::string plainHead() {
  return ScriptedHttpServer::head("HTTP/1.0 200 OK", {{"Content-Type", "application/octet-stream"}});
}

inline void setStreaming(PlayerEngine* engine, int32_t bufferBlocks, int32_t prebufferBlocks) {
  StreamingOptions options{};
  mapGetStreamingOptions(engine, &options);
  options.bufferBlocks = bufferBlocks;
  options.prebufferBlocks = prebufferBlocks;
  mapSetStreamingOptions(engine, &options);
}

// Output buffer length and prebuffer percent; no fade, so runs compare sample for sample.
inline void setOutput(PlayerEngine* engine, int32_t bufferLenMs, int32_t prebufferPercent) {
  OutputOptions options{};
  mapGetOutputOptions(engine, &options);
  options.bufferLen = bufferLenMs;
  options.prebuffer = prebufferPercent;
  options.fade = 0;
  mapSetOutputOptions(engine, &options);
}

// What the engine plays from a local file (through mapOpenFile).
inline WavFile decodeLocally(const std::string& path) {
  const std::string out = renderTarget();
  const EngineHandle engine = createEngine();
  Notifications notes;
  const NotifyTarget target = notes.target();
  mapSetNotifyWindow(engine.get(), &target);
  setOutput(engine.get(), 500, 10);
  WavFile wav;
  if (mapOpenFile(engine.get(), path.c_str()) && mapPlay(engine.get()) && notes.waitForState(PLAY_STOPPED))
    wav = readWavFile(out);
  return wav;
}

}  // namespace cadenzo::test
