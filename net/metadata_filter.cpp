/*
 * Splits a stream in which audio and metadata alternate, packing the audio to the front of the
 * caller's buffer and gathering the metadata in a member buffer. reset sets the starting position,
 * and filter carries it from call to call in countdown_ and blockMissing_. A completed block goes
 * to the handler, whose body text is what streamTitleOf searches; limitTitle works on text that is
 * already UTF-8.
 */
#include "net/metadata_filter.h"

#include <algorithm>
#include <cstring>

namespace cadenzo::net {

void MetadataFilter::reset(uint32_t interval) {
  interval_ = interval;
  countdown_ = interval;
  blockMissing_ = 0;
  blockLength_ = 0;
}

void MetadataFilter::appendToBlock(const uint8_t* bytes, size_t n) {
  // A block never holds more than its length byte announced, which fits.
  std::memcpy(block_.data() + blockLength_, bytes, n);
  blockLength_ += n;
}

size_t MetadataFilter::filter(uint8_t* data, size_t n) {
  if (interval_ == 0) return 0;
  size_t read = 0;
  size_t write = 0;
  while (read < n) {
    const size_t left = n - read;
    // Two counters encode three states: inside a block, inside audio, or, with both at zero, on a
    // length byte. With interval 4, a buffer of 4 audio bytes, length byte 1, 16 metadata bytes
    // and 4 audio bytes (n = 25) ends with write = 8 and returns 17.
    if (blockMissing_ > 0) {
      const size_t take = std::min(blockMissing_, left);
      appendToBlock(data + read, take);
      read += take;
      blockMissing_ -= take;
      if (blockMissing_ == 0) {
        countdown_ = interval_;
        if (handler_ != nullptr) {
          handler_(context_, std::string_view(reinterpret_cast<const char*>(block_.data()), blockLength_));
        }
      }
    } else if (countdown_ > 0) {
      const size_t take = std::min<size_t>(countdown_, left);
      // The ranges overlap when the gap is shorter than the run, hence memmove.
      if (write != read) std::memmove(data + write, data + read, take);
      write += take;
      read += take;
      countdown_ -= static_cast<uint32_t>(take);
    } else {
      const size_t length = data[read++];
      blockLength_ = 0;
      blockMissing_ = 16 * length;
      if (blockMissing_ == 0) countdown_ = interval_;
    }
  }
  return n - write;
}

namespace {

constexpr std::string_view kTitleField = "StreamTitle='";

bool isNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// True when text starts with Name=' for some non-empty name.
bool startsWithField(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isNameByte(text[i])) ++i;
  return i > 0 && text.substr(i, 2) == "='";
}

}  // namespace

std::optional<std::string> streamTitleOf(std::string_view body) {
  const size_t field = body.find(kTitleField);
  if (field == std::string_view::npos) return std::nullopt;
  std::string_view rest = body.substr(field + kTitleField.size());
  const size_t nul = rest.find('\0');
  if (nul != std::string_view::npos) rest = rest.substr(0, nul);
  for (size_t at = rest.find("';"); at != std::string_view::npos; at = rest.find("';", at + 1)) {
    const std::string_view after = rest.substr(at + 2);
    // In a';b'; the first match is followed by b'; which starts no field, so the search goes on
    // and the title is a';b.
    if (after.empty() || startsWithField(after)) return std::string(rest.substr(0, at));
  }
  // A field whose "';" is missing runs to the padding or the block's end.
  if (!rest.empty() && rest.back() == '\'') rest.remove_suffix(1);
  return std::string(rest);
}

std::string limitTitle(std::string utf8) {
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Reached at the first byte of character 260, so the last kept character still has its
    // continuation bytes.
    if (chars == kTitleChars) {
      utf8.resize(i);
      break;
    }
    ++chars;
  }
  return utf8;
}

}  // namespace cadenzo::net
