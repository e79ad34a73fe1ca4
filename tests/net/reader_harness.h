// Helpers for driving an HttpStreamReader against a ScriptedHttpServer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "net/http_stream_reader.h"
#include "tests/net/icy_stream.h"
#include "tests/support/network_timeouts.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/thread_count.h"

namespace cadenzo::test {

// Collects WM_MAP_TITLE texts, copying each inside post() as a window must.
class TitleCollector {
 public:
  NotifyTarget target() { return NotifyTarget{&TitleCollector::post, this}; }
  std::vector<std::string> titles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return titles_;
  }
  bool waitForCount(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return posted_.wait_for(lock, limit, [&] { return titles_.size() >= n; });
  }

 private:
  static void post(void* self, uint32_t id, uintptr_t wParam, intptr_t lParam) {
    auto* collector = static_cast<TitleCollector*>(self);
    std::lock_guard<std::mutex> lock(collector->mutex_);
    if (id == WM_MAP_TITLE && lParam == 0) collector->titles_.emplace_back(reinterpret_cast<const char*>(wParam));
    collector->posted_.notify_all();
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable posted_;
  std::vector<std::string> titles_;
};

// Reads until the reader fails, in reads of `chunk` bytes; everything read.
inline std::string readToEnd(net::HttpStreamReader& reader, uint32_t chunk = 4096) {
  std::string all;
  std::vector<uint8_t> buffer(chunk);
  for (;;) {
    uint32_t count = 0;
    const bool ok = reader.read(buffer.data(), chunk, count);
    all.append(reinterpret_cast<const char*>(buffer.data()), count);
    if (!ok) return all;
  }
}

// Reads exactly n bytes (fewer when the reader fails first).
inline std::string readBytes(net::HttpStreamReader& reader, uint32_t n) {
  std::string bytes(n, '\0');
  uint32_t count = 0;
  reader.read(reinterpret_cast<uint8_t*>(bytes.data()), n, count);
  bytes.resize(count);
  return bytes;
}

// Bytes that are no HTTP response (and no status line: no newline in them).
inline std::string garbageBytes() {
  std::string bytes = audioBytes(3000, 99);
  for (char& c : bytes) {
    if (c == '\n') c = 'n';
  }
  return bytes;
}

inline std::string okHead(const ScriptedHttpServer::Headers& headers = {}) {
  return ScriptedHttpServer::head("HTTP/1.0 200 OK", headers);
}

}  // namespace cadenzo::test
