// ICY response heads and metadata. The first byte picks the part:
//  even: the bytes are a response head (and a stream address): the status,
//        header values and icy-metaint come out within their limits.
//  odd:  two bytes of interval and one of split seed, then a stream. The
//        metadata filter runs over it in receives of random sizes, each in a
//        buffer of exactly its size, and must give the same audio and blocks
//        as one pass over the whole, never more audio than input.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "net/metadata_filter.h"
#include "net/response_head.h"
#include "net/stream_url.h"
#include "platform/text.h"

using namespace cadenzo::net;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

size_t codePoints(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void fuzzHead(std::string_view text) {
  const std::optional<size_t> end = headEnd(text);
  if (end) check(*end >= 4 && *end <= text.size() && text.substr(*end - 4, 4) == "\r\n\r\n");
  (void)statusLineComplete(text);
  (void)parseStatus(text);
  for (std::string_view name :
       {"icy-name", "ice-name", "icy-genre", "ice-genre", "icy-url", "ice-url", "Location", "icy-metaint"}) {
    if (const std::optional<std::string> value = headerValue(text, name)) {
      check(value->size() <= kHeaderValueBytes);
      check(value->find_first_of("\r\n") == std::string::npos);
    }
  }
  check(metaIntervalOf(text) <= 0x7FFFFFFFu);
  for (const bool useProxy : {false, true}) {
    if (const std::optional<StreamRequest> plan = planRequest(text, useProxy, text)) {
      check(!plan->server.host.empty() && plan->server.port != 0);
      check(!hasControlByte(plan->target));
    }
  }
}

struct Collected {
  std::string audio;
  std::vector<std::string> bodies;
};

void collect(void* self, std::string_view body) {
  check(body.size() % 16 == 0 && body.size() > 0 && body.size() <= MetadataFilter::kMaxBlockBytes - 1);
  static_cast<Collected*>(self)->bodies.emplace_back(body);
}

Collected filterInPieces(uint32_t interval, std::string_view wire, uint32_t seed, bool whole) {
  Collected out;
  MetadataFilter filter;
  filter.setHandler(&collect, &out);
  filter.reset(interval);
  std::minstd_rand random(seed);
  size_t at = 0;
  while (at < wire.size()) {
    size_t size = whole ? wire.size() : 1 + random() % (seed % 3 == 0 ? 8 : 5000);
    if (size > wire.size() - at) size = wire.size() - at;
    std::vector<uint8_t> piece(wire.begin() + static_cast<std::ptrdiff_t>(at),
                               wire.begin() + static_cast<std::ptrdiff_t>(at + size));
    const size_t removed = filter.filter(piece.data(), piece.size());
    check(removed <= size);
    out.audio.append(reinterpret_cast<const char*>(piece.data()), size - removed);
    at += size;
  }
  check(out.audio.size() <= wire.size());
  return out;
}

void fuzzMetadata(const uint8_t* data, size_t size) {
  if (size < 3) return;
  // Small intervals reach the block paths most often.
  const uint32_t raw = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
  const uint32_t interval = raw % 3 == 0 ? raw : raw % 64;
  const uint32_t seed = data[2];
  const std::string_view wire(reinterpret_cast<const char*>(data + 3), size - 3);
  const Collected whole = filterInPieces(interval, wire, seed, true);
  const Collected split = filterInPieces(interval, wire, seed, false);
  check(whole.audio == split.audio);
  check(whole.bodies == split.bodies);
  for (const std::string& body : whole.bodies) {
    if (const std::optional<std::string> title = streamTitleOf(body)) {
      check(title->size() <= body.size());
      check(codePoints(limitTitle(cadenzo::platform::ansiToUtf8(*title))) <= kTitleChars);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  if ((data[0] & 1) == 0) {
    fuzzHead(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    fuzzMetadata(data + 1, size - 1);
  }
  return 0;
}
