// Removes the ICY metadata blocks interleaved with the audio, in place, and
// reads the song title out of a block. Pure: no network, no threads.
//
// Stream layout with interval N: N audio bytes, a length byte L, 16 × L
// metadata bytes, N audio bytes, ... The filter keeps its position across
// calls, so the bytes may arrive in pieces of any size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cadenzo::net {

// Longest title reported, in characters (code points).
inline constexpr size_t kTitleChars = 259;

class MetadataFilter {
 public:
  // Largest block: length byte 255, so 1 + 16 × 255 bytes.
  static constexpr size_t kMaxBlockBytes = 1 + 16 * 255;

  // Called once for every complete block with a non-zero length byte; body is
  // the block without its length byte (16 × L bytes), valid during the call.
  using BlockHandler = void (*)(void* context, std::string_view body);

  void setHandler(BlockHandler handler, void* context) {
    handler_ = handler;
    context_ = context;
  }

  // Starts a stream. 0 switches the filter off (a stream without metadata).
  void reset(uint32_t interval);
  uint32_t interval() const { return interval_; }

  // Filters n new bytes at data: the audio among them is moved together to
  // the front and the metadata taken out. Returns the number of bytes
  // removed, so n minus the result are audio.
  size_t filter(uint8_t* data, size_t n);

 private:
  void appendToBlock(const uint8_t* bytes, size_t n);

  uint32_t interval_ = 0;
  uint32_t countdown_ = 0;   // audio bytes before the next length byte
  size_t blockMissing_ = 0;  // metadata bytes of the current block not yet seen
  size_t blockLength_ = 0;   // bytes held in block_ (without the length byte)
  std::array<uint8_t, kMaxBlockBytes - 1> block_{};
  BlockHandler handler_ = nullptr;
  void* context_ = nullptr;
};

// The raw (ANSI) bytes of the StreamTitle='...' field of a metadata block
// body, or nullopt when there is none. The field ends at the first "';" that
// is followed by a NUL, the end of the block, or another Name=' field, so a
// title may itself hold "'" and ";". The title is also cut at its first NUL;
// without a closing "';" it runs to the first NUL or the end of the block,
// less a closing "'".
std::optional<std::string> streamTitleOf(std::string_view body);

// At most kTitleChars characters of UTF-8 text, cut at a character boundary.
std::string limitTitle(std::string utf8);

}  // namespace cadenzo::net
